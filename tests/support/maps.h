// Small maps for the operation tests, built from corners.
#pragma once

#include <cmath>

#include "mapbuilder.h"

namespace torvanel::testing {

using torvanel::hole;
using torvanel::square;

// The sprite given the fields WAD2MAP gives the sprites it makes from Doom's things, on a
// floor at `floorz`; its place, sector, picnum and angle stay.
inline void asconverted(spritetype& sprite, int32_t floorz) {
  spritetype made;
  made.x = sprite.x, made.y = sprite.y, made.z = floorz;
  made.picnum = sprite.picnum, made.sectnum = sprite.sectnum, made.ang = sprite.ang;
  made.clipdist = 32;
  made.xrepeat = made.yrepeat = 64;
  made.extra = -1;
  sprite = made;
}

// A closed loop of n walls on a circle of radius 4096 around (x, y).
inline Loop polygon(int n, int32_t x = 0, int32_t y = 0) {
  Loop loop;
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    loop.push_back({x + static_cast<int32_t>(4096 * std::cos(a)),
                    y + static_cast<int32_t>(4096 * std::sin(a))});
  }
  return loop;
}

// A map whose walls are given one by one as (x, y) and the length vector (dx, dy) to their
// point2 corner: each wall's point2 is a wall of its own behind the sector's walls, so that
// any set of side lengths can be built. Sector 0 owns the measured walls.
inline Map measured(const std::vector<std::pair<Corner, Corner>>& walls,
                    const sectortype& traits = {}) {
  Map map;
  sectortype s = traits;
  s.wallptr = 0;
  s.wallnum = static_cast<int16_t>(walls.size());
  map.sectors.push_back(s);
  auto n = static_cast<int16_t>(walls.size());
  for (int16_t i = 0; i < n; ++i) {
    walltype w;
    w.x = walls[static_cast<size_t>(i)].first.x;
    w.y = walls[static_cast<size_t>(i)].first.y;
    w.point2 = static_cast<int16_t>(n + i);
    map.walls.push_back(w);
  }
  for (int16_t i = 0; i < n; ++i) {
    walltype w;
    w.x = walls[static_cast<size_t>(i)].first.x + walls[static_cast<size_t>(i)].second.x;
    w.y = walls[static_cast<size_t>(i)].first.y + walls[static_cast<size_t>(i)].second.y;
    w.point2 = static_cast<int16_t>(n + i);
    map.walls.push_back(w);
  }
  return map;
}

}  // namespace torvanel::testing
