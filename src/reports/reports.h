// The read-only reports: one sector's walls (case 0) and every sector's sum of side lengths
// (case 9), with the side length that the door fix and the retexturing measure walls with.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/integers.h"
#include "base/outcome.h"
#include "io/console.h"
#include "map/map.h"

namespace torvanel {

// Lists the walls of sector `s` with their point2, nextwall and nextsector.
Outcome dump(const Map& map, Console& console, int16_t s);

// Prints the sum of side lengths of every sector, eight entries on the first line and seven
// on each after.
Outcome case9(const Map& map, Console& console);

// The length of a wall up to its point2 corner, truncated, from the squared length taken in
// wrapping 32-bit arithmetic. A squared length that wraps negative has no square root: the
// side counts 0, and `nodomain` says so.
struct SideLength {
  int32_t length;
  bool nodomain;
};
// The caller has checked point2. Inline, as the retexturing measures walls by the thousand.
inline SideLength sidelength(const Map& map, int16_t k) {
  const walltype& wall = map.wall(k);
  const walltype& next = map.wall(wall.point2);
  int32_t dx = sub32(wall.x, next.x);
  int32_t dy = sub32(wall.y, next.y);
  // The squared length wraps in 32 bits, as the editor computed it: a wall 65536 long
  // measures 0, and one whose square wraps negative has no root at all.
  int32_t q = add32(mul32(dx, dx), mul32(dy, dy));
  if (q < 0) return {0, true};
  return {static_cast<int32_t>(std::sqrt(static_cast<double>(q))), false};
}

// Prints the square root's domain error, "sqrt: DOMAIN error", on the error stream for a side
// that had no root, as the tool always has where it measures walls; returns the length.
inline int32_t reportside(const SideLength& side, Console& console) {
  if (side.nodomain) console.printerror("sqrt: DOMAIN error\n");
  return side.length;
}

// The side lengths of a sector's walls, wallptr up to the 16-bit end, added in 32 bits.
int32_t sumofsides(const Map& map, const sectortype& sector, Console& console);

}  // namespace torvanel
