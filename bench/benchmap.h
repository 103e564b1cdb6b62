// The largest map the format allows, built deterministically from a seed, for the benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/map.h"

namespace torvanel {

// 1024 sectors and 8192 walls in 256 groups of four: a large room with a 16-wall outline, a
// room with an inner loop around a pillar (the pillar is the group's fourth sector), and a
// door or an elevator; 3840 sprites, leaving room for the 256 sound sprites of case 6; tile 0
// on about half of the ordinary surfaces.
Map largestmap(uint16_t seed);

// One sector with `holes` small holes (2,728 fill the wall table) that lie in another sector:
// every hole is a wall loop given to the wrong sector, for the checker's search.
Map manyholesmap(int32_t holes = 2728);
// One sector two units high and two billion long, whose picture must not search a billion
// cells for the place of its label.
Map slivermap();

// Shapes on which a check that is not linear shows: one sector of 8,184 walls holding 4,096
// sprites; 4,096 walls each named twice as nextwall; 256 rooms, each a 4-wall outline with 7
// holes of 4 walls, holding 3 sprites.
Map bigsectormap();
Map twiceclaimedmap();
Map holedroomsmap();

// Shapes whose mends must grow no faster than the map, each sized by its count: one sector
// whose outline sends `pairs` spikes into it, each a zero-width pair of walls drawn out and
// back (2,728 fill the wall table), open or with the walls' `cstat` (blocking: each then gets
// a sector, so 1,023 fill the sector table); one sector drawn as `pieces` separate squares (1,024
// fill the sector table once split); `sectors` long thin triangles fanned round one corner, each
// linked to its neighbours.
Map spikesmap(int32_t pairs, int16_t cstat = 0);
Map piecesmap(int32_t pieces);
Map fanmap(int32_t sectors);

// The shapes above whose check and mends must grow no faster than the map: a name, the
// builder by the shape's count, and the largest count the tables hold.
struct GrowthShape {
  const char* name;
  Map (*build)(int32_t count);
  int32_t size;
};
std::vector<GrowthShape> growthshapes();

// The command lines (after the map's path) that the benchmarks run for cases 0 to 9 on `map`
// (case 1 only where some sector has an inner loop to move).
std::vector<std::vector<std::string>> benchcases(const Map& map);

}  // namespace torvanel
