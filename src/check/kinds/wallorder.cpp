// Walls not stored in sector order: the engine finds a wall's sector by that order. --fix
// renumbers the walls so that each sector's follow the previous sector's.
#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/kinds/kinds.h"
#include "check/walls.h"

namespace torvanel::check {

Group wallorder(MapFacts& facts) {
  const Map& map = facts.map();
  Group group{Kind::wallorder, {}, {}, {}};
  if (!facts.soundranges()) return group;
  int end = 0;  // where the previous sector's walls end
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    const sectortype& sec = map.sector(s);
    if (sec.wallptr != end) {
      group.findings.push_back(
          {s == 0 ? format("sector 0: its walls start at %d, not at 0", sec.wallptr)
                  : format("sector %d: its walls start at %d, not at %d where sector %d's end", s,
                           sec.wallptr, end, s - 1),
           {{Table::sectors, s}}});
    }
    end = sec.wallptr + sec.wallnum;
  }
  return group;
}

bool mendwallorder(Fixing& fixing) {
  Map& map = fixing.map();
  std::vector<int16_t> order;  // the old index of each new position
  std::vector<int16_t> ptr(map.sectors.size());
  for (size_t s = 0; s < map.sectors.size(); ++s) {
    const sectortype& sector = map.sectors[s];
    ptr[s] = static_cast<int16_t>(order.size());
    for (int w : SectorWalls(sector)) order.push_back(static_cast<int16_t>(w));
  }
  int moved = 0;
  for (size_t i = 0; i < order.size(); ++i) moved += order[i] != static_cast<int16_t>(i);
  bool startsmoved = false;
  for (size_t s = 0; s < map.sectors.size(); ++s)
    startsmoved = startsmoved || map.sectors[s].wallptr != ptr[s];
  if (moved == 0 && !startsmoved) return false;
  std::vector<int16_t> newindex(order.size());
  for (size_t i = 0; i < order.size(); ++i)
    newindex[static_cast<size_t>(order[i])] = static_cast<int16_t>(i);
  fixing.renumberwalls(order, newindex);
  for (size_t s = 0; s < map.sectors.size(); ++s) map.sectors[s].wallptr = ptr[s];
  int total = map.numwalls();
  fixing.mend(Kind::wallorder, {}, [moved, total](const auto&) {
    return format("walls renumbered into sector order: %d of the %d walls moved", moved, total);
  });
  return true;
}

}  // namespace torvanel::check
