// The soundness of a map's references, as the tests hold every edit to it: the findings of the
// checker's structural kinds, counted by kind, so that the tests and the checker cannot differ
// on what a fault is. Converted maps carry faults of their own, so an edit must keep the count
// as it was, not reach zero.
#pragma once

#include <array>
#include <cstddef>
#include <ostream>

#include "map/map.h"

namespace torvanel::testing {

// Sector ranges, wall loops, wall links, and sprites filed under a sector outside the table.
struct Integrity {
  std::array<size_t, 4> of{};
  bool operator==(const Integrity&) const = default;
};
Integrity integrity(const Map& map);

inline std::ostream& operator<<(std::ostream& out, const Integrity& i) {
  return out << "ranges " << i.of[0] << ", loops " << i.of[1] << ", links " << i.of[2]
             << ", sprite sectors " << i.of[3];
}

}  // namespace torvanel::testing
