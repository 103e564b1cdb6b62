// Walls of length 0, a loop of one wall among them. The engine draws nothing there, but the
// editor's loop checks trip over them: --fix takes them out of their loops, the wall before
// each running on to the one after it.
#include <algorithm>

#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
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

namespace {

bool zerolength(const DrawnLoop& loop, size_t i) {
  const walltype& a = loop[i].wall;
  const walltype& b = loop[(i + 1) % loop.size()].wall;
  return a.x == b.x && a.y == b.y;
}

}  // namespace

bool mendzerowalls(Fixing& fixing) {
  if (zerowalls(fixing.facts()).findings.empty()) return false;
  auto drawing = fixing.drawing();
  if (!drawing) return false;
  bool removed = false;
  for (size_t s = 0; s < drawing->size(); ++s) {
    auto& loops = (*drawing)[s].loops;
    for (DrawnLoop& loop : loops) {
      DrawnLoop kept;
      for (size_t i = 0; i < loop.size(); ++i) {
        if (!zerolength(loop, i)) {
          kept.push_back(loop[i]);
          continue;
        }
        int32_t x = loop[i].wall.x, y = loop[i].wall.y;
        fixing.mend(Kind::zerowalls, {{Table::walls, loop[i].id}}, [s, x, y](const auto& names) {
          return format("%s of sector %zu removed: both its corners are (%ld,%ld)",
                        names[0].c_str(), s, static_cast<long>(x), static_cast<long>(y));
        });
        removed = true;
      }
      loop = std::move(kept);
    }
    loops.erase(std::remove_if(loops.begin(), loops.end(), [](const auto& l) { return l.empty(); }),
                loops.end());
  }
  if (removed) fixing.redraw(*drawing, Kind::zerowalls);
  return removed;
}

}  // namespace torvanel::check
