// The SVG picture of a map: solid walls dark, two-sided walls light, sector numbers, the walls
// and sprites of the findings in red, the sectors they name tinted red, a title above the drawing
// and a legend below it, each in a band of its own. Screen coordinates (y down) are SVG's own; the
// drawing has the proportions of what it frames, its long side 1600 units. Every sector that a
// finding names, and every sector of a framed view, is numbered: inside where the number fits,
// otherwise beside the map's lines with a thin leader to a point inside it. Labels never overlap
// one another, and none is smaller than 10 units.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <queue>
#include <set>

#include "base/outcome.h"
#include "base/utf8.h"
#include "check/check.h"
#include "check/geometry.h"
#include "check/walls.h"

namespace torvanel::check {
namespace {

constexpr double kLongSide = 1600;
constexpr double kMargin = 60;      // around the drawing: room for labels beside the map
constexpr double kTitle = 40;       // the band above the drawing
constexpr double kLegendRow = 24;   // each row of the band below it
constexpr double kMinLabel = 10;    // the smallest label, so that it reads at 1600 pixels
constexpr double kMaxLabel = 28;    // the largest
constexpr double kCharWidth = 0.6;  // a label's width per character, in font sizes

constexpr const char* kFramedFill = "fill=\"#fff2b0\"";
constexpr const char* kTint = "fill=\"#d01010\" fill-opacity=\"0.18\"";  // a finding's sector
constexpr const char* kTintSample = "#f6d2d2";  // the tint on white, for the legend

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
  for (int k : SectorWalls(s)) {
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
  if (s.wallnum < kMinSectorWalls) return std::nullopt;
  Spot low{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  Spot high{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
  for (int k : SectorWalls(s)) {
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

// The drawing's place on the canvas: the framed box scaled to 1600 units on its long side,
// with a margin around it, the title band above and the legend band below; the canvas is
// widened, the drawing centred, where the title or the legend needs more room.
class Canvas {
 public:
  Canvas(double left, double top, double right, double bottom)
      : left_(left), top_(top), scale_(kLongSide / std::max({right - left, bottom - top, 1.0})) {
    drawingwidth_ = (right - left) * scale_ + 2 * kMargin;
    drawingheight_ = (bottom - top) * scale_ + 2 * kMargin;
    width_ = drawingwidth_;
  }
  // Makes room for a band of text this wide, and for the legend's rows.
  void widen(double needed) {
    width_ = std::max(width_, needed + 2 * kMargin);
    offset_ = (width_ - drawingwidth_) / 2;
  }
  void legendrows(int rows) { legend_ = kLegendRow * rows + 12; }
  Spot place(Spot p) const {
    return {offset_ + kMargin + (p.x - left_) * scale_, kTitle + kMargin + (p.y - top_) * scale_};
  }
  double scale() const { return scale_; }
  double width() const { return width_; }
  double height() const { return kTitle + drawingheight_ + legend_; }
  // The drawing's own area, between the bands.
  double top() const { return kTitle; }
  double bottom() const { return kTitle + drawingheight_; }
  double left() const { return offset_; }
  double right() const { return offset_ + drawingwidth_; }
  double legendtop() const { return bottom(); }

 private:
  double left_, top_, scale_;
  double drawingwidth_ = 0, drawingheight_ = 0, width_ = 0, offset_ = 0, legend_ = 0;
};

// A label's box on the canvas, as wide as kCharWidth font sizes per character and one size
// high, around its centre.
struct Label {
  Spot centre;
  double size;
  std::string text;
  double halfwidth() const { return kCharWidth * size * double(text.size()) / 2; }
  // Boxes that meet count too, within the rounding of the picture's coordinates and sizes
  // to two decimals: two labels that only touch must not overlap once written.
  bool overlaps(const Label& o) const {
    constexpr double kRounding = 0.02;
    return std::abs(centre.x - o.centre.x) < halfwidth() + o.halfwidth() + kRounding &&
           std::abs(centre.y - o.centre.y) < (size + o.size) / 2 + kRounding;
  }
  bool within(const Canvas& canvas) const {
    return centre.x - halfwidth() >= canvas.left() && centre.x + halfwidth() <= canvas.right() &&
           centre.y - size / 2 >= canvas.top() && centre.y + size / 2 <= canvas.bottom();
  }
};

// The map's lines as drawn, filed in square cells of the canvas, to find the lines that a
// label's box would cross.
class Lines {
 public:
  Lines(const Map& map, const Canvas& canvas) : columns_(cells(canvas.width())) {
    rows_ = cells(canvas.height());
    filed_.resize(columns_ * rows_);
    for (int w = 0; w < map.numwalls(); ++w) {
      if (!map.haswall(map.wall(w).point2)) continue;
      Spot a = canvas.place(corner(map, w)), b = canvas.place(corner(map, map.wall(w).point2));
      if (std::max(a.x, b.x) < 0 || std::min(a.x, b.x) > canvas.width() || std::max(a.y, b.y) < 0 ||
          std::min(a.y, b.y) > canvas.height())
        continue;
      size_t index = segments_.size();
      segments_.push_back({a, b});
      eachcell(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y),
               [&](size_t c) { filed_[c].push_back(index); });
    }
  }
  // How many lines cross the label's box.
  int crossings(const Label& label) const {
    double x0 = label.centre.x - label.halfwidth(), x1 = label.centre.x + label.halfwidth();
    double y0 = label.centre.y - label.size / 2, y1 = label.centre.y + label.size / 2;
    std::set<size_t> found;
    eachcell(x0, y0, x1, y1, [&](size_t c) {
      for (size_t i : filed_[c]) {
        if (cuts(segments_[i], x0, y0, x1, y1)) found.insert(i);
      }
    });
    return static_cast<int>(found.size());
  }

 private:
  static constexpr double kCell = 32;
  static size_t cells(double extent) {
    return static_cast<size_t>(std::clamp(extent / kCell, 1.0, 4096.0)) + 1;
  }
  template <class Visit>
  void eachcell(double x0, double y0, double x1, double y1, Visit&& visit) const {
    auto at = [](double v, size_t n) {
      return static_cast<size_t>(std::clamp(v / kCell, 0.0, double(n - 1)));
    };
    // A line across the whole canvas is filed in every cell of its box: it is rare, and
    // the box of one wall is small.
    for (size_t y = at(y0, rows_); y <= at(y1, rows_); ++y) {
      for (size_t x = at(x0, columns_); x <= at(x1, columns_); ++x) visit(y * columns_ + x);
    }
  }
  // Whether segment s passes through the box (Liang-Barsky clipping).
  static bool cuts(const std::array<Spot, 2>& s, double x0, double y0, double x1, double y1) {
    double t0 = 0, t1 = 1, dx = s[1].x - s[0].x, dy = s[1].y - s[0].y;
    auto clip = [&](double p, double q) {
      if (p == 0) return q >= 0;
      double r = q / p;
      if (p < 0) {
        if (r > t1) return false;
        t0 = std::max(t0, r);
      } else {
        if (r < t0) return false;
        t1 = std::min(t1, r);
      }
      return true;
    };
    return clip(-dx, s[0].x - x0) && clip(dx, x1 - s[0].x) && clip(-dy, s[0].y - y0) &&
           clip(dy, y1 - s[0].y) && t0 <= t1;
  }
  size_t columns_, rows_ = 0;
  std::vector<std::array<Spot, 2>> segments_;
  std::vector<std::vector<size_t>> filed_;
};

// The labels placed so far, and the lines they must keep off.
struct Layout {
  const Canvas& canvas;
  const Lines& lines;
  std::vector<Label> placed;
  int crossing = 0;  // labels that cross a line, as no position tried was free
  int leaders = 0;   // labels placed beside the map, with a leader to their point

  bool free(const Label& label) const {
    return label.within(canvas) &&
           std::none_of(placed.begin(), placed.end(),
                        [&](const Label& other) { return label.overlaps(other); });
  }
  // A label beside `anchor`, on a ring of positions further and further out: the first whose
  // box neither overlaps a label nor crosses a line, or else the one crossing the fewest.
  std::optional<Label> beside(Spot anchor, const std::string& text, double size) {
    std::optional<Label> best;
    int fewest = std::numeric_limits<int>::max();
    for (double distance = size * 1.5; distance <= 640; distance *= 1.5) {
      for (int k = 0; k < 16; ++k) {
        double angle = std::numbers::pi / 8 * k;
        Label label{{anchor.x + distance * std::cos(angle), anchor.y + distance * std::sin(angle)},
                    size,
                    text};
        if (!free(label)) continue;
        int crossed = lines.crossings(label);
        if (crossed == 0) return label;
        if (crossed < fewest) best = label, fewest = crossed;
      }
    }
    if (best) ++crossing;
    return best;
  }
  // A thin line from a label placed beside the map to the point it names.
  std::string leader(const Label& label, Spot to, const char* colour) {
    ++leaders;
    double x =
        std::clamp(to.x, label.centre.x - label.halfwidth(), label.centre.x + label.halfwidth());
    double y = std::clamp(to.y, label.centre.y - label.size / 2, label.centre.y + label.size / 2);
    return format(
        "<line class=\"leader\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" "
        "stroke=\"%s\" stroke-width=\"0.6\"/>\n",
        x, y, to.x, to.y, colour);
  }
};

std::string textelement(const Label& label, const char* cls, const char* colour,
                        const std::string& data) {
  return format(
      "<text class=\"%s\" x=\"%.2f\" y=\"%.2f\" dy=\"0.35em\" font-size=\"%.2f\" "
      "font-family=\"sans-serif\" fill=\"%s\" text-anchor=\"middle\"%s>%s</text>\n",
      cls, label.centre.x, label.centre.y, label.size, colour, data.c_str(), label.text.c_str());
}

// A point of a sector to label: the point farthest from its walls, with its clearance, or
// the middle of its first wall for a sector without an inside that far.
struct Anchor {
  Spot at;
  double clearance;
};
std::optional<Anchor> anchorof(const Map& map, int16_t s) {
  if (auto pole = poleof(map, s)) return Anchor{pole->at, pole->clearance};
  const sectortype& sector = map.sector(s);
  if (sector.wallnum < 1) return std::nullopt;
  Spot a = corner(map, sector.wallptr), b = corner(map, map.wall(sector.wallptr).point2);
  return Anchor{{(a.x + b.x) / 2, (a.y + b.y) / 2}, 0};
}

// The sector numbers: every sector of `wanted` (those the findings name, or the framed ones),
// and in the whole map any other sector whose number fits inside it. A number stands at the
// point of its sector farthest from the walls, as large as its box fits in the clear circle
// there, the larger first; a wanted one that does not fit stands beside the map's lines.
std::string sectorlabels(const Map& map, const std::set<int16_t>& consider,
                         const std::set<int16_t>& wanted, Layout& layout) {
  struct Candidate {
    Label label;
    int16_t sector;
    Spot at;
  };
  const Canvas& canvas = layout.canvas;
  std::vector<Candidate> inside, outside;
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    bool want = wanted.count(s) != 0;
    if ((!want && !consider.empty() && consider.count(s) == 0) || !readable(map, s)) continue;
    auto anchor = anchorof(map, s);
    if (!anchor) continue;
    std::string text = std::to_string(s);
    double clear = anchor->clearance * canvas.scale();
    // The whole box inside the clear circle: its half diagonal no longer than the clearance.
    double halfw = kCharWidth * double(text.size()) / 2;
    double size = std::min(kMaxLabel, clear / std::sqrt(halfw * halfw + 0.25));
    Candidate c{{canvas.place(anchor->at), std::max(size, kMinLabel), text}, s, anchor->at};
    if (size >= kMinLabel) {
      inside.push_back(c);
    } else if (want) {
      outside.push_back(c);
    }
  }
  std::sort(inside.begin(), inside.end(),
            [](const Candidate& a, const Candidate& b) { return a.label.size > b.label.size; });
  std::string svg;
  auto put = [&](const Candidate& c, const Label& label) {
    layout.placed.push_back(label);
    svg += textelement(
        label, "sector", "#1040a0",
        format(" data-sector=\"%d\" data-x=\"%.3f\" data-y=\"%.3f\"", c.sector, c.at.x, c.at.y));
  };
  for (const Candidate& c : inside) {
    if (layout.free(c.label)) {
      put(c, c.label);
    } else if (wanted.count(c.sector) != 0) {
      outside.push_back(c);
    }
  }
  for (Candidate& c : outside) {
    c.label.size = kMinLabel;
    auto label = layout.beside(c.label.centre, c.label.text, kMinLabel);
    if (!label) continue;
    svg += layout.leader(*label, c.label.centre, "#1040a0");
    put(c, *label);
  }
  return svg;
}

// The wall numbers of the framed sector, inside it beside each wall's middle, moved along the
// wall or made smaller where they would overlap, or else beside the map's lines.
std::string wallnumbers(const Map& map, int16_t sector, Layout& layout) {
  const Canvas& canvas = layout.canvas;
  const sectortype& s = map.sector(sector);
  std::string svg;
  for (int w : SectorWalls(s)) {
    Spot a = canvas.place(corner(map, w));
    Spot b = canvas.place(corner(map, map.wall(w).point2));
    double dx = b.x - a.x, dy = b.y - a.y, length = std::max(std::hypot(dx, dy), 1e-9);
    std::string text = std::to_string(w);
    std::optional<Label> found;
    for (double size = 14; size >= kMinLabel && !found; size -= 2) {
      for (double t : {0.5, 0.3, 0.7, 0.15, 0.85}) {
        double away = size * (0.3 * double(text.size()) + 0.6);  // the right side: inside
        Label label{
            {a.x + t * dx - dy / length * away, a.y + t * dy + dx / length * away}, size, text};
        if (layout.free(label) && layout.lines.crossings(label) == 0) {
          found = label;
          break;
        }
      }
    }
    std::string data = format(" data-wall=\"%d\"", w);
    if (found) {
      layout.placed.push_back(*found);
      svg += textelement(*found, "wall", "#207020", data);
      continue;
    }
    Spot middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    if (auto label = layout.beside(middle, text, kMinLabel)) {
      layout.placed.push_back(*label);
      svg +=
          layout.leader(*label, middle, "#207020") + textelement(*label, "wall", "#207020", data);
    }
  }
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

// The sectors that a finding names: its sector records and the sectors of its walls.
std::set<int16_t> sectorsof(const Map& map, const std::vector<int16_t>& owners, const Finding& f) {
  std::set<int16_t> sectors;
  for (const Record& r : f.records) {
    if (r.table == Table::walls && map.haswall(static_cast<int16_t>(r.index))) {
      int16_t owner = owners[static_cast<size_t>(r.index)];
      if (owner != -1) sectors.insert(owner);
    }
    if (r.table == Table::sectors && map.hassector(static_cast<int16_t>(r.index)))
      sectors.insert(static_cast<int16_t>(r.index));
  }
  return sectors;
}

// The walls, sprites and sectors that the findings name: the walls and sprites drawn red,
// the sectors numbered, and those that a finding names as a sector (a door, a sector in
// pieces) tinted red.
struct Named {
  std::set<int> walls, sprites;
  std::set<int16_t> sectors, tinted;
};

Named namedrecords(const Map& map, const std::vector<int16_t>& owners,
                   const std::vector<Group>& groups) {
  Named named;
  for (const Group& group : groups) {
    for (const Finding& finding : group.findings) {
      for (const Record& r : finding.records) {
        if (r.table == Table::walls) named.walls.insert(r.index);
        if (r.table == Table::sprites) named.sprites.insert(r.index);
        if (r.table == Table::sectors && map.hassector(static_cast<int16_t>(r.index)) &&
            readable(map, static_cast<int16_t>(r.index)))
          named.tinted.insert(static_cast<int16_t>(r.index));
      }
      named.sectors.merge(sectorsof(map, owners, finding));
    }
  }
  return named;
}

// The sector to frame, its neighbours and the sectors that a finding names with it; empty
// for the whole map.
std::set<int16_t> framedsectors(const Map& map, const std::vector<int16_t>& owners,
                                const std::vector<Group>& groups, int16_t sector) {
  std::set<int16_t> framed;
  if (sector < 0 || !readable(map, sector)) return framed;
  framed.insert(sector);
  const sectortype& s = map.sector(sector);
  for (int w : SectorWalls(s)) {
    int16_t next = map.wall(w).nextsector;
    if (map.hassector(next) && readable(map, next)) framed.insert(next);
  }
  for (const Group& group : groups) {
    for (const Finding& finding : group.findings) {
      auto named = sectorsof(map, owners, finding);
      if (named.count(sector) == 0) continue;
      for (int16_t other : named) {
        if (readable(map, other)) framed.insert(other);
      }
    }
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
    for (int w : SectorWalls(fs)) take(w);
  }
  if (framed.empty()) {
    for (int w = 0; w < map.numwalls(); ++w) take(w);
  }
  if (left > right) left = right = top = bottom = 0;
  return Canvas(left, top, right, bottom);
}

double textwidth(std::string_view text, double size) {
  return kCharWidth * size * double(text.size());
}

// The legend's entries: a sample (a line of a colour and width, a filled box, a dot, or
// none) and its words; only what the picture draws.
struct Entry {
  enum { line, box, dot, text } sample;
  const char* colour;
  double width;
  std::string words;
};

std::vector<Entry> entries(const Map& map, const Canvas& canvas, const Named& named, bool framed,
                           bool tinted, bool leaders) {
  auto seen = [&](Spot a, Spot b) {
    return std::max(a.x, b.x) >= canvas.left() && std::min(a.x, b.x) <= canvas.right() &&
           std::max(a.y, b.y) >= canvas.top() && std::min(a.y, b.y) <= canvas.bottom();
  };
  bool solid = false, twosided = false, redwall = false, sprite = false, redsprite = false;
  for (int w = 0; w < map.numwalls(); ++w) {
    if (!drawable(map, w)) continue;
    Spot a = canvas.place(corner(map, w)), b = canvas.place(corner(map, map.wall(w).point2));
    if (!seen(a, b)) continue;
    (named.walls.count(w) != 0 ? redwall : map.wall(w).nextwall == -1 ? solid : twosided) = true;
  }
  for (int p = 0; p < map.numsprites(); ++p) {
    Spot at = canvas.place({double(map.sprite(p).x), double(map.sprite(p).y)});
    if (seen(at, at)) (named.sprites.count(p) != 0 ? redsprite : sprite) = true;
  }
  std::vector<Entry> list;
  if (solid) list.push_back({Entry::line, "#202020", 2, "solid wall"});
  if (twosided) list.push_back({Entry::line, "#b0b0b0", 2, "two-sided wall"});
  if (redwall) list.push_back({Entry::line, "#d01010", 4, "a finding's wall"});
  if (framed) list.push_back({Entry::box, "#fff2b0", 0, "the framed sector"});
  if (tinted) list.push_back({Entry::box, kTintSample, 0, "a finding's sector"});
  if (sprite) list.push_back({Entry::dot, "#808080", 1.5, "sprite"});
  if (redsprite) list.push_back({Entry::dot, "#d01010", 4, "a finding's sprite"});
  list.push_back({Entry::text, "#1040a0", 0, "sector number"});
  if (framed) list.push_back({Entry::text, "#207020", 0, "wall number"});
  if (leaders) list.push_back({Entry::line, "#1040a0", 0.6, "leader from a number to its place"});
  return list;
}

constexpr double kLegendSize = 14;
double entrywidth(const Entry& e) {
  return (e.sample == Entry::text ? 0 : 38) + textwidth(e.words, kLegendSize) + 24;
}

// The legend's rows within `width`.
std::vector<std::vector<Entry>> rows(const std::vector<Entry>& list, double width) {
  std::vector<std::vector<Entry>> out(1);
  double x = 0;
  for (const Entry& e : list) {
    if (x > 0 && x + entrywidth(e) > width) {
      out.emplace_back();
      x = 0;
    }
    out.back().push_back(e);
    x += entrywidth(e);
  }
  return out;
}

std::string legend(const Canvas& canvas, const std::vector<std::vector<Entry>>& lines) {
  std::string svg;
  for (size_t row = 0; row < lines.size(); ++row) {
    double y = canvas.legendtop() + 6 + kLegendRow * (double(row) + 0.5), x = kMargin;
    for (const Entry& e : lines[row]) {
      if (e.sample == Entry::line) {
        svg += format(
            "<line class=\"legend\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" "
            "stroke=\"%s\" stroke-width=\"%.1f\"/>\n",
            x, y, x + 30, y, e.colour, e.width);
      } else if (e.sample == Entry::box) {
        svg += format(
            "<rect x=\"%.1f\" y=\"%.1f\" width=\"30\" height=\"12\" fill=\"%s\" "
            "stroke=\"#202020\" stroke-width=\"0.5\"/>\n",
            x, y - 6, e.colour);
      } else if (e.sample == Entry::dot) {
        svg += format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"%s\"/>\n", x + 15, y,
                      e.width, e.colour);
      }
      if (e.sample != Entry::text) x += 38;
      double width = textwidth(e.words, kLegendSize);
      svg += format(
          "<text class=\"legend\" x=\"%.1f\" y=\"%.1f\" dy=\"0.35em\" font-size=\"%.0f\" "
          "font-family=\"sans-serif\" fill=\"%s\" text-anchor=\"middle\">%s</text>\n",
          x + width / 2, y, kLegendSize, e.sample == Entry::text ? e.colour : "#202020",
          e.words.c_str());
      x += width + 24;
    }
  }
  return svg;
}

std::string heading(const Canvas& canvas, const std::string& title) {
  std::string svg = format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
      "viewBox=\"0 0 %.0f %.0f\">\n"
      "<rect x=\"0\" y=\"0\" width=\"%.0f\" height=\"%.0f\" fill=\"white\"/>\n"
      "<clipPath id=\"drawing\"><rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/>"
      "</clipPath>\n",
      canvas.width(), canvas.height(), canvas.width(), canvas.height(), canvas.width(),
      canvas.height(), canvas.left(), canvas.top(), canvas.right() - canvas.left(),
      canvas.bottom() - canvas.top());
  return svg + format(
                   "<text class=\"title\" x=\"%.1f\" y=\"%.1f\" dy=\"0.35em\" font-size=\"20\" "
                   "font-family=\"sans-serif\" fill=\"#202020\" text-anchor=\"middle\">%s</text>\n",
                   kMargin + textwidth(title, 20) / 2, kTitle / 2, xmltext(title).c_str());
}

// A sector's area, filled: the framed one, or one a finding names, tinted over what is below.
std::string fill(const Map& map, const Canvas& canvas, int16_t sector, const char* paint) {
  std::string path;
  const sectortype& s = map.sector(sector);
  for (int w : SectorWalls(s)) {
    Spot p = canvas.place(corner(map, w));
    bool starts = w == s.wallptr || map.walls[static_cast<size_t>(w) - 1].point2 != w;
    path += format("%s%.2f %.2f ", starts ? "M" : "L", p.x, p.y);
  }
  return "<path d=\"" + path + "Z\" " + paint + " fill-rule=\"evenodd\"/>\n";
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
  }
  return svg;
}

// The numbers of the sprites that the findings name, beside their dots.
std::string spritenumbers(const Map& map, const std::set<int>& red, Layout& layout) {
  std::string svg;
  for (int p : red) {
    if (p < 0 || p >= map.numsprites()) continue;
    const spritetype& sprite = map.sprite(p);
    Spot at = layout.canvas.place({double(sprite.x), double(sprite.y)});
    auto label = layout.beside(at, std::to_string(p), kMinLabel);
    if (!label) continue;
    layout.placed.push_back(*label);
    svg += layout.leader(*label, at, "#d01010") +
           textelement(*label, "sprite", "#d01010", format(" data-sprite=\"%d\"", p));
  }
  return svg;
}

}  // namespace

std::string svgpicture(const Map& map, const std::vector<Group>& groups, int16_t sector,
                       const std::string& name) {
  auto owners = wallowners(map);
  Named named = namedrecords(map, owners, groups);
  std::set<int16_t> framed = framedsectors(map, owners, groups, sector);
  Canvas canvas = canvasfor(map, framed);
  std::string title = format("%s: %d sectors, %d walls, %d sprites", name.c_str(), map.numsectors(),
                             map.numwalls(), map.numsprites());
  if (!framed.empty()) title += format(" (sector %d and its neighbours)", sector);
  canvas.widen(textwidth(title, 20));
  std::string drawing = "<g clip-path=\"url(#drawing)\">\n";
  if (!framed.empty()) drawing += fill(map, canvas, sector, kFramedFill);
  bool tinted = false;
  for (int16_t s : named.tinted) {
    if (!framed.empty() && framed.count(s) == 0) continue;
    drawing += fill(map, canvas, s, kTint);
    tinted = true;
  }
  drawing += walls(map, canvas, named.walls) + sprites(map, canvas, named.sprites) + "</g>\n";
  Lines lines(map, canvas);
  Layout layout{canvas, lines, {}};
  std::string labels;
  if (!framed.empty()) labels += wallnumbers(map, sector, layout);
  labels += sectorlabels(map, framed, framed.empty() ? named.sectors : framed, layout);
  labels += spritenumbers(map, named.sprites, layout);
  labels += format("<!-- labels crossing a line: %d -->\n", layout.crossing);
  auto legendlines = rows(entries(map, canvas, named, !framed.empty(), tinted, layout.leaders > 0),
                          canvas.width() - 2 * kMargin);
  canvas.legendrows(static_cast<int>(legendlines.size()));
  return heading(canvas, title) + drawing + labels + legend(canvas, legendlines) + "</svg>\n";
}

}  // namespace torvanel::check
