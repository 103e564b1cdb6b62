// Counting the faults in a map's references.
#include "map/integrity.h"

#include <vector>

#include "map/references.h"

namespace torvanel {

Integrity integrity(const Map& map) {
  Integrity found;
  std::vector<int16_t> owner(map.walls.size(), -1);
  auto inwalls = [&](int16_t w) { return w >= 0 && w < map.numwalls(); };
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    const sectortype& sector = map.sectors[static_cast<size_t>(s)];
    if (sector.wallnum > 0 && (sector.wallptr < 0 || wallend(sector) > map.numwalls())) {
      ++found.outofrange;
      continue;
    }
    for (int16_t w = sector.wallptr; w < wallend(sector); ++w) {
      owner[static_cast<size_t>(w)] = s;
      int16_t p2 = map.walls[static_cast<size_t>(w)].point2;
      if (p2 < sector.wallptr || p2 >= wallend(sector)) ++found.unclosed;
    }
  }
  for (int16_t w = 0; w < map.numwalls(); ++w) {
    const walltype& wall = map.walls[static_cast<size_t>(w)];
    if (!inwalls(wall.point2)) ++found.outofrange;
    if (wall.nextwall == -1) continue;
    if (!inwalls(wall.nextwall)) {
      ++found.outofrange;
      continue;
    }
    if (map.walls[static_cast<size_t>(wall.nextwall)].nextwall != w) ++found.asymmetric;
    if (wall.nextsector != owner[static_cast<size_t>(wall.nextwall)]) ++found.badnextsector;
  }
  for (const spritetype& sprite : map.sprites) {
    if (sprite.sectnum < 0 || sprite.sectnum >= map.numsectors()) ++found.outofrange;
  }
  return found;
}

}  // namespace torvanel
