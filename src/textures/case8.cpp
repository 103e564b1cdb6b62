// Case 8: random tiles for the tile-0 floors, ceilings and walls of ordinary sectors. Large
// sectors at one height share a level's tiles; a small sector borrows the tiles of the level
// nearest to it in height.
#include <algorithm>
#include <iterator>
#include <map>
#include <optional>

#include "base/integers.h"
#include "map/references.h"
#include "map/tags.h"
#include "reports/reports.h"
#include "textures/textures.h"

namespace torvanel {
namespace {

// The tiles of one sector's record. `fpic` is the ceiling tile in the ceiling pass.
struct Level {
  int16_t wpic = 0;
  int16_t fpic = 0;
};

// The absolute value of a wrapping 32-bit difference; like the C library's on two's
// complement machines, the most negative value stays negative (and so counts as nearest).
int32_t distance(int32_t a, int32_t b) {
  int32_t d = sub32(a, b);
  return d < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(d)) : d;
}

// One set to draw from, with its members sorted once so that a draw is a lookup.
class Draws {
 public:
  Draws(const TileSet& set, const char* section) : members_(set.members()), section_(section) {}
  int16_t draw(Generator& generator) const {
    if (members_.empty()) stop(format("\nno %s in the tile list to draw from", section_));
    auto rank = static_cast<int16_t>(generator.rand() % static_cast<int>(members_.size()) + 1);
    return pic(rank, members_);
  }

 private:
  std::vector<int16_t> members_;
  const char* section_;
};

class Pass {
 public:
  Pass(Map& map, Console& console, int32_t len, bool floors)
      : map_(map), console_(console), len_(len), floors_(floors), levels_(map.sectors.size()) {
    // Where two heights lie more than 2^31 - 1 apart, their distance wraps in 32 bits and the
    // nearest height is no neighbour in their order: then every lender is scanned.
    int64_t low = INT32_MAX, high = INT32_MIN;
    for (const sectortype& s : map.sectors) {
      low = std::min<int64_t>(low, height(s));
      high = std::max<int64_t>(high, height(s));
    }
    ordered_ = high - low <= INT32_MAX;
  }

  // Finds sector i's tiles; `drawlevel` draws them when the sector starts a new level.
  template <class DrawLevel>
  Level tilesfor(int16_t i, DrawLevel drawlevel) {
    int32_t h = height(map_.sector(i));
    Level& own = levels_[static_cast<size_t>(i)];
    if (large(i, h)) {
      auto first = firstlevel_.find(h);
      if (first != firstlevel_.end()) return levels_[first->second];
    } else if (const Level* nearest = nearestlevel(h)) {
      own = *nearest;
      lendable(i, h);
      return own;
    }
    drawlevel(own);
    firstlevel_.emplace(h, static_cast<size_t>(i));
    lendable(i, h);
    return own;
  }

 private:
  int32_t height(const sectortype& s) const { return floors_ ? s.floorz : s.ceilingz; }

  // Large when a neighbour stands at the same height, whatever the size; otherwise when the
  // sum of side lengths is above the threshold.
  bool large(int16_t i, int32_t h) const {
    const sectortype& s = map_.sector(i);
    int32_t sum = 0;
    for (int16_t k = s.wallptr; k < wallend(s); ++k) {
      sum = add32(sum, reportside(sidelength(map_, k), console_));
      int16_t next = map_.wall(k).nextsector;
      if (next != -1 && height(map_.sector(next)) == h) return true;
    }
    return sum > len_;
  }

  // Record 0 is never lent to a small sector: the search starts at 1, as the tool always has.
  void lendable(int16_t i, int32_t h) {
    if (i == 0) return;
    firstlender_.emplace(h, lenders_.size());
    lenderheights_.push_back(h);
    lenders_.push_back(static_cast<size_t>(i));
  }

  // The record nearest in height that holds tiles, the earliest on a tie: found beside the
  // height in the ordered heights, or by a scan where distances could wrap.
  const Level* nearestlevel(int32_t h) const {
    if (!ordered_) return scannearest(h);
    auto above = firstlender_.lower_bound(h);
    std::optional<std::pair<int64_t, size_t>> best;  // distance, order of lending
    if (above != firstlender_.end()) best = std::pair(int64_t{above->first} - h, above->second);
    if (above != firstlender_.begin()) {
      auto below = std::prev(above);
      std::pair candidate(int64_t{h} - below->first, below->second);
      if (!best || candidate < *best) best = candidate;
    }
    return best ? &levels_[lenders_[best->second]] : nullptr;
  }

  const Level* scannearest(int32_t h) const {
    const Level* nearest = nullptr;
    int32_t best = INT32_MAX;
    for (size_t n = 0; n < lenderheights_.size(); ++n) {
      int32_t d = distance(lenderheights_[n], h);
      if (d < best) {
        best = d;
        nearest = &levels_[lenders_[n]];
      }
    }
    return nearest;
  }

  Map& map_;
  Console& console_;
  int32_t len_;
  bool floors_;
  std::vector<Level> levels_;
  // Large sectors join the earliest level at their height, never a borrowed record; levels
  // are made in ascending sector order, so the first one made per height is that earliest.
  std::map<int32_t, size_t> firstlevel_;
  // The records that hold tiles and may be lent, with their heights, in ascending order:
  // records are only ever filled for the sector being processed, in ascending sector order.
  std::vector<int32_t> lenderheights_;
  std::vector<size_t> lenders_;
  // Each lender height with the place in lenders_ of its earliest record.
  std::map<int32_t, size_t> firstlender_;
  bool ordered_ = true;  // no two heights so far apart that their distance wraps
};

void floorpass(Map& map, Console& console, int32_t len, const TileList& tiles, Generator& generator,
               int32_t& tex) {
  Draws walls(tiles.wtiles, "walls"), floors(tiles.ftiles, "floors");
  Pass pass(map, console, len, true);
  for (int16_t i = 0; i < map.numsectors(); ++i) {
    sectortype& s = map.sector(i);
    if (!ordinary(s)) continue;
    Level level = pass.tilesfor(i, [&](Level& fresh) {
      fresh.wpic = walls.draw(generator);  // the wall tile is drawn first
      fresh.fpic = floors.draw(generator);
    });
    if (s.floorpicnum == 0) {
      s.floorpicnum = level.fpic;
      ++tex;
    }
    for (int16_t k = s.wallptr; k < wallend(s); ++k) {
      walltype& wall = map.wall(k);
      if (wall.picnum == 0 && facesordinary(map, wall)) {
        wall.picnum = level.wpic;
        ++tex;
      }
    }
  }
}

void ceilingpass(Map& map, Console& console, int32_t len, const TileList& tiles,
                 Generator& generator, int32_t& tex) {
  Draws ceilings(tiles.ctiles, "ceilings");
  Pass pass(map, console, len, false);
  for (int16_t i = 0; i < map.numsectors(); ++i) {
    sectortype& s = map.sector(i);
    if (!ordinary(s)) continue;
    Level level = pass.tilesfor(i, [&](Level& fresh) { fresh.fpic = ceilings.draw(generator); });
    if (s.ceilingpicnum == 0) {
      s.ceilingpicnum = level.fpic;
      ++tex;
    }
  }
}

}  // namespace

Outcome case8(Map& map, Console& console, const std::string& tilelist, FileIo& io, int16_t r,
              int32_t len, uint16_t clockseed) {
  for (int16_t i = 0; i < map.numsectors(); ++i) {
    if (ordinary(map.sector(i))) {
      checksectorwalls(map, i, {.point2 = true, .nextsector = true});
    }
  }
  TileList tiles = readtiles(tilelist, console, io);
  int32_t tex = retexture(map, console, tiles, r, len, clockseed);
  console.printf("\nchanged %ld tiles", static_cast<long>(tex));
  return Outcome::writeback;
}

int32_t retexture(Map& map, Console& console, const TileList& tiles, int16_t r, int32_t len,
                  uint16_t clockseed) {
  Generator generator;
  generator.srand(r != 0 ? static_cast<uint16_t>(r) : clockseed);
  int32_t tex = 0;
  floorpass(map, console, len, tiles, generator, tex);
  ceilingpass(map, console, len, tiles, generator, tex);
  return tex;
}

}  // namespace torvanel
