// What the engine shows at points of a map: the floor, the ceiling and the tag of every sector
// that holds the point, and which eyes see each other, so that a mend can be tested to keep
// what a player sees and walks on.
#pragma once

#include <string>
#include <vector>

#include "map/map.h"

namespace torvanel::testing {

// The points of an n by n grid over the map's corners where `before` and `after` hold sectors
// of other surfaces, each as "(x,y)". Points within two units of a wall of either map are
// left out, as a wall's own line belongs to the sectors on both sides.
std::vector<std::string> placeschanged(const Map& before, const Map& after, int n);

// The pairs of points of the same grid, each with its near neighbours, whose eyes (a standing
// player's above the floor of the sector holding each) see each other in one map and not in
// the other, by the engine's sight test: from the sector holding the first eye, through every
// wall the line of sight crosses, a wall without a nextsector or with cstat bit 5 stops it, as
// does a crossing at or above the ceiling or at or below the floor of either sector there.
// Sight in `before` that crossed a wall whose link is broken (its nextwall not pointing back,
// or its nextsector not its nextwall's sector) tells nothing of the map, and is left out.
struct SightChanges {
  size_t pairs = 0;                  // compared
  std::vector<std::string> changed;  // each as "(x,y)-(x,y) seen before" or "not seen before"
};
SightChanges sightchanged(const Map& before, const Map& after, int n);

// The shots and the moves of a standing player, from the eyes of the same grid in eight
// directions, compared between two maps: a shot stops at a wall without a nextsector, with
// cstat bit 6, or where its height lies at or above the next sector's ceiling or at or below
// its floor; a move at a wall without a nextsector, with cstat bit 0, or where the opening
// test of the engine's movement clip fails for the player's ceiling distance and step height,
// and where the player, a circle of his clip radius (164), first touches such a wall from its
// sector's side. Traces in `before` that crossed a wall whose link is broken, and moves that
// came within the radius of one, tell nothing of the map and are left out.
struct TraceChanges {
  size_t traced = 0;   // compared
  size_t touched = 0;  // moves that the player's radius stopped before his centre met a wall
  size_t offline = 0;  // stopped within kOffline of the line that stopped them before: the
                       // slanted side of a sector one unit wide beside a blocking pair
  std::vector<std::string> other;  // each as "(x,y) shot at D: A units, now B"
};
inline constexpr double kOffline = 1.5;
TraceChanges traceschanged(const Map& before, const Map& after, int n);

}  // namespace torvanel::testing
