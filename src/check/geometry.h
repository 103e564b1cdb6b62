// The plane geometry of sectors that the checker needs: wall loops and their winding, and
// which sector a point lies in. Coordinates are screen coordinates, y pointing down, where an
// outline runs clockwise and a hole counter-clockwise, and every wall has its sector's area on
// its right.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "map/map.h"

namespace torvanel::check {

struct Point {
  double x;
  double y;
};

struct Loop {
  int16_t first;  // the loop's walls, first .. last
  int16_t last;
  int64_t area2;  // twice the signed area: positive for an outline, negative for a hole
};

// True when the sector's walls lie inside the wall table and each one's point2 does too, so
// that its geometry can be read.
bool readable(const Map& map, int16_t sector);

// The wall loops of a readable sector, in wall order: each loop runs from its first wall to
// the wall whose point2 names that first wall. Walls after the last closed loop are left out.
std::vector<Loop> loopsof(const Map& map, int16_t sector);

// The corners of wall w and of its point2 wall.
Point startof(const Map& map, int16_t w);
Point endof(const Map& map, int16_t w);

// A point a little to the right of the middle of wall w: inside the area of the sector that
// the wall bounds, when the wall is wound the way its loop should be.
Point rightof(const Map& map, int16_t w);

// Even-odd test over all walls of a readable sector, by the editor's rule for points on a
// wall: inside its outlines and outside its holes.
bool inside(const Map& map, int16_t sector, Point p);
// Inside the given loop alone.
bool insideloop(const Map& map, const Loop& loop, Point p);

// The first readable sector other than `except` whose area holds p.
std::optional<int16_t> sectorat(const Map& map, Point p, int16_t except = -1);

}  // namespace torvanel::check
