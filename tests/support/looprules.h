// The BUILD editor's loop rules, as its map check holds a sector's loops: one outline for an
// untagged sector, every hole inside its outline, no loop through one corner twice.
#pragma once

#include <ostream>

#include "map/map.h"

namespace torvanel::testing {

// How many sectors break each rule: an untagged sector without exactly one outline, a hole
// with a corner not strictly inside its sector's outline, a loop that passes one corner twice.
// A loop runs as the engine's corner rule says where it does not touch itself, which is the
// sign of its area; for one that does, the corner rule changes with the way the map is turned,
// and the area is taken.
struct LoopRules {
  int outlines = 0, holesoutside = 0, cornerstwice = 0;
  bool operator==(const LoopRules&) const = default;
};
LoopRules looprules(const Map& map);

inline std::ostream& operator<<(std::ostream& out, const LoopRules& r) {
  return out << "outlines " << r.outlines << ", holes outside " << r.holesoutside
             << ", corners twice " << r.cornerstwice;
}

}  // namespace torvanel::testing
