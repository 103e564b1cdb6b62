// Case 8: random tiles for the tile-0 floors, ceilings and walls of ordinary sectors. Large
// sectors at one height share a level's tiles; a small sector borrows the tiles of the level
// nearest to it in height.
#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <utility>

#include "base/integers.h"
#include "game/rules.h"
#include "map/references.h"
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

// The height that a pass groups sectors by: the floor's, or the ceiling's.
int32_t levelheight(const sectortype& s, bool floors) {
  return floors ? s.floorz : s.ceilingz;
}

// Sorts the keys below by their high half, the height, keeping keys of one height in the
// order given: a byte at a time, counted and then placed, where a comparison sort would stall
// on a mispredicted branch at most of its steps through a level's unordered heights. A byte
// that all keys share is skipped.
void sortbyheight(std::vector<uint64_t>& keys) {
  std::vector<uint64_t> placed(keys.size());
  for (int shift = 32; shift < 64; shift += 8) {
    std::array<size_t, 257> start{};  // where the keys of each byte value start, shifted by one
    for (uint64_t key : keys) ++start[(key >> shift & 0xff) + 1];
    if (std::find(start.begin(), start.end(), keys.size()) != start.end()) continue;
    for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (uint64_t key : keys) placed[start[key >> shift & 0xff]++] = key;
    keys.swap(placed);
  }
}

// The heights of one pass, each sector's given by its rank among the distinct heights, with
// the ranks at which a record may be lent marked in a bit set: the nearest lender above or
// below a height is then the next marked rank either way.
class Heights {
 public:
  Heights(const Map& map, bool floors) : rankof_(map.sectors.size()) {
    // Each sector as one number, the height moved into unsigned order in the high half and
    // the sector in the low half: sorted by height, each height's sectors stay in order.
    std::vector<uint64_t> sorted;
    sorted.reserve(map.sectors.size());
    for (size_t i = 0; i < map.sectors.size(); ++i) {
      const sectortype& s = map.sectors[i];
      uint32_t h = static_cast<uint32_t>(levelheight(s, floors)) ^ kSignBit;
      sorted.push_back(uint64_t{h} << 32 | i);
    }
    sortbyheight(sorted);
    for (uint64_t key : sorted) {
      auto h = static_cast<int32_t>(static_cast<uint32_t>(key >> 32) ^ kSignBit);
      if (heights_.empty() || heights_.back() != h) heights_.push_back(h);
      rankof_[static_cast<uint32_t>(key)] = heights_.size() - 1;
    }
    marked_.resize((heights_.size() + 63) / 64);
  }
  size_t count() const { return heights_.size(); }
  size_t rank(int16_t sector) const { return rankof_[static_cast<size_t>(sector)]; }
  int32_t height(size_t rank) const { return heights_[rank]; }
  void mark(size_t rank) { marked_[rank / 64] |= uint64_t{1} << (rank % 64); }
  // The first marked rank at or above `rank`, or count() when there is none.
  size_t markedfrom(size_t rank) const {
    for (size_t word = rank / 64; word < marked_.size(); ++word) {
      uint64_t bits = marked_[word];
      if (word == rank / 64) bits &= ~uint64_t{0} << (rank % 64);
      if (bits != 0) return word * 64 + static_cast<size_t>(std::countr_zero(bits));
    }
    return count();
  }
  // The last marked rank below `rank`, or count() when there is none.
  size_t markedbelow(size_t rank) const {
    for (size_t word = (rank + 63) / 64; word-- > 0;) {
      uint64_t bits = marked_[word];
      if (word == rank / 64) bits &= (uint64_t{1} << (rank % 64)) - 1;
      if (bits != 0) return word * 64 + 63 - static_cast<size_t>(std::countl_zero(bits));
    }
    return count();
  }

 private:
  static constexpr uint32_t kSignBit = 0x80000000u;
  std::vector<int32_t> heights_;  // ascending, each once
  std::vector<size_t> rankof_;    // by sector
  std::vector<uint64_t> marked_;
};

class Pass {
 public:
  Pass(Map& map, Console& console, int32_t len, bool floors)
      : map_(map),
        console_(console),
        len_(len),
        floors_(floors),
        levels_(map.sectors.size()),
        heights_(map, floors),
        firstlevel_(heights_.count(), kNone),
        firstlender_(heights_.count(), kNone) {
    // Where two heights lie more than 2^31 - 1 apart, their distance wraps in 32 bits and the
    // nearest height is no neighbour in their order: then every lender is scanned.
    ordered_ = heights_.count() == 0 ||
               int64_t{heights_.height(heights_.count() - 1)} - heights_.height(0) <= INT32_MAX;
  }

  // Finds sector i's tiles; `drawlevel` draws them when the sector starts a new level.
  template <class DrawLevel>
  Level tilesfor(int16_t i, DrawLevel drawlevel) {
    int32_t h = height(map_.sector(i));
    size_t rank = heights_.rank(i);
    Level& own = levels_[static_cast<size_t>(i)];
    if (large(i, h)) {
      if (firstlevel_[rank] != kNone) return levels_[firstlevel_[rank]];
    } else if (const Level* nearest = nearestlevel(h, rank)) {
      own = *nearest;
      lendable(i, h, rank);
      return own;
    }
    drawlevel(own);
    if (firstlevel_[rank] == kNone) firstlevel_[rank] = static_cast<size_t>(i);
    lendable(i, h, rank);
    return own;
  }

 private:
  static constexpr size_t kNone = SIZE_MAX;

  int32_t height(const sectortype& s) const { return levelheight(s, floors_); }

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
  void lendable(int16_t i, int32_t h, size_t rank) {
    if (i == 0) return;
    if (firstlender_[rank] == kNone) firstlender_[rank] = lenders_.size();
    heights_.mark(rank);
    lenderheights_.push_back(h);
    lenders_.push_back(static_cast<size_t>(i));
  }

  // The record nearest in height that holds tiles, the earliest on a tie: found beside the
  // height in the ordered heights, or by a scan where distances could wrap.
  const Level* nearestlevel(int32_t h, size_t rank) const {
    if (!ordered_) return scannearest(h);
    size_t above = heights_.markedfrom(rank);
    size_t below = heights_.markedbelow(rank);
    std::optional<std::pair<int64_t, size_t>> best;  // distance, order of lending
    if (above != heights_.count())
      best = std::pair(int64_t{heights_.height(above)} - h, firstlender_[above]);
    if (below != heights_.count()) {
      std::pair candidate(int64_t{h} - heights_.height(below), firstlender_[below]);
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
  Heights heights_;
  // By rank of height: the earliest sector whose level large sectors at that height join,
  // never a borrowed record; levels are made in ascending sector order, so the first one
  // made per height is that earliest.
  std::vector<size_t> firstlevel_;
  // The records that hold tiles and may be lent, with their heights, in ascending order:
  // records are only ever filled for the sector being processed, in ascending sector order.
  std::vector<int32_t> lenderheights_;
  std::vector<size_t> lenders_;
  // By rank of height: the place in lenders_ of the earliest record lent at that height.
  std::vector<size_t> firstlender_;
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
      if (retexturedwall(map, wall)) {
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
