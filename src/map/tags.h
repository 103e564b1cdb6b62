// What the map's tags and flags mean to the tools: door and elevator sectors, the ordinary
// sectors that the texture tools work on, and the wall and sprite values the repairs set.
#pragma once

#include <cstdint>

#include "map/map.h"

namespace torvanel {

// Wall cstat bits: the wall blocks the player; a two-sided wall shows its overpicnum.
inline constexpr int16_t kBlockingWall = 1;
inline constexpr int16_t kMaskedWall = 16;
// Wall cstat bit: the wall's texture moves with the floor, as a door track's must.
inline constexpr int16_t kFloorOriented = 4;
// The tile of the sound sprite that a door or an elevator is given.
inline constexpr int16_t kSoundSpriteTile = 5;
// The engine keeps a sprite only with a tile it has and a status list it keeps.
inline constexpr int16_t kLastTile = 30719;
inline constexpr int16_t kStatusLists = 1024;

inline bool isdoor(const sectortype& s) {
  return s.lotag == 20 || s.lotag == 21;
}
inline bool iselevator(const sectortype& s) {
  return s.lotag >= 16 && s.lotag <= 19;
}

// A sector without a tag: no door, elevator or anything else a game gives meaning. The texture
// tools gather and paste the tiles of these only.
inline bool ordinary(const sectortype& s) {
  return s.lotag == 0;
}

// A wall whose surface counts as an ordinary sector's wall: solid, or facing an ordinary
// sector. The caller has checked nextsector.
inline bool facesordinary(const Map& map, const walltype& wall) {
  return wall.nextsector == -1 || ordinary(map.sector(wall.nextsector));
}

}  // namespace torvanel
