// The texture tools: the tile list TORVANEL.WFT and its three tile sets, its update from a
// map (case 7), the seeded generator and the random retexturing of tile-0 surfaces (case 8).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/outcome.h"
#include "game/rules.h"
#include "io/console.h"
#include "io/fileio.h"
#include "map/map.h"

namespace torvanel {

// The tile list's name, in the working directory of torvanel.
inline constexpr const char* kTileListName = "TORVANEL.WFT";

// The sum of side lengths at or below which case 8 calls a sector small.
inline constexpr int32_t kDefaultThreshold = 9000;

// A set of tile numbers 0 to 32767, one bit each: tile t is bit t % 8 of byte t / 8.
class TileSet {
 public:
  bool has(int16_t tile) const;
  // Negative tiles have no place in a set and are left out.
  void add(int16_t tile);
  // The members in ascending order.
  std::vector<int16_t> members() const;

 private:
  std::array<uint8_t, 4096> bits_{};
};

// The tile list in memory: the three sets, and the number of number lines the file gave for
// each (a number listed twice is counted twice).
struct TileList {
  TileSet wtiles, ftiles, ctiles;
  int16_t nwtiles = 0, nftiles = 0, nctiles = 0;
};

// The tiles a saved list holds: 1 to 32766 (tile 0 and tile 32767 are never saved).
inline constexpr int16_t kFirstSavedTile = 1;
inline constexpr int16_t kLastSavedTile = 32766;
inline bool savable(int16_t tile) {
  return tile >= kFirstSavedTile && tile <= kLastSavedTile;
}

// The largest tile list read: three sections of every tile from 1 to 32766, one a line, take
// 556,492 bytes, as saved.
inline constexpr size_t kMaxTileListSize = size_t{1} << 20;

// Loads the tile list at `path` and prints its summary, or "\nno existing list of tiles
// found" and returns empty sets when there is none. A list that is there but cannot be read
// (anything but a regular file, or one larger than kMaxTileListSize) stops the run with
// "\nerror reading TORVANEL.WFT": an empty list in its place would cost the tiles it
// gathered.
TileList readtiles(const std::string& path, Console& console, FileIo& io);

// The text of the list as saved: the three keyword lines, each followed by its members from 1
// to 32766 in ascending order.
std::string tilelisttext(const TileList& tiles);

// Saves the list over `path` through a temporary file and a rename, so that the old list
// stays whole when the save fails.
void writetiles(const TileList& tiles, const std::string& path, Console& console, FileIo& io);

// The member of rank p (1 for the smallest) among `members`, the sorted members of a set.
int16_t pic(int16_t p, const std::vector<int16_t>& members);

// The generator that case 8 draws with: a linear congruential generator with a fixed
// multiplier, so that a seed gives the same tiles on every build. Not the C library's.
class Generator {
 public:
  void srand(uint16_t seed) { state_ = seed; }
  int16_t rand() {
    state_ = state_ * 22695477u + 1u;  // modulo 2^32, by unsigned wrap
    return static_cast<int16_t>((state_ >> 16) & 0x7fff);
  }

 private:
  uint32_t state_ = 1;  // unseeded draws give the sequence of seed 1
};

// Adds the tiles of the map's ordinary surfaces to the list at `tilelist` and saves it, holding
// the list's lock from the read to the save so that runs on other maps take turns with it.
Outcome case7(const Map& map, Console& console, const std::string& tilelist, FileIo& io);

// The tiles that case 7 adds from the map's ordinary surfaces, as a list saves them: tile 0
// is no tile to draw.
TileList maptiles(const Map& map);

// Whether case 8 gives a wall of an ordinary sector a tile: one on tile 0 that is solid or
// faces an ordinary sector (its nextsector one of the map's, as the caller has checked). The
// floor and the ceiling of an ordinary sector it gives one when they are on tile 0.
inline bool retexturedwall(const Map& map, const walltype& wall) {
  return wall.picnum == 0 && facesordinary(map, wall);
}

// Retextures the tile-0 surfaces of ordinary sectors from `tiles`, seeded by r, or by
// `clockseed` when r is 0; len is the small-sector threshold. Returns the surfaces changed.
int32_t retexture(Map& map, Console& console, const TileList& tiles, int16_t r, int32_t len,
                  uint16_t clockseed);

// Retextures the tile-0 surfaces of ordinary sectors from the list at `tilelist`, seeded by
// r, or by `clockseed` (the low 16 bits of the time) when r is 0; len is the small-sector
// threshold.
Outcome case8(Map& map, Console& console, const std::string& tilelist, FileIo& io, int16_t r,
              int32_t len, uint16_t clockseed);

}  // namespace torvanel
