// The tile-0 surfaces that case 8 retextures: floors, ceilings and walls of ordinary sectors,
// walls facing tagged sectors excepted. With --seed N, --fix runs case 8's retexturing from
// the tile list that --tiles names, or else from the tiles the map itself uses.
#include <sys/stat.h>

#include <map>

#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/kinds/kinds.h"
#include "check/walls.h"
#include "game/rules.h"
#include "io/console.h"
#include "io/fileio.h"
#include "map/tags.h"
#include "textures/textures.h"

namespace torvanel::check {

namespace {

// A wall that shows a fence or grate: masked, drawn from its overpicnum.
bool masked(const walltype& wall) {
  return (wall.cstat & kMaskedWall) != 0;
}

int maskedzero(const Map& map) {
  int n = 0;
  for (const walltype& wall : map.walls) n += masked(wall) && wall.overpicnum == 0;
  return n;
}

// The tile-0 faces of the door and lift sectors (case 8 skips them): their floors, ceilings
// and walls, and the walls that face them, by sector.
struct MovingFaces {
  std::vector<std::pair<int16_t, std::vector<int>>> bysector;
  int walls = 0, floors = 0, ceilings = 0;
  int count() const { return walls + floors + ceilings; }
};

MovingFaces movingfaces(MapFacts& facts) {
  const Map& map = facts.map();
  MovingFaces faces;
  std::vector<int16_t> doorof(map.walls.size(), -1);  // the door or lift a wall is a face of
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    const sectortype& sector = map.sector(s);
    if (!moving(sector) || !facts.index().readable(s)) continue;
    faces.floors += sector.floorpicnum == 0;
    faces.ceilings += sector.ceilingpicnum == 0;
    for (int w : SectorWalls(sector)) {
      doorof[static_cast<size_t>(w)] = s;
      int16_t back = map.wall(w).nextwall;
      if (map.haswall(back) && doorof[static_cast<size_t>(back)] == -1)
        doorof[static_cast<size_t>(back)] = s;
    }
  }
  std::map<int16_t, std::vector<int>> walls;
  for (int w = 0; w < map.numwalls(); ++w) {
    int16_t s = doorof[static_cast<size_t>(w)];
    if (s == -1 || map.wall(w).picnum != 0) continue;
    walls[s].push_back(w);
    ++faces.walls;
  }
  faces.bysector.assign(walls.begin(), walls.end());
  return faces;
}

}  // namespace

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
  MovingFaces moving = movingfaces(facts);
  int masked = maskedzero(map);
  if (walls + floors + ceilings + moving.count() + masked == 0) return group;
  if (walls + floors + ceilings > 0) {
    group.findings.push_back(
        {format("%d walls, %d floors and %d ceilings of ordinary sectors are on tile 0", walls,
                floors, ceilings),
         {}});
  }
  if (moving.count() > 0) {
    group.findings.push_back(
        {format("%d walls, %d floors and %d ceilings of door and lift sectors, or facing them, "
                "are on tile 0",
                moving.walls, moving.floors, moving.ceilings),
         {}});
  }
  if (masked > 0) group.findings.push_back({format("%d masked walls show tile 0", masked), {}});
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

// Each door and lift gets one tile of the map's own wall tiles (or the list's) for all of its
// tile-0 faces, drawn with the seed, so that a door looks one piece.
void retexturemoving(Fixing& fixing, const TileList& tiles, int16_t seed) {
  MovingFaces faces = movingfaces(fixing.facts());
  Map& map = fixing.map();
  std::vector<int16_t> members = tiles.wtiles.members();
  if (members.empty()) return;
  Generator generator;
  generator.srand(static_cast<uint16_t>(seed));
  std::vector<int16_t> chosen(map.sectors.size(), -1);  // by door or lift, once drawn
  auto tileof = [&](int16_t s) {
    int16_t& tile = chosen[static_cast<size_t>(s)];
    if (tile < 0) {
      auto rank = static_cast<int16_t>(generator.rand() % static_cast<int>(members.size()) + 1);
      tile = pic(rank, members);
    }
    return tile;
  };
  for (const auto& [s, walls] : faces.bysector) {
    for (int w : walls) map.walls[static_cast<size_t>(w)].picnum = tileof(s);
  }
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    sectortype& sector = map.sectors[static_cast<size_t>(s)];
    if (!moving(sector) || !fixing.facts().index().readable(s)) continue;
    if (sector.floorpicnum == 0) sector.floorpicnum = tileof(s);
    if (sector.ceilingpicnum == 0) sector.ceilingpicnum = tileof(s);
  }
}

// Masked walls on overpicnum 0 get the masked tile the map uses most, else the game's first
// mask wall.
void givemasked(Fixing& fixing) {
  Map& map = fixing.map();
  std::map<int16_t, int> used;
  for (const walltype& wall : map.walls) {
    if (masked(wall) && wall.overpicnum != 0) ++used[wall.overpicnum];
  }
  int16_t tile = kMaskWallTile;
  int most = 0;
  for (const auto& [t, n] : used) {
    if (n > most) tile = t, most = n;
  }
  int n = 0;
  for (walltype& wall : map.walls) {
    if (!masked(wall) || wall.overpicnum != 0) continue;
    wall.overpicnum = tile;
    ++n;
  }
  if (n == 0) return;
  fixing.mend(Kind::tilezero, {}, [n, tile](const auto&) {
    return format("%d masked walls given the masked tile %d", n, tile);
  });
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
  retexturemoving(fixing, tiles, options.seed);
  givemasked(fixing);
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
