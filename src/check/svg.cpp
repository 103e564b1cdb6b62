// The SVG picture of a map: solid walls dark, two-sided walls light, sector numbers, and the
// walls and sprites of the findings in red. Screen coordinates (y down) are SVG's own.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "check/check.h"
#include "check/geometry.h"
#include "driver/outcome.h"

namespace torvanel::check {
namespace {

// A point of the picture, in map units.
struct Spot {
  double x;
  double y;
};
Spot spot(Point p) {
  return {double(p.x) / double(kScale), double(p.y) / double(kScale)};
}
Point point(Spot s) {
  return {std::llround(s.x * double(kScale)), std::llround(s.y * double(kScale))};
}
Spot startspot(const Map& map, int16_t w) {
  return spot(startof(map, w));
}
Spot endspot(const Map& map, int16_t w) {
  return spot(endof(map, w));
}

struct Box {
  double left = std::numeric_limits<double>::max(), top = std::numeric_limits<double>::max();
  double right = std::numeric_limits<double>::lowest(),
         bottom = std::numeric_limits<double>::lowest();
  void take(Spot p) {
    left = std::min(left, p.x);
    top = std::min(top, p.y);
    right = std::max(right, p.x);
    bottom = std::max(bottom, p.y);
  }
  bool empty() const { return left > right; }
  double extent() const { return std::max({right - left, bottom - top, 1.0}); }
};

bool drawable(const Map& map, int16_t w) {
  int16_t p2 = map.walls[static_cast<size_t>(w)].point2;
  return p2 >= 0 && p2 < map.numwalls();
}

void wallsbox(const Map& map, int16_t sector, Box& box) {
  const sectortype& s = map.sectors[static_cast<size_t>(sector)];
  for (int16_t w = s.wallptr; w < s.wallptr + s.wallnum; ++w) box.take(startspot(map, w));
}

// The sectors the picture frames: one sector and those on the other side of its walls.
std::set<int16_t> framedsectors(const Map& map, int16_t sector) {
  std::set<int16_t> framed{sector};
  const sectortype& s = map.sectors[static_cast<size_t>(sector)];
  for (int16_t w = s.wallptr; w < s.wallptr + s.wallnum; ++w) {
    int16_t next = map.walls[static_cast<size_t>(w)].nextsector;
    if (next >= 0 && next < map.numsectors() && readable(map, next)) framed.insert(next);
  }
  return framed;
}

// Where a sector's number goes: the middle of its first outline's corners when that lies in
// the sector, else just inside its first wall.
std::optional<Spot> labelpoint(const Map& map, int16_t sector) {
  for (const WallLoop& loop : loopsof(map, sector)) {
    if (loop.area2 <= 0) continue;
    Spot sum{0, 0};
    for (int16_t w = loop.first; w <= loop.last; ++w) {
      sum.x += startspot(map, w).x;
      sum.y += startspot(map, w).y;
    }
    double n = loop.last - loop.first + 1;
    Spot middle{sum.x / n, sum.y / n};
    return holds(map, sector, point(middle)) ? middle : spot(rightof(map, loop.first));
  }
  return std::nullopt;
}

}  // namespace

std::string svgpicture(const Map& map, const std::vector<Group>& groups, int16_t sector) {
  std::set<int16_t> redwalls, redsprites;
  for (const Group& group : groups) {
    for (const Finding& finding : group.findings) {
      for (const Record& r : finding.records) {
        if (r.table == Table::walls) redwalls.insert(static_cast<int16_t>(r.index));
        if (r.table == Table::sprites) redsprites.insert(static_cast<int16_t>(r.index));
      }
    }
  }
  std::set<int16_t> framed;
  if (sector >= 0 && readable(map, sector)) framed = framedsectors(map, sector);
  Box box;
  if (!framed.empty()) {
    for (int16_t s : framed) wallsbox(map, s, box);
  } else {
    for (int16_t w = 0; w < map.numwalls(); ++w) box.take(startspot(map, w));
  }
  if (box.empty()) box.take({0, 0});
  double extent = box.extent(), margin = extent / 20, line = extent / 1500;
  std::string svg = format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"1200\" "
      "viewBox=\"%.1f %.1f %.1f %.1f\">\n"
      "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"white\"/>\n",
      box.left - margin, box.top - margin, extent + 2 * margin, extent + 2 * margin,
      box.left - margin, box.top - margin, extent + 2 * margin, extent + 2 * margin);
  for (int16_t w = 0; w < map.numwalls(); ++w) {
    if (!drawable(map, w)) continue;
    Spot a = startspot(map, w), b = endspot(map, w);
    bool red = redwalls.count(w) != 0;
    const char* colour = red                                                ? "#d01010"
                         : map.walls[static_cast<size_t>(w)].nextwall == -1 ? "#202020"
                                                                            : "#b0b0b0";
    svg += format(
        "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" "
        "stroke-width=\"%.2f\"/>\n",
        a.x, a.y, b.x, b.y, colour, red ? 3 * line : line);
  }
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    if (!readable(map, s)) continue;
    if (auto at = labelpoint(map, s)) {
      svg += format(
          "<text x=\"%.1f\" y=\"%.1f\" font-size=\"%.1f\" fill=\"#1040a0\" "
          "text-anchor=\"middle\">%d</text>\n",
          at->x, at->y, extent / 60, s);
    }
  }
  for (int16_t s : framed) {
    const sectortype& framedsector = map.sectors[static_cast<size_t>(s)];
    for (int16_t w = framedsector.wallptr; w < framedsector.wallptr + framedsector.wallnum; ++w) {
      // On the wall's own side, so that the two walls of a two-sided line do not overlap.
      Spot a = startspot(map, w), b = endspot(map, w);
      double length = std::max(std::hypot(b.x - a.x, b.y - a.y), 1.0), away = extent / 80;
      Spot at{(a.x + b.x) / 2 - (b.y - a.y) / length * away,
               (a.y + b.y) / 2 + (b.x - a.x) / length * away};
      svg += format(
          "<text x=\"%.1f\" y=\"%.1f\" font-size=\"%.1f\" fill=\"#207020\" "
          "text-anchor=\"middle\">%d</text>\n",
          at.x, at.y, extent / 90, w);
    }
  }
  for (int16_t p = 0; p < map.numsprites(); ++p) {
    const spritetype& sprite = map.sprites[static_cast<size_t>(p)];
    bool red = redsprites.count(p) != 0;
    svg += format("<circle cx=\"%ld\" cy=\"%ld\" r=\"%.1f\" fill=\"%s\"/>\n",
                  static_cast<long>(sprite.x), static_cast<long>(sprite.y),
                  extent / (red ? 200 : 500), red ? "#d01010" : "#808080");
  }
  return svg + "</svg>\n";
}

}  // namespace torvanel::check
