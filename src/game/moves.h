// Where a door or a lift goes on its first use, by the game's sector code: the height of the
// neighbour (a sector through one of its own walls) that the moving floor or ceiling makes
// for, compared strictly; z grows downwards.
#pragma once

#include <cstdint>
#include <optional>

#include "map/map.h"

namespace torvanel {

// The z its first use moves a floor or ceiling of door or lift sector `s` to; none when it
// does not move. A door that starts open closes on its first use (its own floor or ceiling).
// The sector's walls must lie in the table.
std::optional<int32_t> firstmove(const Map& map, int16_t s);

// For a closed floor door (lotag 21) that never opens: the z the ceiling of a ceiling door
// (lotag 20) would open to, as Doom's doors open; none when no neighbour ceiling lies above.
std::optional<int32_t> asceilingdoor(const Map& map, int16_t s);

}  // namespace torvanel
