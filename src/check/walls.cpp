// Wall owners and reverse edges.
#include "check/walls.h"

#include <algorithm>
#include <cstdint>

namespace torvanel::check {

std::vector<int16_t> wallowners(const Map& map) {
  std::vector<int16_t> owners(map.walls.size(), -1);
  for (int16_t s = map.numsectors() - 1; s >= 0; --s) {
    const sectortype& sector = map.sectors[static_cast<size_t>(s)];
    if (sector.wallnum <= 0 || sector.wallptr < 0 ||
        sector.wallptr + sector.wallnum > map.numwalls())
      continue;
    for (int w = sector.wallptr; w < sector.wallptr + sector.wallnum; ++w)
      owners[static_cast<size_t>(w)] = s;
  }
  return owners;
}

EdgeIndex::EdgeIndex(const Map& map) : map_(map) {
  edges_.reserve(map.walls.size());
  for (int16_t w = 0; w < map.numwalls(); ++w) {
    const walltype& a = map.walls[static_cast<size_t>(w)];
    if (a.point2 < 0 || a.point2 >= map.numwalls()) continue;
    const walltype& b = map.walls[static_cast<size_t>(a.point2)];
    edges_.push_back({Corners{a.x, a.y, b.x, b.y}, w});
  }
  std::sort(edges_.begin(), edges_.end());
  walls_.reserve(edges_.size());
  for (const auto& edge : edges_) walls_.push_back(edge.second);
}

std::span<const int16_t> EdgeIndex::reverseof(int16_t w) const {
  const walltype& a = map_.walls[static_cast<size_t>(w)];
  if (a.point2 < 0 || a.point2 >= map_.numwalls()) return {};
  const walltype& b = map_.walls[static_cast<size_t>(a.point2)];
  Corners reverse{b.x, b.y, a.x, a.y};
  auto low = std::lower_bound(edges_.begin(), edges_.end(), std::pair<Corners, int16_t>(reverse, INT16_MIN));
  auto high = std::upper_bound(low, edges_.end(), std::pair<Corners, int16_t>(reverse, INT16_MAX));
  return std::span(walls_).subspan(static_cast<size_t>(low - edges_.begin()),
                                   static_cast<size_t>(high - low));
}

std::vector<int16_t> otherreverse(const EdgeIndex& edges, const std::vector<int16_t>& owners,
                                  int16_t w) {
  std::vector<int16_t> others;
  for (int16_t r : edges.reverseof(w)) {
    if (owners[static_cast<size_t>(r)] != owners[static_cast<size_t>(w)]) others.push_back(r);
  }
  return others;
}

}  // namespace torvanel::check
