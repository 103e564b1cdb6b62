// What the checks and the mends ask of the walls: which sector owns each one, and which walls
// run the other way along it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "map/map.h"
#include "map/references.h"

namespace torvanel::check {

// The sector whose range holds each wall (the lowest one, when ranges overlap), or -1. Only
// sectors whose range lies inside the table count.
std::vector<int16_t> wallowners(const Map& map);

// Calls loop(first, last) for each closed loop of the sector's walls, in the order they are
// stored: a loop runs from its first wall to the one whose point2 comes back to it. Returns
// one past the last wall of the last loop closed, the sector's end when every wall is in one.
// The sector's range must lie whole inside the table.
template <class Loop>
int forloops(const Map& map, const sectortype& sector, Loop&& loop) {
  int first = sector.wallptr;
  for (int w : SectorWalls(sector)) {
    if (map.wall(w).point2 != first) continue;
    loop(first, w);
    first = w + 1;
  }
  return first;
}

// A fault of the sectors' wall ranges: a negative count, a range outside the table (or whose
// 16-bit end wraps), a wall that an earlier sector's range holds too, or a run of walls that no
// sector holds.
struct RangeFault {
  enum class Kind { negative, outside, claimed, unowned };
  Kind kind;
  int16_t sector;  // -1 for walls of no sector
  int16_t other;   // claimed: the earlier sector, which owns the wall
  int wall, last;  // claimed: the wall; unowned: the run's first and last walls
};

// Tells `fault` each fault of the ranges, sector by sector and then the walls of no sector,
// until it returns false; `owners` as wallowners gives them.
template <class Fault>
void rangefaults(const Map& map, const std::vector<int16_t>& owners, Fault&& fault) {
  using K = RangeFault::Kind;
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    const sectortype& sector = map.sector(s);
    if (sector.wallnum < 0 || !wholeinside(map, sector)) {
      if (!fault(RangeFault{sector.wallnum < 0 ? K::negative : K::outside, s, -1, -1, -1})) return;
      continue;
    }
    for (int w : SectorWalls(sector)) {
      int16_t owner = owners[static_cast<size_t>(w)];
      if (owner != s && !fault(RangeFault{K::claimed, s, owner, w, w})) return;
    }
  }
  for (int w = 0; w < map.numwalls(); ++w) {
    if (owners[static_cast<size_t>(w)] != -1) continue;
    int last = w;
    while (last + 1 < map.numwalls() && owners[static_cast<size_t>(last) + 1] == -1) ++last;
    if (!fault(RangeFault{K::unowned, -1, -1, w, last})) return;
    w = last;
  }
}

// The walls filed by their first corner in a hash table, so that the walls running the other
// way along a wall are found in constant time. Walls whose point2 lies outside the table are
// left out.
class EdgeIndex {
 public:
  explicit EdgeIndex(const Map& map);
  // Calls visit(r) for each wall r that runs from w's second corner to its first, in
  // ascending order.
  template <class Visit>
  void forreverse(int16_t w, Visit&& visit) const {
    forreverse(w, 0, map_.numwalls(), [&](int16_t r) {
      visit(r);
      return false;
    });
  }
  // The same among the walls first to end - 1, which lie in the table, until visit(r) returns
  // true. A short run of walls is scanned, which costs less than a lookup: the buckets lie all
  // over memory, the run's walls together.
  template <class Visit>
  void forreverse(int16_t w, int first, int end, Visit&& visit) const {
    const walltype& a = map_.wall(w);
    if (map_.haswall(a.point2)) foredges(corner(map_.wall(a.point2)), corner(a), first, end, visit);
  }
  // Calls visit(r) for each wall r other than w among the walls first to end - 1 that runs from
  // w's first corner to its second, in ascending order, until it returns true.
  template <class Visit>
  void foralong(int16_t w, int first, int end, Visit&& visit) const {
    const walltype& a = map_.wall(w);
    if (!map_.haswall(a.point2)) return;
    foredges(corner(a), corner(map_.wall(a.point2)), first, end,
             [&](int16_t r) { return r != w && visit(r); });
  }
  // Whether wall r runs from w's second corner to its first; r names a wall of the table. As
  // forreverse would find r, without walking w's bucket: a wall is filed at its first corner
  // when its point2 lies in the table.
  bool isreverse(int16_t w, int16_t r) const {
    const walltype& a = map_.wall(w);
    const walltype& b = map_.wall(r);
    return map_.haswall(a.point2) && map_.haswall(b.point2) &&
           corner(b) == corner(map_.wall(a.point2)) && corner(map_.wall(b.point2)) == corner(a);
  }

  // A wall's first corner as one key: y above x, as the two lie in a little-endian record,
  // read in one load.
  static uint64_t corner(const walltype& w) {
    return uint64_t{static_cast<uint32_t>(w.y)} << 32 | static_cast<uint32_t>(w.x);
  }

 private:
  static constexpr int kScannedWalls = 32;  // the longest run of walls scanned
  // Calls visit(r) for each wall r of first .. end - 1 from corner `from` to corner `to`, in
  // ascending order, until it returns true.
  template <class Visit>
  void foredges(uint64_t from, uint64_t to, int first, int end, Visit&& visit) const {
    if (end - first > kScannedWalls) {
      bool stopped = false;
      foredges(from, to, [&](int16_t r) {
        if (!stopped && r >= first && r < end) stopped = visit(r);
      });
      return;
    }
    for (int r = first; r < end; ++r) {
      const walltype& e = map_.wall(r);
      if (corner(e) == from && map_.haswall(e.point2) && corner(map_.wall(e.point2)) == to &&
          visit(static_cast<int16_t>(r)))
        return;
    }
  }
  // Calls visit(r) for each wall r from corner `from` to corner `to`, in ascending order.
  template <class Visit>
  void foredges(uint64_t from, uint64_t to, Visit&& visit) const {
    for (int16_t r = heads_[bucket(from)]; r != -1; r = next_[static_cast<size_t>(r)]) {
      const walltype& e = map_.wall(r);
      if (corner(e) == from && corner(map_.wall(e.point2)) == to) visit(r);
    }
  }
  size_t bucket(uint64_t corner) const {
    return static_cast<size_t>((corner * 0x9E3779B97F4A7C15u) >> shift_);
  }
  const Map& map_;
  int shift_ = 63;              // 64 less the bits of the bucket count
  std::vector<int16_t> heads_;  // the first wall of each bucket, -1 for none
  std::vector<int16_t> next_;   // the next wall in the same bucket
};

// The wall that w is linked to both ways when that wall runs the other way along w in w's own
// sector (a zero-width pair, as WAD2MAP writes a line with one sector on both sides), or -1.
int16_t pairedwith(const Map& map, const EdgeIndex& edges, const std::vector<int16_t>& owners,
                   int16_t w);
// The first wall of w's own sector that runs the other way along w when both are portals
// (walls with a nextsector in the table), or -1: the engine lets the player, sight and shots
// through such a pair as through a line inside the sector, whatever their nextwalls say.
int16_t portalpartner(const Map& map, const EdgeIndex& edges, const std::vector<int16_t>& owners,
                      int16_t w);
// Whether a wall of w's own sector runs the other way along w: w is a wall of a zero-width
// pair of its sector, whatever the two are linked to.
bool inownpair(const EdgeIndex& edges, const std::vector<int16_t>& owners, int16_t w);
// Wall w's reverse edge in another sector when it has exactly one there, otherwise -1.
int16_t onlyotherreverse(const EdgeIndex& edges, const std::vector<int16_t>& owners, int16_t w);

}  // namespace torvanel::check
