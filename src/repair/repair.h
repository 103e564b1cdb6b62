// Sector repair: the wall transfer between sectors (case 1) and the door and elevator fix
// (case 6).
#pragma once

#include <array>
#include <cstdint>

#include "driver/console.h"
#include "driver/outcome.h"
#include "map/map.h"

namespace torvanel {

// The most walls case 1 moves in one run.
inline constexpr int16_t kMaxMovedWalls = 128;

// Wall cstat bit: the wall's texture moves with the floor, as a door track's must.
inline constexpr int16_t kFloorOriented = 4;
// The tile of the sound sprite that case 6 gives a door or an elevator.
inline constexpr int16_t kSoundSpriteTile = 5;

inline bool isdoor(const sectortype& s) {
  return s.lotag == 20 || s.lotag == 21;
}
inline bool iselevator(const sectortype& s) {
  return s.lotag >= 16 && s.lotag <= 19;
}

// Moves walls fw..lw from sector ss, which wrongly owns them, to the end of the wall list of
// sector os, after the user confirms; every wall index in the map is renumbered so that each
// link names the same wall as before, and the walls facing the moved ones get nextsector os.
Outcome case1(Map& map, Console& console, int16_t os, int16_t ss, int16_t fw, int16_t lw);

// The two shortest walls of a four-walled sector, the shortest first; among equal lengths the
// lower wall wins. These are a door's tracks. The caller has checked the walls and their point2.
std::array<int16_t, 2> doortracks(const Map& map, int16_t sector, Console& console);

// Orients the two shortest walls of every four-walled door sector with the floor and gives
// every door and elevator sector a sound sprite, after the user confirms.
Outcome case6(Map& map, Console& console);

}  // namespace torvanel
