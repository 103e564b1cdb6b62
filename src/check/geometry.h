// The plane geometry of sectors that the checker needs: wall loops and their winding, and
// which sector holds a point. Coordinates are screen coordinates, y pointing down, where an
// outline runs clockwise and a hole counter-clockwise, and every wall has its sector's area on
// its right. Every test is exact over the whole 32-bit range of the map's coordinates.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "map/map.h"

namespace torvanel::check {

// A point in map units times kScale, so that the middle of a wall and a point just beside it
// are exact too; orientations are then exact in 128-bit products.
inline constexpr int kScaleBits = 20;
inline constexpr int64_t kScale = int64_t{1} << kScaleBits;
struct Point {
  int64_t x;
  int64_t y;
  bool operator==(const Point&) const = default;
};
using Area = __int128;

inline Point mappoint(int32_t x, int32_t y) {
  return {int64_t{x} * kScale, int64_t{y} * kScale};
}

// A box of points, edges included; empty as made.
struct Box {
  Point low{INT64_MAX, INT64_MAX};
  Point high{INT64_MIN, INT64_MIN};
  bool contains(Point p) const {
    return low.x <= p.x && p.x <= high.x && low.y <= p.y && p.y <= high.y;
  }
  bool meets(const Box& other) const {
    return low.x <= other.high.x && other.low.x <= high.x && low.y <= other.high.y &&
           other.low.y <= high.y;
  }
  // The box grown to hold p.
  void add(Point p) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
};

struct WallLoop {
  int16_t first;  // the loop's walls, first .. last
  int16_t last;
  Area area2;  // twice the signed area: positive for an outline, negative for a hole
};

// True when the sector's walls lie whole inside the wall table (a count of at least 0, an end
// that neither wraps nor passes the table) and each one's point2 does too, so that its
// geometry can be read.
bool readable(const Map& map, int16_t sector);

// The wall loops of a readable sector into `loops`, in wall order: each loop runs from its
// first wall to the wall whose point2 names that first wall. Walls after the last closed loop
// are left out. The caller's vector is reused, as every sector of a map is walked in turn.
void loopsof(const Map& map, int16_t sector, std::vector<WallLoop>& loops);

// The corners of wall w and of its point2 wall.
Point startof(const Map& map, int16_t w);
Point endof(const Map& map, int16_t w);

// A point a little to the right of the middle of wall w: inside the area of the sector that
// the wall bounds, when the wall is wound the way its loop should be.
Point rightof(const Map& map, int16_t w);

// Whether a readable sector holds p: inside by the crossing rule over all of its loops, or on
// one of its walls or corners. A point on a wall that two sectors share is in both.
bool holds(const Map& map, int16_t sector, Point p);
// Inside the given loop alone, by the crossing rule.
bool insideloop(const Map& map, const WallLoop& loop, Point p);
// The box of the loop's corners.
Box boxof(const Map& map, const WallLoop& loop);
// Whether a wall of the loop comes into the box, edges included: only then can the loop meet
// another loop that lies in the box.
bool reaches(const Map& map, const WallLoop& loop, const Box& box);

// How the loops of one sector lie inside each other: a loop inside an even number of the
// others is an outline, inside an odd number a hole. Loops that touch at corners or run along
// each other are told apart by the middle of a wall of one that is not on the other.
struct Nesting {
  std::span<int> depth;   // of each loop: how many of the others it lies inside
  std::span<int> parent;  // the innermost of those, -1 for none
};
// Fills `nest`, whose spans are as long as `loops`, in place: the facts keep every sector's
// nesting in one table.
void nest(const Map& map, std::span<const WallLoop> loops, Nesting nest);
// Whether a wall of one of the loops crosses a wall of another.
bool anycross(const Map& map, std::span<const WallLoop> loops);

// Whether two walls of the loop meet anywhere but at the corner between a wall and the next,
// or one turns back along the one before it; walls of length 0 left out.
bool crossesitself(const Map& map, const WallLoop& loop);
// Inside the loop by the crossing rule and on none of its walls or corners.
bool strictlyinside(const Map& map, const WallLoop& loop, Point p);

// Whether `test` says yes for more of the walls first .. last than it says no; a wall it has
// no answer for (std::nullopt) counts neither way. A loop told by most of its walls is told
// the same whichever wall it starts with and whichever way the map is turned. It stops once
// the walls left cannot change the answer.
template <typename Test>
bool mostwalls(int16_t first, int16_t last, Test test) {
  int walls = last - first + 1, yes = 0, no = 0;
  for (int16_t k = first; k <= last && 2 * yes <= walls && 2 * no <= walls; ++k) {
    std::optional<bool> answer = test(k);
    if (answer) (*answer ? yes : no) += 1;
  }
  return yes > no;
}

// Twice the signed area of the triangle abc: positive when c lies right of the line from a to
// b, as the inside of an outline lies right of its walls.
Area turn(Point a, Point b, Point c);
// Whether the segments ab and cd have a point in common.
bool segmentsmeet(Point a, Point b, Point c, Point d);

// The values low .. high spread over `count` cells in order, each cell below count: a value's
// cell is its offset times a fraction of 2^64 fixed here, so that finding it divides nothing.
class Spread {
 public:
  Spread() = default;
  Spread(int64_t low, int64_t high, uint64_t count);
  // The cell of v, taken to the nearest end of low .. high when it lies beyond.
  size_t cell(int64_t v) const {
    v = std::clamp(v, low_, high_);
    return static_cast<size_t>((static_cast<unsigned __int128>(v - low_) * scale_) >> 64);
  }

 private:
  int64_t low_ = 0;
  int64_t high_ = 0;
  uint64_t scale_ = 0;
};

// Boxes filed in a grid over the box around them all, each in every cell it covers, so that
// the boxes that may hold a point or meet a box are found without testing every one. Fewer
// than kGridded boxes are kept as one list, all of them visited.
class BoxGrid {
 public:
  static constexpr size_t kGridded = 16;
  BoxGrid() = default;  // of no boxes
  explicit BoxGrid(std::span<const Box> boxes);
  // Calls visit(i) for the boxes filed where p lies, in ascending order, until it returns
  // true: among them every box that contains p.
  template <typename Visit>
  void at(Point p, Visit&& visit) const {
    if (columns_ == 0) return everybox(visit);
    if (!whole_.contains(p)) return;
    size_t c = alongy_.cell(p.y) * columns_ + alongx_.cell(p.x);
    for (uint32_t i = start_[c]; i < start_[c + 1]; ++i) {
      if (visit(size_t{items_[i]})) return;
    }
  }
  // Calls visit(i) for the boxes filed in the cells that `box` covers, some perhaps more than
  // once, until it returns true: among them every box that meets it.
  template <typename Visit>
  void near(const Box& box, Visit&& visit) const {
    if (columns_ == 0) return everybox(visit);
    if (box.high.x < whole_.low.x || whole_.high.x < box.low.x || box.high.y < whole_.low.y ||
        whole_.high.y < box.low.y) {
      return;
    }
    eachcell(box, [&](size_t c) {
      for (uint32_t i = start_[c]; i < start_[c + 1]; ++i) {
        if (visit(size_t{items_[i]})) return true;
      }
      return false;
    });
  }

 private:
  template <typename Visit>
  void everybox(Visit& visit) const {
    for (size_t i = 0; i < count_; ++i) {
      if (visit(i)) return;
    }
  }
  // Calls visit(c) for each cell that the box covers, until it returns true.
  template <typename Visit>
  void eachcell(const Box& box, Visit&& visit) const {
    size_t x0 = alongx_.cell(box.low.x), x1 = alongx_.cell(box.high.x);
    size_t y0 = alongy_.cell(box.low.y), y1 = alongy_.cell(box.high.y);
    for (size_t y = y0; y <= y1; ++y) {
      for (size_t x = x0; x <= x1; ++x) {
        if (visit(y * columns_ + x)) return;
      }
    }
  }

  size_t count_ = 0;
  Box whole_;
  size_t columns_ = 0;  // cells along x; 0 for one list
  size_t rows_ = 0;     // cells along y
  Spread alongx_, alongy_;
  // The boxes of cell c, in ascending order: items_[start_[c] .. start_[c + 1]).
  std::vector<uint32_t> start_;
  std::vector<uint32_t> items_;
};

// Boxes filed by their size: each in the level of grids whose cells are the smallest that
// hold it in at most two by two of them, so that filing a box takes the same time however
// much of the map it spans (long thin sectors fanned round one corner span most of it). A
// point is looked up in one cell of each level.
class LevelGrid {
 public:
  LevelGrid() = default;  // of no boxes
  explicit LevelGrid(std::span<const Box> boxes);
  // Calls visit(i) for the boxes filed where p lies, in ascending order, until it returns
  // true: among them every box that contains p.
  template <typename Visit>
  void at(Point p, Visit&& visit) const {
    if (levels_.empty()) {
      for (size_t i = 0; i < count_; ++i) {
        if (visit(i)) return;
      }
      return;
    }
    if (!whole_.contains(p)) return;
    // The boxes of p's cell in each level, each run ascending, visited merged.
    std::array<std::pair<const uint32_t*, const uint32_t*>, kLevels> runs{};
    for (size_t l = 0; l < levels_.size(); ++l) {
      const Level& level = levels_[l];
      size_t c = level.y.cell(p.y) * level.side + level.x.cell(p.x);
      runs[l] = {level.items.data() + level.start[c], level.items.data() + level.start[c + 1]};
    }
    for (;;) {
      auto* least = static_cast<std::pair<const uint32_t*, const uint32_t*>*>(nullptr);
      for (auto& run : runs) {
        if (run.first != run.second && (!least || *run.first < *least->first)) least = &run;
      }
      if (!least || visit(size_t{*least->first++})) return;
    }
  }

 private:
  struct Level {
    size_t side;  // cells along each side
    Spread x, y;
    std::vector<uint32_t> start;  // the boxes of cell c: items[start[c] .. start[c + 1])
    std::vector<uint32_t> items;
  };
  static constexpr size_t kLevels = 7;  // of 1, 2, 4 ... 64 cells a side
  size_t count_ = 0;
  Box whole_;
  std::vector<Level> levels_;  // the finest as many as the boxes call for; none for one list
};

// The readable sectors filed by their bounding boxes in a grid, to find the sectors that hold
// a point without testing every one. Built for one state of the map.
class SectorIndex {
 public:
  explicit SectorIndex(const Map& map);
  // The lowest-numbered sector other than `except` that holds p.
  std::optional<int16_t> sectorat(Point p, int16_t except = -1) const {
    return sectorat(p, except, [](int16_t) { return true; });
  }
  // The same among the sectors that `accept` takes, so that which of several sectors holding
  // p comes first does not decide whether one is found.
  template <typename Accept>
  std::optional<int16_t> sectorat(Point p, int16_t except, Accept accept) const {
    std::optional<int16_t> found;
    grid_.at(p, [&](size_t i) {
      auto s = static_cast<int16_t>(i);
      if (s != except && boxes_[i].contains(p) && holds(s, p) && accept(s)) found = s;
      return found.has_value();
    });
    return found;
  }
  // The sector to file a thing at p under: `filed` when that one holds it, otherwise the
  // lowest-numbered sector that holds it.
  std::optional<int16_t> fileunder(Point p, int16_t filed) const;
  // Whether readable sector s holds p, as check::holds says, from the walls filed near p.
  bool holds(int16_t sector, Point p) const;
  // `readable` of each sector, worked out once.
  bool readable(int16_t sector) const { return readable_[static_cast<size_t>(sector)]; }

 private:
  // The walls of a sector with many of them, filed by bands of y in map units, each wall in
  // every band between its corners, so that a point is tested against the walls of its own
  // band alone: those are all the walls that span its y. (Bands of x are the same with x and
  // y traded.)
  struct WallBands {
    int64_t lowy = 0;  // the corners' least and greatest y
    int64_t highy = 0;
    Spread bands;                 // of lowy .. highy
    std::vector<uint32_t> start;  // the walls of band b: walls[start[b] .. start[b + 1])
    std::vector<int16_t> walls;
    size_t band(int64_t y) const { return bands.cell(y); }
    // The walls that may span y: none beyond the corners.
    std::span<const int16_t> at(int64_t y) const;
  };
  // Bands of y, and of x where the sector's walls run in closed loops (only there does a ray
  // up a column count as a ray along a row does).
  struct SectorBands {
    WallBands rows;
    std::optional<WallBands> columns;
  };
  // None where the walls run so much of the sector's height (with kTraded, its width) that
  // bands would not help.
  template <bool kTraded>
  static std::optional<WallBands> bandsof(const Map& map, int16_t sector);

  const Map& map_;
  std::vector<bool> readable_;
  std::vector<Box> boxes_;  // per sector; empty for sectors that cannot be read
  LevelGrid grid_;
  std::vector<int32_t> bandsat_;  // per sector: its entry in bands_, or -1
  std::vector<SectorBands> bands_;
};

}  // namespace torvanel::check
