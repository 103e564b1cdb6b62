// The one-line description of a sprite printed by cases 3, 4, 5 and 6.
#include "sprites/sprites.h"

namespace torvanel {

void spritereport(Console& console, const char* prefix, int16_t number, const spritetype& s) {
  // hi before lo, although the record stores lotag first.
  console.printf("\n%ssprite %d (%ld,%ld,%ld) sect %d, hi %d, lo %d ", prefix, number,
                 static_cast<long>(s.x), static_cast<long>(s.y), static_cast<long>(s.z), s.sectnum,
                 s.hitag, s.lotag);
}

}  // namespace torvanel
