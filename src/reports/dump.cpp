// Case 0: the walls of one sector with their links, the numbers that case 1 takes.
#include "map/references.h"
#include "reports/reports.h"

namespace torvanel {

Outcome dump(const Map& map, Console& console, int16_t s) {
  checksectorarg(map, s);
  checkwallrange(map, s);
  const sectortype& sector = map.sector(s);
  // The floor tile comes first on this line, although the record stores the ceiling's first.
  console.printf("\nsector %d, %d walls - floor pic %d, ceiling pic %d", s, sector.wallnum,
                 sector.floorpicnum, sector.ceilingpicnum);
  int16_t c = 2;
  for (int16_t i = sector.wallptr; i < wallend(sector); ++i) {
    const walltype& wall = map.wall(i);
    console.printf("\nwall %d, point2 %d, nextwall %d, nextsector %d", i, wall.point2,
                   wall.nextwall, wall.nextsector);
    more(console, c);
  }
  return Outcome::report;
}

}  // namespace torvanel
