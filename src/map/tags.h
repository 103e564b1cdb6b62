// What the engine makes of a map's flags and numbers: the wall cstat bits the repairs read and
// set, and the tiles and status lists it keeps a sprite with. What the game makes of the tags
// is in game/rules.h.
#pragma once

#include <cstdint>

#include "map/map.h"

namespace torvanel {

// Wall cstat bits: the wall blocks the player; a two-sided wall shows its overpicnum.
inline constexpr int16_t kBlockingWall = 1;
inline constexpr int16_t kMaskedWall = 16;
// Wall cstat bit: the wall's texture moves with the floor, as a door track's must.
inline constexpr int16_t kFloorOriented = 4;
// The engine keeps a sprite only with a tile it has and a status list it keeps.
inline constexpr int16_t kLastTile = 30719;
inline constexpr int16_t kStatusLists = 1024;

}  // namespace torvanel
