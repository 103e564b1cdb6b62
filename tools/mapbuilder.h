// A small builder of maps from corners, for the example maps and the tests: sectors are made
// of loops of corners, walls get their point2 from the loop, and every wall whose reverse edge
// belongs to another loop is linked to it as a two-sided wall.
#pragma once

#include <cstdint>
#include <vector>

#include "map/map.h"

namespace torvanel {

struct Corner {
  int32_t x;
  int32_t y;
};

// A loop of corners; its walls run from each corner to the next, the last back to the first.
// With y pointing down, as on the editor's screen, an outline runs clockwise and a hole
// counter-clockwise.
using Loop = std::vector<Corner>;

// A square outline from its top left corner.
inline Loop square(int32_t x, int32_t y, int32_t size) {
  return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

// The hole that a square leaves in the sector around it: the same corners, counter-clockwise,
// from the same first corner, so that wall i of the hole faces the square's wall 3 - i.
inline Loop hole(int32_t x, int32_t y, int32_t size) {
  return {{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}};
}

class MapBuilder {
 public:
  // Reserves the next sector index; its walls come later, with `walls`, so that the wall
  // table can hold sectors in any order.
  int16_t newsector(const sectortype& traits = {});
  // Appends the walls of sector `s`, loop after loop, at the end of the wall table.
  void walls(int16_t s, const std::vector<Loop>& loops, const walltype& traits = {});
  // newsector and walls in one.
  int16_t sector(const std::vector<Loop>& loops, const sectortype& traits = {},
                 const walltype& walltraits = {});
  spritetype& sprite(int32_t x, int32_t y, int16_t sectnum, int16_t picnum);

  sectortype& sectorrecord(int16_t s) { return map_.sectors[static_cast<size_t>(s)]; }
  walltype& wallrecord(int16_t w) { return map_.walls[static_cast<size_t>(w)]; }
  Map& header() { return map_; }

  // Links the two-sided walls and returns the map.
  Map build() const;

 private:
  Map map_;
  std::vector<int16_t> wallsector_;  // the owner of each wall
};

}  // namespace torvanel
