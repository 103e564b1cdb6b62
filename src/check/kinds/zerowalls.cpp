// Walls of length 0. No mend here: the engine copes with them.
#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/kinds/kinds.h"

namespace torvanel::check {

Group zerowalls(MapFacts& facts) {
  const Map& map = facts.map();
  Group group{Kind::zerowalls, {}, {}, {}};
  for (int16_t w = 0; w < map.numwalls(); ++w) {
    const walltype& a = map.wall(w);
    if (!map.haswall(a.point2)) continue;
    const walltype& b = map.wall(a.point2);
    if (a.x == b.x && a.y == b.y) {
      group.findings.push_back(
          {format("wall %d: both its corners are (%ld,%ld), a wall of length 0", w,
                  static_cast<long>(a.x), static_cast<long>(a.y)),
           {{Table::walls, w}}});
    }
  }
  return group;
}

}  // namespace torvanel::check
