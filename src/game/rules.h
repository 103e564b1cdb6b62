// The game's own rules, apart from the BUILD map's format: which sector tags make a door or an
// elevator, which tile is the sound sprite and which sounds its tags name, and the sectors
// without a tag that the texture tools work on. The checks, the mends and the cases read them
// here.
#pragma once

#include <cstdint>

#include "map/map.h"

namespace torvanel {

// Sector lotags: the doors that open upward (a ceiling door raises its ceiling, a floor door
// lowers its floor), and the elevators and lifts.
inline constexpr int16_t kCeilingDoor = 20;
inline constexpr int16_t kFloorDoor = 21;
inline bool isdoor(const sectortype& s) {
  return s.lotag == kCeilingDoor || s.lotag == kFloorDoor;
}
inline bool iselevator(const sectortype& s) {
  return s.lotag >= 16 && s.lotag <= 19;
}

// A door or an elevator: a sector that moves, and is given a sound sprite.
inline bool moving(const sectortype& s) {
  return isdoor(s) || iselevator(s);
}
// A door of four walls, whose two shortest are its tracks.
inline bool fourwalleddoor(const sectortype& s) {
  return isdoor(s) && s.wallnum == 4;
}

// A sector without a tag: no door, elevator or anything else the game gives meaning. The
// texture tools gather and paste the tiles of these only.
inline bool ordinary(const sectortype& s) {
  return s.lotag == 0;
}

// A wall whose surface counts as an ordinary sector's wall: solid, or facing an ordinary
// sector. The caller has checked nextsector.
inline bool facesordinary(const Map& map, const walltype& wall) {
  return wall.nextsector == -1 || ordinary(map.sector(wall.nextsector));
}

// The sector effector, whose lotag names the effect; WAD2MAP puts the player starts on it.
inline constexpr int16_t kSectorEffectorTile = 1;

// The player start, APLAYER: its lotag says which game type starts a player there (1 for
// co-op, 0 for deathmatch; any other, none), and at most 16 starts of a type are read, the
// header's among them. The height above the floor that WAD2MAP gives the header's start.
inline constexpr int16_t kPlayerStartTile = 1405;
inline constexpr int16_t kCoopStart = 1;
inline constexpr int16_t kDeathmatchStart = 0;
inline constexpr int16_t kUnusedStart = 2;
inline constexpr int32_t kStartHeight = 8192;

// A ceiling or floor with this stat bit is drawn as a parallax sky, whatever its tile. The
// game's own sky pictures: CLOUDYOCEAN, CLOUDYSKIES, MOONSKY1, BIGORBIT1, LA, REDSKY1 and
// REDSKY2 (the panels after MOONSKY1, BIGORBIT1 and LA are parts of their skies).
inline constexpr int16_t kParallax = 1;
inline constexpr int16_t kSkyTiles[] = {78, 79, 80, 84, 89, 98, 99};
inline constexpr int16_t kDefaultSky = 78;
// The tile WAD2MAP's script puts Doom's sky on, which is no sky of the game.
inline constexpr int16_t kWad2mapSky = 114;
inline bool skytile(int16_t tile) {
  for (int16_t sky : kSkyTiles) {
    if (tile == sky) return true;
  }
  return false;
}

// The game's first mask wall (MASKWALL1), a fence for a masked wall the map gives no tile.
inline constexpr int16_t kMaskWallTile = 285;

// The tile of the sound sprite that a door or an elevator is given.
inline constexpr int16_t kSoundSpriteTile = 5;
// Its tags: the sound and, for an elevator, the sound at the end of its travel, as the game's
// sound effects number them.
inline constexpr int16_t kDoorSound = 258;
inline constexpr int16_t kElevatorSound = 71;
inline constexpr int16_t kElevatorStopSound = 73;

// A sound sprite filed under one of the map's sectors, whose sound it is.
inline bool filedsound(const Map& map, const spritetype& sprite) {
  return sprite.picnum == kSoundSpriteTile && map.hassector(sprite.sectnum);
}

}  // namespace torvanel
