// The tile-0 surfaces that case 8 retextures: floors, ceilings and walls of ordinary sectors,
// walls facing tagged sectors excepted.
#include "base/outcome.h"
#include "check/check.h"
#include "check/geometry.h"
#include "map/tags.h"

namespace torvanel::check {

// Walks each sector's wall range once while adding up three counts, then turns a non-zero total
// into one finding with its command and a note. Sectors that fail either test at the top are
// skipped whole, and when all counts are zero the group goes back without findings.
Group tilezero(const Map& map) {
  Group group{Kind::tilezero, {}, {}, {}};
  int walls = 0, floors = 0, ceilings = 0;
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    const sectortype& sector = map.sector(s);
    if (!ordinary(sector) || !readable(map, s)) continue;
    floors += sector.floorpicnum == 0;
    ceilings += sector.ceilingpicnum == 0;
    for (int16_t k = sector.wallptr; k < sector.wallptr + sector.wallnum; ++k) {
      const walltype& wall = map.wall(k);
      if (wall.picnum != 0) continue;
      // Lets through -1 and numbers inside the sector table, so facesordinary gets no other
      // nextsector.
      if (wall.nextsector >= map.numsectors() || wall.nextsector < -1) continue;
      walls += facesordinary(map, wall);
    }
  }
  if (walls + floors + ceilings == 0) return group;
  group.findings.push_back(
      {format("%d walls, %d floors and %d ceilings of ordinary sectors are on tile 0", walls,
              floors, ceilings),
       {}});
  // One command covers all three counts, however many surfaces were found.
  group.commands.push_back("8 1");
  group.notes.push_back(
      "case 8 draws its tiles from TORVANEL.WFT in the working directory, which torvanel case 7 "
      "builds from finished maps");
  return group;
}

}  // namespace torvanel::check
