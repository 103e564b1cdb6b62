// What the engine shows at points of a map: the floor, the ceiling and the tag of every sector
// that holds the point, so that a mend can be tested to keep what a player sees and walks on.
#pragma once

#include <string>
#include <vector>

#include "map/map.h"

namespace torvanel::testing {

// The points of an n by n grid over the map's corners where `before` and `after` hold sectors
// of other surfaces, each as "(x,y)". Points within two units of a wall of either map are
// left out, as a wall's own line belongs to the sectors on both sides.
std::vector<std::string> placeschanged(const Map& before, const Map& after, int n);

}  // namespace torvanel::testing
