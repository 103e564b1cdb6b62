// Wall owners and reverse edges.
#include "check/walls.h"

#include <algorithm>
#include <cstdint>

namespace torvanel::check {

std::vector<int16_t> wallowners(const Map& map) {
  std::vector<int16_t> owners(map.walls.size(), -1);
  for (int16_t s = map.numsectors() - 1; s >= 0; --s) {
    const sectortype& sector = map.sector(s);
    if (sector.wallnum <= 0 || sector.wallptr < 0 ||
        sector.wallptr + sector.wallnum > map.numwalls())
      continue;
    for (int w = sector.wallptr; w < sector.wallptr + sector.wallnum; ++w)
      owners[static_cast<size_t>(w)] = s;
  }
  return owners;
}

EdgeIndex::EdgeIndex(const Map& map) : map_(map) {
  starts_.reserve(map.walls.size());
  for (int16_t w = 0; w < map.numwalls(); ++w) {
    const walltype& a = map.wall(w);
    if (map.haswall(a.point2)) starts_.emplace_back(corner(a), w);
  }
  std::sort(starts_.begin(), starts_.end());
}

bool EdgeIndex::isreverse(int16_t w, int16_t r) const {
  bool found = false;
  forreverse(w, [&](int16_t e) { found = found || e == r; });
  return found;
}

std::vector<int16_t> otherreverse(const EdgeIndex& edges, const std::vector<int16_t>& owners,
                                  int16_t w) {
  std::vector<int16_t> others;
  edges.forreverse(w, [&](int16_t r) {
    if (owners[static_cast<size_t>(r)] != owners[static_cast<size_t>(w)]) others.push_back(r);
  });
  return others;
}

}  // namespace torvanel::check
