// The tile-0 surfaces that case 8 retextures: floors, ceilings and walls of ordinary sectors,
// walls facing tagged sectors excepted. With --seed N, --fix runs case 8's retexturing from
// the tile list that --tiles names, or else from the tiles the map itself uses.
#include <sys/stat.h>

#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/kinds/kinds.h"
#include "check/walls.h"
#include "game/rules.h"
#include "io/console.h"
#include "io/fileio.h"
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
    for (int k : SectorWalls(sector)) {
      const walltype& wall = map.wall(k);
      if (wall.nextsector != -1 && !map.hassector(wall.nextsector)) continue;
      walls += retexturedwall(map, wall);
    }
  }
  if (walls + floors + ceilings == 0) return group;
  group.findings.push_back(
      {format("%d walls, %d floors and %d ceilings of ordinary sectors are on tile 0", walls,
              floors, ceilings),
       {}});
  // Case 8 and --tiles need the tile list in the working directory; without one, case 7
  // gathers the map's own tiles into it, and --fix draws from them by itself.
  struct stat found;
  if (::stat(kTileListName, &found) == 0) {
    group.tiles = kTileListName;
    group.commands.push_back("8 1");
    group.notes.push_back(
        format("case 8 draws its tiles from %s in the working directory, which torvanel case 7 "
               "builds from finished maps",
               kTileListName));
  } else {
    group.commands = {"7", "8 1"};
    group.notes.push_back(
        format("--fix --seed draws from the tiles the map itself uses; case 8 draws from %s in "
               "the working directory, which case 7 gathers first, from this map or finished ones",
               kTileListName));
  }
  return group;
}

namespace {

// The map's own tiles; a kind without any stays on tile 0, drawn as 0, and is told.
TileList owntiles(Fixing& fixing) {
  TileList tiles = maptiles(fixing.map());
  for (auto [set, what] : {std::pair{&tiles.wtiles, "walls"}, std::pair{&tiles.ftiles, "floors"},
                           std::pair{&tiles.ctiles, "ceilings"}}) {
    if (!set->members().empty()) continue;
    set->add(0);
    std::string why = format("no tile other than 0 on the map's %s to draw from", what);
    fixing.leave(Kind::tilezero, {}, why,
                 [why](const auto&) { return why + ": they stay on tile 0"; });
  }
  return tiles;
}

}  // namespace

bool mendtilezero(Fixing& fixing) {
  const FixOptions& options = fixing.options();
  if (options.seed == 0) return false;
  Map& map = fixing.map();
  Map before = map;
  SilentConsole quiet;
  TileList tiles = options.tiles ? readtiles(*options.tiles, quiet, systemio()) : owntiles(fixing);
  retexture(map, quiet, tiles, options.seed, options.threshold, 0);
  int walls = 0, floors = 0, ceilings = 0;
  for (size_t w = 0; w < map.walls.size(); ++w)
    walls += map.walls[w].picnum != before.walls[w].picnum;
  for (size_t s = 0; s < map.sectors.size(); ++s) {
    floors += map.sectors[s].floorpicnum != before.sectors[s].floorpicnum;
    ceilings += map.sectors[s].ceilingpicnum != before.sectors[s].ceilingpicnum;
  }
  if (walls + floors + ceilings == 0) return false;
  std::string from = options.tiles ? *options.tiles : std::string("the map's own tiles");
  int16_t seed = options.seed;
  fixing.mend(Kind::tilezero, {}, [=](const auto&) {
    return format("%d walls, %d floors and %d ceilings retextured from %s with seed %d", walls,
                  floors, ceilings, from.c_str(), seed);
  });
  return false;
}

}  // namespace torvanel::check
