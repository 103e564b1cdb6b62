// The SVG picture of a map: solid walls dark, two-sided walls light, sector numbers where they
// fit, the walls and sprites of the findings in red, a title and a legend. Screen coordinates
// (y down) are SVG's own; the canvas has the proportions of what it frames, its long side 1600
// units, and labels never overlap one another.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <queue>
#include <set>

#include "base/outcome.h"
#include "base/utf8.h"
#include "check/check.h"
#include "check/geometry.h"

namespace torvanel::check {
namespace {

constexpr double kLongSide = 1600;
constexpr double kMargin = 30;      // around the drawing, so that no label is cut
constexpr double kTitle = 40;       // the band above the drawing
constexpr double kLegend = 40;      // the band below it
constexpr double kMinLabel = 6;     // the smallest sector number drawn in the whole map
constexpr double kMaxLabel = 28;    // the largest
constexpr double kCharWidth = 0.6;  // a label's width per character, in font sizes

struct Spot {
  double x;
  double y;
};

Spot corner(const Map& map, int w) {
  const walltype& wall = map.wall(w);
  return {double(wall.x), double(wall.y)};
}

bool drawable(const Map& map, int w) {
  int16_t p2 = map.wall(w).point2;
  return map.haswall(p2);
}

double segmentdistance(Spot p, Spot a, Spot b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double length2 = dx * dx + dy * dy;
  double t =
      length2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The distance from p to the nearest wall of a readable sector, negative outside it.
double signeddistance(const Map& map, int16_t sector, Spot p) {
  const sectortype& s = map.sector(sector);
  double nearest = std::numeric_limits<double>::max();
  for (int k = s.wallptr; k < s.wallptr + s.wallnum; ++k) {
    nearest =
        std::min(nearest, segmentdistance(p, corner(map, k), corner(map, map.wall(k).point2)));
  }
  Point exact{std::llround(p.x * double(kScale)), std::llround(p.y * double(kScale))};
  return holds(map, sector, exact) ? nearest : -nearest;
}

struct Pole {
  Spot at;
  double clearance;  // map units to the nearest wall
};

// The point of the sector farthest from its walls, found by refining square cells: a cell is
// split while the best distance inside it could beat the best found by more than `precision`.
std::optional<Pole> poleof(const Map& map, int16_t sector) {
  const sectortype& s = map.sector(sector);
  if (s.wallnum < 3) return std::nullopt;
  Spot low{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  Spot high{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
  for (int k = s.wallptr; k < s.wallptr + s.wallnum; ++k) {
    Spot c = corner(map, k);
    low = {std::min(low.x, c.x), std::min(low.y, c.y)};
    high = {std::max(high.x, c.x), std::max(high.y, c.y)};
  }
  double size = std::max(high.x - low.x, high.y - low.y);
  if (size <= 0) return std::nullopt;
  double precision = std::max(size / 200, 0.5);
  struct Cell {
    Spot centre;
    double half, distance, potential;
    bool operator<(const Cell& other) const { return potential < other.potential; }
  };
  auto make = [&](Spot c, double half) {
    double d = signeddistance(map, sector, c);
    return Cell{c, half, d, d + half * std::sqrt(2.0)};
  };
  std::priority_queue<Cell> cells;
  // Cells as wide as the sector's short side, but no more than 64 along its long side: a
  // sliver two units high and two billion long would otherwise start from a billion cells.
  double step = std::max(std::min(high.x - low.x, high.y - low.y), size / 64);
  for (double x = low.x; x < high.x; x += step) {
    for (double y = low.y; y < high.y; y += step)
      cells.push(make({x + step / 2, y + step / 2}, step / 2));
  }
  Cell best = make({(low.x + high.x) / 2, (low.y + high.y) / 2}, 0);
  for (int budget = 4000; !cells.empty() && budget > 0; --budget) {
    Cell cell = cells.top();
    cells.pop();
    if (cell.distance > best.distance) best = cell;
    if (cell.potential - best.distance <= precision) break;
    double h = cell.half / 2;
    for (Spot offset : {Spot{-h, -h}, Spot{h, -h}, Spot{-h, h}, Spot{h, h}})
      cells.push(make({cell.centre.x + offset.x, cell.centre.y + offset.y}, h));
  }
  if (best.distance <= 0) return std::nullopt;
  return Pole{best.centre, best.distance};
}

// The map's bounding box, or that of the framed sectors, and its place on the canvas.
class Canvas {
 public:
  Canvas(double left, double top, double right, double bottom)
      : left_(left), top_(top), scale_(kLongSide / std::max({right - left, bottom - top, 1.0})) {
    width_ = (right - left) * scale_ + 2 * kMargin;
    height_ = (bottom - top) * scale_ + 2 * kMargin + kTitle + kLegend;
  }
  Spot place(Spot p) const {
    return {kMargin + (p.x - left_) * scale_, kTitle + kMargin + (p.y - top_) * scale_};
  }
  double scale() const { return scale_; }
  double width() const { return width_; }
  double height() const { return height_; }

 private:
  double left_, top_, scale_, width_ = 0, height_ = 0;
};

// A label's box on the canvas, as wide as kCharWidth font sizes per character and one size
// high, around its centre.
struct Label {
  Spot centre;
  double size;
  std::string text;
  double halfwidth() const { return kCharWidth * size * double(text.size()) / 2; }
  bool overlaps(const Label& o) const {
    return std::abs(centre.x - o.centre.x) < halfwidth() + o.halfwidth() &&
           std::abs(centre.y - o.centre.y) < (size + o.size) / 2;
  }
};

bool fits(const Label& label, const std::vector<Label>& placed) {
  return std::none_of(placed.begin(), placed.end(),
                      [&](const Label& other) { return label.overlaps(other); });
}

std::string textelement(const Label& label, const char* cls, const char* colour,
                        const std::string& data) {
  return format(
      "<text class=\"%s\" x=\"%.2f\" y=\"%.2f\" dy=\"0.35em\" font-size=\"%.2f\" "
      "font-family=\"sans-serif\" fill=\"%s\" text-anchor=\"middle\"%s>%s</text>\n",
      cls, label.centre.x, label.centre.y, label.size, colour, data.c_str(), label.text.c_str());
}

// The sector numbers: each at the point of its sector farthest from the walls, as large as its
// box fits in the clear circle there, the larger first; none smaller than `smallest`.
std::string sectorlabels(const Map& map, const Canvas& canvas, const std::set<int16_t>& only,
                         double smallest, std::vector<Label>& placed) {
  struct Candidate {
    Label label;
    int16_t sector;
    Spot at;
  };
  std::vector<Candidate> candidates;
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    if ((!only.empty() && only.count(s) == 0) || !readable(map, s)) continue;
    auto pole = poleof(map, s);
    if (!pole) continue;
    std::string text = std::to_string(s);
    double clear = pole->clearance * canvas.scale();
    // The whole box inside the clear circle: its half diagonal no longer than the clearance.
    double halfw = kCharWidth * double(text.size()) / 2;
    double size = std::min(kMaxLabel, clear / std::sqrt(halfw * halfw + 0.25));
    if (size < smallest) continue;
    candidates.push_back({{canvas.place(pole->at), size, text}, s, pole->at});
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.label.size > b.label.size; });
  std::string svg;
  for (const Candidate& c : candidates) {
    if (!fits(c.label, placed)) continue;
    placed.push_back(c.label);
    svg += textelement(
        c.label, "sector", "#1040a0",
        format(" data-sector=\"%d\" data-x=\"%.3f\" data-y=\"%.3f\"", c.sector, c.at.x, c.at.y));
  }
  return svg;
}

// The wall numbers of the framed sector, inside it beside each wall's middle, moved along the
// wall or made smaller where they would overlap.
std::string wallnumbers(const Map& map, const Canvas& canvas, int16_t sector,
                        std::vector<Label>& placed) {
  const sectortype& s = map.sector(sector);
  std::string svg;
  for (int w = s.wallptr; w < s.wallptr + s.wallnum; ++w) {
    Spot a = canvas.place(corner(map, w));
    Spot b = canvas.place(corner(map, map.wall(w).point2));
    double dx = b.x - a.x, dy = b.y - a.y, length = std::max(std::hypot(dx, dy), 1e-9);
    std::string text = std::to_string(w);
    bool done = false;
    for (double size = 14; size >= 4 && !done; size -= 2) {
      for (double t : {0.5, 0.3, 0.7, 0.15, 0.85}) {
        double away = size * (0.3 * double(text.size()) + 0.6);  // the right side: inside
        Label label{
            {a.x + t * dx - dy / length * away, a.y + t * dy + dx / length * away}, size, text};
        if (!fits(label, placed)) continue;
        placed.push_back(label);
        svg += textelement(label, "wall", "#207020", format(" data-wall=\"%d\"", w));
        done = true;
        break;
      }
    }
  }
  return svg;
}

std::string legend(const Canvas& canvas) {
  double y = canvas.height() - kLegend / 2, x = kMargin;
  std::string svg;
  auto text = [&](const char* words, const char* colour) {
    svg += format(
        "<text x=\"%.1f\" y=\"%.1f\" dy=\"0.35em\" font-size=\"14\" "
        "font-family=\"sans-serif\" fill=\"%s\">%s</text>\n",
        x, y, colour, words);
    x += kCharWidth * 14 * double(std::string_view(words).size()) + 24;
  };
  auto line = [&](const char* colour, double width, const char* words) {
    svg += format(
        "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" "
        "stroke-width=\"%.0f\"/>\n",
        x, y, x + 30, y, colour, width);
    x += 38;
    text(words, "#202020");
  };
  line("#202020", 2, "solid wall");
  line("#b0b0b0", 2, "two-sided wall");
  line("#d01010", 4, "a finding's wall or sprite");
  text("sector numbers", "#1040a0");
  text("wall numbers", "#207020");
  return svg;
}

// A text as SVG carries it: valid UTF-8, with XML's special characters escaped.
std::string xmltext(std::string_view text) {
  std::string escaped;
  for (char c : validutf8(text)) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// The walls and sprites that the findings name, drawn red.
struct Named {
  std::set<int> walls, sprites;
};

Named namedrecords(const std::vector<Group>& groups) {
  Named named;
  for (const Group& group : groups) {
    for (const Finding& finding : group.findings) {
      for (const Record& r : finding.records) {
        if (r.table == Table::walls) named.walls.insert(r.index);
        if (r.table == Table::sprites) named.sprites.insert(r.index);
      }
    }
  }
  return named;
}

// The sector to frame and its neighbours; empty for the whole map.
std::set<int16_t> framedsectors(const Map& map, int16_t sector) {
  std::set<int16_t> framed;
  if (sector < 0 || !readable(map, sector)) return framed;
  framed.insert(sector);
  const sectortype& s = map.sector(sector);
  for (int w = s.wallptr; w < s.wallptr + s.wallnum; ++w) {
    int16_t next = map.wall(w).nextsector;
    if (map.hassector(next) && readable(map, next)) framed.insert(next);
  }
  return framed;
}

// The canvas around the framed sectors' corners, or every corner of the map.
Canvas canvasfor(const Map& map, const std::set<int16_t>& framed) {
  double left = std::numeric_limits<double>::max(), top = left;
  double right = std::numeric_limits<double>::lowest(), bottom = right;
  auto take = [&](int w) {
    Spot c = corner(map, w);
    left = std::min(left, c.x), top = std::min(top, c.y);
    right = std::max(right, c.x), bottom = std::max(bottom, c.y);
  };
  for (int16_t s : framed) {
    const sectortype& fs = map.sector(s);
    for (int w = fs.wallptr; w < fs.wallptr + fs.wallnum; ++w) take(w);
  }
  if (framed.empty()) {
    for (int w = 0; w < map.numwalls(); ++w) take(w);
  }
  if (left > right) left = right = top = bottom = 0;
  return Canvas(left, top, right, bottom);
}

std::string heading(const Map& map, const Canvas& canvas, const std::string& name, int16_t sector,
                    bool framed) {
  std::string svg = format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
      "viewBox=\"0 0 %.0f %.0f\">\n"
      "<rect x=\"0\" y=\"0\" width=\"%.0f\" height=\"%.0f\" fill=\"white\"/>\n",
      canvas.width(), canvas.height(), canvas.width(), canvas.height(), canvas.width(),
      canvas.height());
  std::string title = format("%s: %d sectors, %d walls, %d sprites", name.c_str(), map.numsectors(),
                             map.numwalls(), map.numsprites());
  if (framed) title += format(" (sector %d and its neighbours)", sector);
  return svg + format(
                   "<text x=\"%.1f\" y=\"%.1f\" font-size=\"20\" font-family=\"sans-serif\" "
                   "fill=\"#202020\">%s</text>\n",
                   kMargin, kTitle * 0.7, xmltext(title).c_str());
}

// The framed sector's area, filled.
std::string fill(const Map& map, const Canvas& canvas, int16_t sector) {
  std::string path;
  const sectortype& s = map.sector(sector);
  for (int w = s.wallptr; w < s.wallptr + s.wallnum; ++w) {
    Spot p = canvas.place(corner(map, w));
    bool starts = w == s.wallptr || map.walls[static_cast<size_t>(w) - 1].point2 != w;
    path += format("%s%.2f %.2f ", starts ? "M" : "L", p.x, p.y);
  }
  return "<path d=\"" + path + "Z\" fill=\"#fff2b0\" fill-rule=\"evenodd\"/>\n";
}

std::string walls(const Map& map, const Canvas& canvas, const std::set<int>& red) {
  std::string svg;
  for (int w = 0; w < map.numwalls(); ++w) {
    if (!drawable(map, w)) continue;
    Spot a = canvas.place(corner(map, w));
    Spot b = canvas.place(corner(map, map.wall(w).point2));
    bool named = red.count(w) != 0;
    const char* colour = named ? "#d01010" : map.wall(w).nextwall == -1 ? "#202020" : "#b0b0b0";
    svg += format(
        "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"%s\" "
        "stroke-width=\"%.1f\"/>\n",
        a.x, a.y, b.x, b.y, colour, named ? 3.0 : 1.0);
  }
  return svg;
}

std::string sprites(const Map& map, const Canvas& canvas, const std::set<int>& red) {
  std::string svg;
  for (int p = 0; p < map.numsprites(); ++p) {
    const spritetype& sprite = map.sprite(p);
    Spot at = canvas.place({double(sprite.x), double(sprite.y)});
    bool named = red.count(p) != 0;
    svg += format("<circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.1f\" fill=\"%s\"/>\n", at.x, at.y,
                  named ? 4.0 : 1.5, named ? "#d01010" : "#808080");
    if (named) {
      svg += format(
          "<text x=\"%.2f\" y=\"%.2f\" font-size=\"12\" font-family=\"sans-serif\" "
          "fill=\"#d01010\">%d</text>\n",
          at.x + 5, at.y - 5, p);
    }
  }
  return svg;
}

}  // namespace

std::string svgpicture(const Map& map, const std::vector<Group>& groups, int16_t sector,
                       const std::string& name) {
  Named named = namedrecords(groups);
  std::set<int16_t> framed = framedsectors(map, sector);
  Canvas canvas = canvasfor(map, framed);
  std::string svg = heading(map, canvas, name, sector, !framed.empty());
  if (!framed.empty()) svg += fill(map, canvas, sector);
  svg += walls(map, canvas, named.walls);
  std::vector<Label> placed;
  if (!framed.empty()) svg += wallnumbers(map, canvas, sector, placed);
  svg += sectorlabels(map, canvas, framed, framed.empty() ? kMinLabel : 4, placed);
  svg += sprites(map, canvas, named.sprites);
  return svg + legend(canvas) + "</svg>\n";
}

}  // namespace torvanel::check
