// The tile-0 surfaces that case 8 retextures: floors, ceilings and walls of ordinary sectors,
// walls facing tagged sectors excepted. With --tiles FILE --seed N, --fix runs case 8's
// retexturing.
#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/kinds/kinds.h"
#include "io/console.h"
#include "io/fileio.h"
#include "map/tags.h"
#include "textures/textures.h"

namespace torvanel::check {

Group tilezero(MapFacts& facts) {
  const Map& map = facts.map();
  Group group{Kind::tilezero, {}, {}, {}};
  int walls = 0, floors = 0, ceilings = 0;
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    const sectortype& sector = map.sector(s);
    if (!ordinary(sector) || !facts.index().readable(s)) continue;
    floors += sector.floorpicnum == 0;
    ceilings += sector.ceilingpicnum == 0;
    for (int16_t k = sector.wallptr; k < sector.wallptr + sector.wallnum; ++k) {
      const walltype& wall = map.wall(k);
      if (wall.picnum != 0) continue;
      if (wall.nextsector != -1 && !map.hassector(wall.nextsector)) continue;
      walls += facesordinary(map, wall);
    }
  }
  if (walls + floors + ceilings == 0) return group;
  group.findings.push_back(
      {format("%d walls, %d floors and %d ceilings of ordinary sectors are on tile 0", walls,
              floors, ceilings),
       {}});
  group.commands.push_back("8 1");
  group.notes.push_back(
      "case 8 draws its tiles from TORVANEL.WFT in the working directory, which torvanel case 7 "
      "builds from finished maps");
  return group;
}

bool mendtilezero(Fixing& fixing) {
  const FixOptions& options = fixing.options();
  if (!options.tiles) return false;
  Map& map = fixing.map();
  Map before = map;
  SilentConsole quiet;
  case8(map, quiet, *options.tiles, systemio(), options.seed, options.threshold, 0);
  int walls = 0, floors = 0, ceilings = 0;
  for (size_t w = 0; w < map.walls.size(); ++w)
    walls += map.walls[w].picnum != before.walls[w].picnum;
  for (size_t s = 0; s < map.sectors.size(); ++s) {
    floors += map.sectors[s].floorpicnum != before.sectors[s].floorpicnum;
    ceilings += map.sectors[s].ceilingpicnum != before.sectors[s].ceilingpicnum;
  }
  if (walls + floors + ceilings == 0) return false;
  std::string list = *options.tiles;
  int16_t seed = options.seed;
  fixing.mend(Kind::tilezero, {}, [=](const auto&) {
    return format("%d walls, %d floors and %d ceilings retextured from %s with seed %d", walls,
                  floors, ceilings, list.c_str(), seed);
  });
  return false;
}

}  // namespace torvanel::check
