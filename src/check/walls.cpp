// Wall owners and reverse edges.
#include "check/walls.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "map/references.h"

namespace torvanel::check {

// Finds each wall's owning sector and the walls that run back along it. The owner table and the
// edge index are built from the map first, and the queries combine the two to tell a sector's own
// reverse edges from those of others. Neither follows later edits, so both must be rebuilt once
// walls or ranges change.
std::vector<int16_t> wallowners(const Map& map) {
  std::vector<int16_t> owners(map.walls.size(), -1);
  // Going down from the last sector lets the lowest one write last and keep a shared wall.
  for (int16_t s = map.numsectors() - 1; s >= 0; --s) {
    const sectortype& sector = map.sector(s);
    if (!wholeinside(map, sector)) continue;
    for (int w : SectorWalls(sector)) owners[static_cast<size_t>(w)] = s;
  }
  return owners;
}

EdgeIndex::EdgeIndex(const Map& map) : map_(map), next_(map.walls.size(), -1) {
  // Starting at two keeps the shift at most 63, as shifting by 64 is undefined; 1000 walls give
  // 1024 buckets and shift 54.
  size_t buckets = 2;
  while (buckets < map.walls.size()) buckets *= 2;
  shift_ = 64 - std::countr_zero(buckets);
  heads_.assign(buckets, -1);
  // Filed from the last wall down, so that each bucket lists its walls in ascending order.
  for (int16_t w = static_cast<int16_t>(map.numwalls() - 1); w >= 0; --w) {
    const walltype& a = map.wall(w);
    // Lookups read the wall at point2 unchecked, so a bad one must not be filed.
    if (!map.haswall(a.point2)) continue;
    int16_t& head = heads_[bucket(corner(a))];
    next_[static_cast<size_t>(w)] = head;
    head = w;
  }
}

int16_t onlyotherreverse(const EdgeIndex& edges, const std::vector<int16_t>& owners, int16_t w) {
  int16_t only = -1;
  int found = 0;
  edges.forreverse(w, [&](int16_t r) {
    // When w has an owner, an unowned reverse edge counts as another sector's.
    if (owners[static_cast<size_t>(r)] == owners[static_cast<size_t>(w)]) return;
    only = r;
    ++found;
  });
  return found == 1 ? only : int16_t{-1};
}

int16_t portalpartner(const Map& map, const EdgeIndex& edges, const std::vector<int16_t>& owners,
                      int16_t w) {
  int16_t own = owners[static_cast<size_t>(w)];
  if (own == -1 || !map.hassector(map.wall(w).nextsector)) return -1;
  int16_t partner = -1;
  edges.forreverse(w, [&](int16_t r) {
    // The visit cannot stop early, so this test keeps the lowest match.
    if (partner == -1 && owners[static_cast<size_t>(r)] == own &&
        map.hassector(map.wall(r).nextsector))
      partner = r;
  });
  return partner;
}

bool inownpair(const EdgeIndex& edges, const std::vector<int16_t>& owners, int16_t w) {
  int16_t own = owners[static_cast<size_t>(w)];
  bool found = false;
  edges.forreverse(
      w, [&](int16_t r) { found = found || (own != -1 && owners[static_cast<size_t>(r)] == own); });
  return found;
}

int16_t pairedwith(const Map& map, const EdgeIndex& edges, const std::vector<int16_t>& owners,
                   int16_t w) {
  int16_t r = map.wall(w).nextwall;
  // The range test must precede the reads at r.
  if (!map.haswall(r) || map.wall(r).nextwall != w || r == w) return -1;
  int16_t own = owners[static_cast<size_t>(w)];
  if (own == -1 || owners[static_cast<size_t>(r)] != own) return -1;
  return edges.isreverse(w, r) ? r : int16_t{-1};
}

}  // namespace torvanel::check
