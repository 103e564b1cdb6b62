// Case 0: the walls of one sector with their links, the numbers that case 1 takes.
#include "map/references.h"
#include "reports/reports.h"

namespace torvanel {

Outcome dump(const Map& map, Console& console, int16_t s) {
  if (s < 0 || s >= map.numsectors()) {
    stop(format("\nno sector %d, the map has %d sectors", s, map.numsectors()));
  }
  checkwallrange(map, s);
  const sectortype& sector = map.sectors[static_cast<size_t>(s)];
  // The floor tile comes first on this line, although the record stores the ceiling's first.
  console.printf("\nsector %d, %d walls - floor pic %d, ceiling pic %d", s, sector.wallnum,
                 sector.floorpicnum, sector.ceilingpicnum);
  int16_t c = 2;
  for (int16_t i = sector.wallptr; i < wallend(sector); ++i) {
    const walltype& wall = map.walls[static_cast<size_t>(i)];
    console.printf("\nwall %d, point2 %d, nextwall %d, nextsector %d", i, wall.point2,
                   wall.nextwall, wall.nextsector);
    more(console, c);
  }
  return Outcome::report;
}

}  // namespace torvanel
