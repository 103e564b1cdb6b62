// What the checks and the mends ask of the walls: which sector owns each one, and which walls
// run the other way along it.
#pragma once

#include <cstdint>
#include <span>
#include <tuple>
#include <vector>

#include "map/map.h"

namespace torvanel::check {

// The sector whose range holds each wall (the lowest one, when ranges overlap), or -1. Only
// sectors whose range lies inside the table count.
std::vector<int16_t> wallowners(const Map& map);

// The walls filed by their two corners, so that the walls running the other way along a wall
// are found in logarithmic time. Walls whose point2 lies outside the table are left out.
class EdgeIndex {
 public:
  explicit EdgeIndex(const Map& map);
  // The walls that run from w's second corner to its first, in ascending order.
  std::span<const int16_t> reverseof(int16_t w) const;

 private:
  using Corners = std::tuple<int32_t, int32_t, int32_t, int32_t>;  // first, then second
  const Map& map_;
  std::vector<std::pair<Corners, int16_t>> edges_;  // sorted
  std::vector<int16_t> walls_;                      // the walls of edges_, in the same order
};

// The reverse edges of wall w that belong to sectors other than its own.
std::vector<int16_t> otherreverse(const EdgeIndex& edges, const std::vector<int16_t>& owners,
                                  int16_t w);

}  // namespace torvanel::check
