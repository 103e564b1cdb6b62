// The map builder: sectors from loops of corners, and the links of their two-sided walls.
#include "mapbuilder.h"

#include <map>
#include <utility>

namespace torvanel {

// Collects sectors and walls in a working map, then links facing walls in build. A sector gets its
// index from newsector and its walls from one later call to walls, or both at once from sector.
// The owner list wallsector_ grows in step with the wall table, so build can turn a facing wall's
// index into its sector.
int16_t MapBuilder::newsector(const sectortype& traits) {
  map_.sectors.push_back(traits);
  map_.sectors.back().wallptr = map_.numwalls();
  map_.sectors.back().wallnum = 0;
  return static_cast<int16_t>(map_.numsectors() - 1);
}

void MapBuilder::walls(int16_t s, const std::vector<Loop>& loops, const walltype& traits) {
  sectortype& sector = map_.sectors[static_cast<size_t>(s)];
  // Set again because other sectors may have added walls since newsector. A second call for the
  // same sector would move the start past its earlier walls.
  sector.wallptr = map_.numwalls();
  for (const Loop& loop : loops) {
    auto first = static_cast<int16_t>(map_.numwalls());
    for (size_t i = 0; i < loop.size(); ++i) {
      walltype wall = traits;
      wall.x = loop[i].x;
      wall.y = loop[i].y;
      // A loop of four starting at wall 8 gets 9, 10, 11 and then 8.
      wall.point2 =
          static_cast<int16_t>(i + 1 < loop.size() ? first + static_cast<int>(i) + 1 : first);
      wall.nextwall = -1;
      wall.nextsector = -1;
      map_.walls.push_back(wall);
      wallsector_.push_back(s);
    }
  }
  sector.wallnum = static_cast<int16_t>(map_.numwalls() - sector.wallptr);
}

int16_t MapBuilder::sector(const std::vector<Loop>& loops, const sectortype& traits,
                           const walltype& walltraits) {
  int16_t s = newsector(traits);
  walls(s, loops, walltraits);
  return s;
}

spritetype& MapBuilder::sprite(int32_t x, int32_t y, int16_t sectnum, int16_t picnum) {
  spritetype& sprite = addsprite(map_);
  sprite.x = x;
  sprite.y = y;
  sprite.sectnum = sectnum;
  sprite.picnum = picnum;
  sprite.xrepeat = 64;
  sprite.yrepeat = 64;
  return sprite;
}

Map MapBuilder::build() const {
  // Linking works on a copy, so the builder can take more walls and build again.
  Map map = map_;
  std::map<std::pair<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>>, int16_t> edges;
  for (int16_t w = 0; w < map.numwalls(); ++w) {
    const walltype& wall = map.walls[static_cast<size_t>(w)];
    const walltype& next = map.walls[static_cast<size_t>(wall.point2)];
    // The key is directed, start then end; if two walls share it, the later one wins.
    edges[{{wall.x, wall.y}, {next.x, next.y}}] = w;
  }
  // Linking waits for the full edge table because a wall may face one with a higher index, as wall
  // 12 faces wall 33 in helpcase1map.
  for (int16_t w = 0; w < map.numwalls(); ++w) {
    walltype& wall = map.walls[static_cast<size_t>(w)];
    const walltype& next = map.walls[static_cast<size_t>(wall.point2)];
    auto reverse = edges.find({{next.x, next.y}, {wall.x, wall.y}});
    if (reverse == edges.end()) continue;
    wall.nextwall = reverse->second;
    wall.nextsector = wallsector_[static_cast<size_t>(reverse->second)];
  }
  return map;
}

}  // namespace torvanel
