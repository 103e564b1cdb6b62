// Case 2: files one sprite under another sector.
#include "map/references.h"
#include "sprites/sprites.h"

namespace torvanel {

Outcome case2(Map& map, Console& console, int16_t sp, int16_t se) {
  checkspritearg(map, sp);
  checksectorarg(map, se);
  spritetype& sprite = map.sprite(sp);
  console.printf("\nchanging sprite %d from sector %d to %d", sp, sprite.sectnum, se);
  sprite.sectnum = se;
  return Outcome::writeback;
}

}  // namespace torvanel
