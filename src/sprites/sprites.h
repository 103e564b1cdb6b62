// The sprite operations (cases 2 to 5) and the sprite report line.
#pragma once

#include <cstdint>

#include "base/outcome.h"
#include "io/console.h"
#include "map/map.h"

namespace torvanel {

// "\n<prefix>sprite %d (%ld,%ld,%ld) sect %d, hi %d, lo %d ": `number` is the sprite's index
// at the moment of printing; hi shows hitag and lo lotag.
void spritereport(Console& console, const char* prefix, int16_t number, const spritetype& s);

// Gives sprite sp the sector number se; nothing else about it changes.
Outcome case2(Map& map, Console& console, int16_t sp, int16_t se);
// Lists the sprites that show tile ti, through the pager.
Outcome case3(const Map& map, Console& console, int16_t ti);
// Gives every sprite that shows tile ti the tile nti.
Outcome case4(Map& map, Console& console, int16_t ti, int16_t nti);
// Deletes every sprite that shows tile ti, after the user confirms.
Outcome case5(Map& map, Console& console, int16_t ti);

}  // namespace torvanel
