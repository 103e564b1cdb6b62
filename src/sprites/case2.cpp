// Case 2: files one sprite under another sector.
#include "sprites/sprites.h"

namespace torvanel {

Outcome case2(Map& map, Console& console, int16_t sp, int16_t se) {
  if (sp < 0 || sp >= map.numsprites()) {
    stop(format("\nno sprite %d, the map has %d sprites", sp, map.numsprites()));
  }
  if (se < 0 || se >= map.numsectors()) {
    stop(format("\nno sector %d, the map has %d sectors", se, map.numsectors()));
  }
  spritetype& sprite = map.sprites[static_cast<size_t>(sp)];
  console.printf("\nchanging sprite %d from sector %d to %d", sp, sprite.sectnum, se);
  sprite.sectnum = se;
  return Outcome::writeback;
}

}  // namespace torvanel
