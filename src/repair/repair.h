// Sector repair: the wall transfer between sectors (case 1) and the door and elevator fix
// (case 6).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/integers.h"
#include "base/outcome.h"
#include "game/rules.h"
#include "io/console.h"
#include "map/map.h"
#include "map/tags.h"
#include "reports/reports.h"

namespace torvanel {

// The most walls case 1 moves in one run.
inline constexpr int16_t kMaxMovedWalls = 128;

// Where the moved walls and the receiving sector's walls stood before a move. Once the move
// is checked every index lies in 0 .. numwalls, so the sums cannot wrap.
struct WallMove {
  int16_t ssnm;  // number of walls moved
  int16_t sswp;  // first moved wall
  int16_t oswp;  // receiving sector's first wall
  int16_t osnm;  // receiving sector's wall count
  // The index after the move of the wall that stood at v before it.
  int16_t remap(int16_t v) const { return oswp > sswp ? abovetest(v) : belowtest(v); }

  // The remap when the moved walls lie before the receiving sector's walls: they go to its
  // end, and the walls between move down to fill their place.
  int16_t abovetest(int16_t v) const {
    if (sswp <= v && v < sswp + ssnm) return narrow16(oswp + osnm - ssnm + v - sswp);
    if (sswp + ssnm <= v && v < oswp + osnm) return narrow16(v - ssnm);
    return v;
  }
  // The remap when the moved walls lie behind the receiving sector's walls: the walls between
  // move up to make room right behind its last wall.
  int16_t belowtest(int16_t v) const {
    if (oswp + osnm <= v && v < sswp) return narrow16(v + ssnm);
    if (sswp <= v && v < sswp + ssnm) return narrow16(oswp + osnm + v - sswp);
    return v;
  }
};

// Stops the run, with case 1's message, unless walls fw..lw can move from sector ss to os: at
// most 128 walls, both sectors' walls whole inside the table, the range inside ss's walls and
// apart from os's, made of whole loops.
void checkmove(const Map& map, int16_t os, int16_t ss, int16_t fw, int16_t lw);
// Case 1's refusal of a move of `count` walls, more than it moves at once (beginning with a
// line break, as case 1 prints it), or none.
std::optional<std::string> toomanywalls(int count);
// The refusal of the move (beginning with a line break, as case 1 prints it), or none.
std::optional<std::string> moverefusal(const Map& map, int16_t os, int16_t ss, int16_t fw,
                                       int16_t lw);

// The move itself, once checked: walls fw..lw go behind the last wall of sector os, every wall
// index is renumbered, and the walls facing the moved ones get nextsector os.
WallMove movewalls(Map& map, int16_t os, int16_t ss, int16_t fw, int16_t lw);

// What a move does to the sector table alone: where each sector's walls start, and the two
// sectors' counts. Part of movewalls; on its own, it numbers a series of moves without moving
// a wall.
void movesectors(std::vector<sectortype>& sectors, const WallMove& move, int16_t os, int16_t ss);

// Moves walls fw..lw from sector ss, which wrongly owns them, to the end of the wall list of
// sector os, after the user confirms; every wall index in the map is renumbered so that each
// link names the same wall as before, and the walls facing the moved ones get nextsector os.
Outcome case1(Map& map, Console& console, int16_t os, int16_t ss, int16_t fw, int16_t lw);

// The two shortest walls of a four-walled sector, the shortest first; among equal lengths the
// lower wall wins. These are a door's tracks. With them, the four sides as measured, for a
// caller that reports those without a square root. The caller has checked the walls and
// their point2.
struct DoorTracks {
  std::array<int16_t, 2> walls;
  std::array<SideLength, 4> sides;
};
DoorTracks doortracks(const Map& map, int16_t sector);

// Appends the sound sprite that case 6 gives a door or an elevator sector (a door's lotag 258;
// an elevator's lotag 71 and hitag 73), between the sector's first two corners, and returns
// its index. The caller has checked that the table has room and that the sector's first two
// walls lie inside the map.
int16_t addsoundsprite(Map& map, int16_t sector);
// Where addsoundsprite puts it, under the same conditions.
struct SpritePlace {
  int32_t x, y;
};
SpritePlace soundspriteplace(const Map& map, int16_t sector);

// Orients the two shortest walls of every four-walled door sector with the floor and gives
// every door and elevator sector a sound sprite, after the user confirms.
Outcome case6(Map& map, Console& console);

}  // namespace torvanel
