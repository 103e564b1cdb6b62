// The first moves of doors and lifts.
#include "game/moves.h"

#include <algorithm>

#include "game/rules.h"
#include "map/references.h"

namespace torvanel {
namespace {

// Works out the height a door's or lift's floor or ceiling moves to, from its lotag and the
// heights of the sectors beyond its walls. Both public functions rest on one search over those
// neighbours and leave the map unchanged.
enum class Surface { floor, ceiling };
enum class Toward { below, above };  // below: a larger z

// The nearest neighbour height beyond `from` toward one side: below, the smallest z greater
// than it; above, the largest z less than it.
std::optional<int32_t> nearest(const Map& map, int16_t s, Surface surface, int32_t from,
                               Toward toward) {
  std::optional<int32_t> found;
  for (int w : SectorWalls(map.sector(s))) {
    int16_t next = map.wall(w).nextsector;
    if (!map.hassector(next)) continue;
    const sectortype& other = map.sector(next);
    int32_t z = surface == Surface::floor ? other.floorz : other.ceilingz;
    bool beyond = toward == Toward::below ? z > from : z < from;
    if (!beyond) continue;
    // The closest height wins: with `from` 0 and neighbours at 4096 and 8192, below gives 4096.
    found = !found ? z : toward == Toward::below ? std::min(*found, z) : std::max(*found, z);
  }
  return found;
}

}  // namespace

std::optional<int32_t> firstmove(const Map& map, int16_t s) {
  const sectortype& sector = map.sector(s);
  bool closed = sector.floorz <= sector.ceilingz;
  switch (sector.lotag) {
    case kCeilingDoor:
      if (!closed) return sector.floorz;
      return nearest(map, s, Surface::ceiling, sector.ceilingz, Toward::above);
    case kFloorDoor:
      // An open floor door closes by bringing its floor to the ceiling; once the two are equal,
      // the search can start from either.
      if (sector.floorz != sector.ceilingz) return sector.ceilingz;
      return nearest(map, s, Surface::floor, sector.ceilingz, Toward::below);
    case 16:
    case 17:
      // A neighbour floor at the same height is no destination, so the upward search runs only
      // when none lies strictly below.
      if (auto down = nearest(map, s, Surface::floor, sector.floorz, Toward::below)) return down;
      return nearest(map, s, Surface::floor, sector.floorz, Toward::above);
    case 18:
    case 19:
      if (auto up = nearest(map, s, Surface::floor, sector.floorz, Toward::above)) return up;
      return nearest(map, s, Surface::floor, sector.floorz, Toward::below);
    default:
      return std::nullopt;
  }
}

// Neither the lotag nor whether the door is closed is looked at here.
std::optional<int32_t> asceilingdoor(const Map& map, int16_t s) {
  const sectortype& sector = map.sector(s);
  return nearest(map, s, Surface::ceiling, sector.ceilingz, Toward::above);
}

}  // namespace torvanel
