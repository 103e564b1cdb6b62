// Case 9: every sector's sum of side lengths, from which the user picks case 8's threshold.
#include "map/references.h"
#include "reports/reports.h"

namespace torvanel {

Outcome case9(const Map& map, Console& console) {
  for (int16_t i = 0; i < map.numsectors(); ++i) checksectorwalls(map, i, {.point2 = true});
  console.print("\nsector,sum_of_side_lengths\n");
  for (int16_t i = 0; i < map.numsectors(); ++i) {
    int32_t l = sumofsides(map, map.sector(i), console);
    console.printf("%d,%ld", i, static_cast<long>(l));
    // A break after each positive multiple of 7: eight entries on the first line, seven on
    // every later one, and a separator after the last entry too.
    console.print(i != 0 && i % 7 == 0 ? "\n" : " ");
  }
  return Outcome::report;
}

}  // namespace torvanel
