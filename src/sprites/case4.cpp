// Case 4: gives every sprite that shows one tile another tile.
#include "sprites/sprites.h"

namespace torvanel {

Outcome case4(Map& map, Console& console, int16_t ti, int16_t nti) {
  console.printf("\nsprites with tile %d are changing to tile %d", ti, nti);
  for (int16_t i = 0; i < map.numsprites(); ++i) {
    spritetype& sprite = map.sprite(i);
    if (sprite.picnum != ti) continue;
    sprite.picnum = nti;
    spritereport(console, "", i, sprite);
  }
  return Outcome::writeback;
}

}  // namespace torvanel
