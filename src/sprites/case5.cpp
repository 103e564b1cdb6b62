// Case 5: deletes every sprite that shows one tile.
#include "sprites/sprites.h"

namespace torvanel {

Outcome case5(Map& map, Console& console, int16_t ti) {
  console.printf("\ndeleting sprites with tile %d", ti);
  // One stable pass. A deleted sprite is reported under the position it has once the ones
  // deleted before it are closed up, which is the count of sprites kept so far: two
  // neighbouring matches both print the same number.
  auto& sprites = map.sprites;
  size_t kept = 0;
  for (const spritetype& sprite : sprites) {
    if (sprite.picnum == ti) {
      spritereport(console, "deleting ", static_cast<int16_t>(kept), sprite);
    } else {
      sprites[kept++] = sprite;
    }
  }
  sprites.resize(kept);
  console.print("\nOk? (Y/n) ");
  confirm(console);
  return Outcome::writeback;
}

}  // namespace torvanel
