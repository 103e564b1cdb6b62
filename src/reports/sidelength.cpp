// The side length of a wall and the sum of side lengths of a sector.
#include <cmath>

#include "base/integers.h"
#include "map/references.h"
#include "reports/reports.h"

namespace torvanel {

SideLength sidelength(const Map& map, int16_t k) {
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

int32_t reportside(const SideLength& side, Console& console) {
  if (side.nodomain) console.printerror("sqrt: DOMAIN error\n");
  return side.length;
}

int32_t sumofsides(const Map& map, const sectortype& sector, Console& console) {
  int32_t sum = 0;
  for (int16_t k = sector.wallptr; k < wallend(sector); ++k) {
    sum = add32(sum, reportside(sidelength(map, k), console));
  }
  return sum;
}

}  // namespace torvanel
