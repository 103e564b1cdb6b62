// What the checks and the mends ask of the walls: which sector owns each one, and which walls
// run the other way along it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "map/map.h"

namespace torvanel::check {

// The sector whose range holds each wall (the lowest one, when ranges overlap), or -1. Only
// sectors whose range lies inside the table count.
std::vector<int16_t> wallowners(const Map& map);

// The walls filed by their first corner, so that the walls running the other way along a wall
// are found in logarithmic time. Walls whose point2 lies outside the table are left out.
class EdgeIndex {
 public:
  explicit EdgeIndex(const Map& map);
  // Calls visit(r) for each wall r that runs from w's second corner to its first, in
  // ascending order.
  template <class Visit>
  void forreverse(int16_t w, Visit&& visit) const {
    const walltype& a = map_.wall(w);
    if (!map_.haswall(a.point2)) return;
    uint64_t from = corner(map_.wall(a.point2)), to = corner(a);
    auto at = std::lower_bound(starts_.begin(), starts_.end(),
                               std::pair<uint64_t, int16_t>(from, INT16_MIN));
    for (; at != starts_.end() && at->first == from; ++at) {
      const walltype& r = map_.wall(at->second);
      if (corner(map_.wall(r.point2)) == to) visit(at->second);
    }
  }
  bool isreverse(int16_t w, int16_t r) const;

 private:
  static uint64_t corner(const walltype& w) {
    return uint64_t{static_cast<uint32_t>(w.x)} << 32 | static_cast<uint32_t>(w.y);
  }
  const Map& map_;
  std::vector<std::pair<uint64_t, int16_t>> starts_;  // each wall's first corner, sorted
};

// The reverse edges of wall w that belong to sectors other than its own.
std::vector<int16_t> otherreverse(const EdgeIndex& edges, const std::vector<int16_t>& owners,
                                  int16_t w);

}  // namespace torvanel::check
