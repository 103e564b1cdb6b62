// The loop rules by the checker's own loops and inside test.
#include "support/looprules.h"

#include <set>
#include <utility>
#include <vector>

#include "check/geometry.h"
#include "game/rules.h"

namespace torvanel::testing {

// Sorts each readable sector's loops into outlines and holes by the sign of their area, then
// counts repeated corners per loop, but the other two faults at most once per sector.
LoopRules looprules(const Map& map) {
  LoopRules rules;
  std::vector<check::WallLoop> loops;
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    if (!check::readable(map, s)) continue;
    check::loopsof(map, s, loops);
    std::vector<const check::WallLoop*> outlines, holes;
    for (const auto& loop : loops) {
      (loop.area2 > 0 ? outlines : holes).push_back(&loop);
      // Starts empty for each loop, so a corner that two loops share is no repeat.
      std::set<std::pair<int32_t, int32_t>> corners;
      bool twice = false;
      for (int16_t k = loop.first; k <= loop.last; ++k)
        twice = twice || !corners.insert({map.wall(k).x, map.wall(k).y}).second;
      rules.cornerstwice += twice;
    }
    if (ordinary(map.sector(s)) && outlines.size() != 1) ++rules.outlines;
    // With no outline or several, tagged sector or not, the holes go untested.
    if (outlines.size() != 1) continue;
    bool outside = false;
    for (const auto* hole : holes) {
      // One bad corner settles the sector: three stray holes still add 1.
      for (int16_t k = hole->first; k <= hole->last && !outside; ++k)
        outside = !check::strictlyinside(map, *outlines[0], check::startof(map, k));
    }
    rules.holesoutside += outside;
  }
  return rules;
}

}  // namespace torvanel::testing
