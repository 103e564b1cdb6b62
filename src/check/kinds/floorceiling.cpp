// Floors above their ceilings: on a sector with neither surface sloped, a floor z less than
// the ceiling z (z grows downwards). The engine draws such a sector inside out. No mend: which
// of the two heights is wrong is the mapper's call.
#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/kinds/kinds.h"

namespace torvanel::check {

namespace {

constexpr int16_t kSloped = 2;  // ceilingstat and floorstat bit

}  // namespace

Group floorceiling(MapFacts& facts) {
  const Map& map = facts.map();
  Group group{Kind::floorceiling, {}, {}, {}};
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    const sectortype& sector = map.sector(s);
    if (((sector.floorstat | sector.ceilingstat) & kSloped) != 0) continue;
    if (sector.floorz >= sector.ceilingz) continue;
    group.findings.push_back(
        {format("sector %d: its floor at z %ld lies above its ceiling at z %ld", s,
                static_cast<long>(sector.floorz), static_cast<long>(sector.ceilingz)),
         {{Table::sectors, s}}});
  }
  return group;
}

}  // namespace torvanel::check
