// Sector geometry for the checker.
#include "check/geometry.h"

#include <algorithm>
#include <cmath>

#include "map/references.h"

namespace torvanel::check {
namespace {

const walltype& wall(const Map& map, int16_t w) {
  return map.walls[static_cast<size_t>(w)];
}

// Whether the wall from a to b crosses the ray from p towards -x, by the editor's own rule:
// a corner counts on the side of greater y, so a point on a wall belongs to one side exactly
// as the editor files things.
bool crosses(Point a, Point b, Point p) {
  long double y1 = a.y - p.y, y2 = b.y - p.y;
  if ((y1 < 0) == (y2 < 0)) return false;
  long double x1 = a.x - p.x, x2 = b.x - p.x;
  if ((x1 < 0) == (x2 < 0)) return x1 < 0;
  long double cross = x1 * y2 - x2 * y1;
  return (cross < 0) != (y2 < 0);
}

}  // namespace

bool readable(const Map& map, int16_t sector) {
  const sectortype& s = map.sectors[static_cast<size_t>(sector)];
  if (s.wallnum <= 0) return true;
  if (s.wallptr < 0 || wallend(s) > map.numwalls() || wallend(s) < s.wallptr) return false;
  for (int16_t k = s.wallptr; k < wallend(s); ++k) {
    int16_t p2 = wall(map, k).point2;
    if (p2 < 0 || p2 >= map.numwalls()) return false;
  }
  return true;
}

Point startof(const Map& map, int16_t w) {
  return {double(wall(map, w).x), double(wall(map, w).y)};
}
Point endof(const Map& map, int16_t w) {
  return startof(map, wall(map, w).point2);
}

std::vector<Loop> loopsof(const Map& map, int16_t sector) {
  const sectortype& s = map.sectors[static_cast<size_t>(sector)];
  std::vector<Loop> loops;
  int16_t first = s.wallptr;
  int64_t area2 = 0;
  for (int16_t k = s.wallptr; k < wallend(s); ++k) {
    const walltype& w = wall(map, k);
    const walltype& next = wall(map, w.point2);
    area2 += int64_t{w.x} * next.y - int64_t{next.x} * w.y;
    if (w.point2 == first) {
      loops.push_back({first, k, area2});
      first = static_cast<int16_t>(k + 1);
      area2 = 0;
    }
  }
  return loops;
}

Point rightof(const Map& map, int16_t w) {
  Point a = startof(map, w), b = endof(map, w);
  double dx = b.x - a.x, dy = b.y - a.y;
  double length = std::hypot(dx, dy);
  if (length == 0) return a;
  double step = std::min(0.5, length / 4);  // well inside rooms, yet off the wall
  return {(a.x + b.x) / 2 - dy / length * step, (a.y + b.y) / 2 + dx / length * step};
}

bool insideloop(const Map& map, const Loop& loop, Point p) {
  bool in = false;
  for (int16_t k = loop.first; k <= loop.last; ++k)
    in ^= crosses(startof(map, k), endof(map, k), p);
  return in;
}

bool inside(const Map& map, int16_t sector, Point p) {
  const sectortype& s = map.sectors[static_cast<size_t>(sector)];
  bool in = false;
  for (int16_t k = s.wallptr; k < wallend(s); ++k) in ^= crosses(startof(map, k), endof(map, k), p);
  return in;
}

std::optional<int16_t> sectorat(const Map& map, Point p, int16_t except) {
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    if (s != except && readable(map, s) && inside(map, s, p)) return s;
  }
  return std::nullopt;
}

}  // namespace torvanel::check
