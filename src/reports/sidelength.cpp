// The sum of side lengths of a sector.
#include "base/integers.h"
#include "map/references.h"
#include "reports/reports.h"

namespace torvanel {

int32_t sumofsides(const Map& map, const sectortype& sector, Console& console) {
  int32_t sum = 0;
  for (int16_t k = sector.wallptr; k < wallend(sector); ++k) {
    sum = add32(sum, reportside(sidelength(map, k), console));
  }
  return sum;
}

}  // namespace torvanel
