// Case 7: adds the tiles of the map's ordinary surfaces to the tile list and saves it.
#include "game/rules.h"
#include "map/references.h"
#include "textures/textures.h"

namespace torvanel {
namespace {

// Masking, one-way, hitscan-blocking and the two translucence bits: such a wall's tile is no
// plain wall texture.
constexpr int16_t kSpecialWallBits = 0x2f0;

void addsector(const Map& map, const sectortype& s, TileList& tiles) {
  // The ceiling tile is taken under the floor's flag word, as the tile lists in use were
  // gathered; ceilingstat plays no part.
  if (s.floorstat == 0) {
    tiles.ftiles.add(s.floorpicnum);
    tiles.ctiles.add(s.ceilingpicnum);
  }
  for (int16_t k = s.wallptr; k < wallend(s); ++k) {
    const walltype& wall = map.wall(k);
    if ((wall.cstat & kSpecialWallBits) == 0 && wall.overpicnum == 0 && facesordinary(map, wall)) {
      tiles.wtiles.add(wall.picnum);
    }
  }
}

TileList gathered(const Map& map, TileList tiles) {
  for (const sectortype& s : map.sectors) {
    if (ordinary(s)) addsector(map, s, tiles);
  }
  return tiles;
}

}  // namespace

TileList maptiles(const Map& map) {
  TileList all = gathered(map, {});
  TileList saved;
  auto keep = [](const TileSet& from, TileSet& to) {
    for (int16_t tile : from.members()) {
      if (savable(tile)) to.add(tile);
    }
  };
  keep(all.wtiles, saved.wtiles);
  keep(all.ftiles, saved.ftiles);
  keep(all.ctiles, saved.ctiles);
  return saved;
}

Outcome case7(const Map& map, Console& console, const std::string& tilelist, FileIo& io) {
  for (int16_t i = 0; i < map.numsectors(); ++i) {
    if (ordinary(map.sector(i))) {
      checksectorwalls(map, i, {.nextsector = true});
    }
  }
  PathLock lock(tilelist, console, io);
  tidyafterkilledruns(io, tilelist, console);
  writetiles(gathered(map, readtiles(tilelist, console, io)), tilelist, console, io);
  return Outcome::report;
}

}  // namespace torvanel
