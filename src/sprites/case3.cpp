// Case 3: lists the sprites that show one tile.
#include "sprites/sprites.h"

namespace torvanel {

Outcome case3(const Map& map, Console& console, int16_t ti) {
  console.printf("\nsprites with tile %d", ti);
  int16_t c = 2;
  for (int16_t i = 0; i < map.numsprites(); ++i) {
    const spritetype& sprite = map.sprite(i);
    if (sprite.picnum != ti) continue;
    spritereport(console, "", i, sprite);
    more(console, c);
  }
  return Outcome::report;
}

}  // namespace torvanel
