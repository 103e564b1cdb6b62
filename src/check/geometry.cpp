// Sector geometry for the checker.
#include "check/geometry.h"

#include <algorithm>
#include <cmath>

#include "base/integers.h"
#include "check/walls.h"
#include "map/references.h"

namespace torvanel::check {
namespace {

Area cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  return Area{ax} * by - Area{bx} * ay;
}

// Whether the wall whose corners lie at (ax, ay) and (bx, by) from a point crosses the ray
// from that point towards -x, by the engine's own rule: a corner counts on the side of
// greater y.
bool crossesleft(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  if ((ay < 0) == (by < 0)) return false;
  if ((ax < 0) == (bx < 0)) return ax < 0;
  return (cross(ax, ay, bx, by) < 0) != (by < 0);
}

}  // namespace

bool readable(const Map& map, int16_t sector) {
  const sectortype& s = map.sector(sector);
  if (!wholeinside(map, s)) return false;
  for (int k : SectorWalls(s)) {
    int16_t p2 = map.wall(k).point2;
    if (!map.haswall(p2)) return false;
  }
  return true;
}

Point startof(const Map& map, int16_t w) {
  return mappoint(map.wall(w).x, map.wall(w).y);
}
Point endof(const Map& map, int16_t w) {
  return startof(map, map.wall(w).point2);
}

void loopsof(const Map& map, int16_t sector, std::vector<WallLoop>& loops) {
  loops.clear();
  forloops(map, map.sector(sector), [&](int first, int last) {
    Area area2 = 0;
    for (int k = first; k <= last; ++k) {
      const walltype& w = map.wall(k);
      const walltype& next = map.wall(w.point2);
      area2 += cross(w.x, w.y, next.x, next.y);
    }
    loops.push_back({narrow16(first), narrow16(last), area2});
  });
}

Point rightof(const Map& map, int16_t w) {
  Point a = startof(map, w), b = endof(map, w);
  double dx = double(b.x - a.x), dy = double(b.y - a.y);
  double length = std::hypot(dx, dy);
  if (length == 0) return a;
  // Half a map unit off the wall, or a quarter of a short wall's length: well inside rooms,
  // yet off the wall.
  double step = std::min(0.5 * double(kScale), length / 4);
  return {(a.x + b.x) / 2 - std::llround(dy / length * step),
          (a.y + b.y) / 2 + std::llround(dx / length * step)};
}

bool insideloop(const Map& map, const WallLoop& loop, Point p) {
  bool in = false;
  for (int16_t k = loop.first; k <= loop.last; ++k) {
    Point a = startof(map, k), b = endof(map, k);
    in ^= crossesleft(a.x - p.x, a.y - p.y, b.x - p.x, b.y - p.y);
  }
  return in;
}

Box boxof(const Map& map, const WallLoop& loop) {
  Box box;
  for (int16_t k = loop.first; k <= loop.last; ++k) box.add(startof(map, k));
  return box;
}

bool reaches(const Map& map, const WallLoop& loop, const Box& box) {
  for (int16_t k = loop.first; k <= loop.last; ++k) {
    Point a = startof(map, k), b = endof(map, k);
    if (std::max(a.x, b.x) >= box.low.x && std::min(a.x, b.x) <= box.high.x &&
        std::max(a.y, b.y) >= box.low.y && std::min(a.y, b.y) <= box.high.y)
      return true;
  }
  return false;
}

namespace {

std::vector<Box> boxesof(const Map& map, std::span<const WallLoop> loops) {
  std::vector<Box> boxes;
  boxes.reserve(loops.size());
  for (const WallLoop& loop : loops) boxes.push_back(boxof(map, loop));
  return boxes;
}

// The box first: it rules most walls out without a product.
bool onsegment(Point a, Point b, Point p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y) && turn(a, b, p) == 0;
}

// Whether p lies inside the loop, in one pass over its walls; std::nullopt when it lies on one
// of them.
std::optional<bool> insideoff(const Map& map, const WallLoop& loop, Point p) {
  bool in = false;
  for (int16_t k = loop.first; k <= loop.last; ++k) {
    Point a = startof(map, k), b = endof(map, k);
    if (onsegment(a, b, p)) return std::nullopt;
    in ^= crossesleft(a.x - p.x, a.y - p.y, b.x - p.x, b.y - p.y);
  }
  return in;
}

bool onloop(const Map& map, const WallLoop& loop, Point p) {
  for (int16_t k = loop.first; k <= loop.last; ++k) {
    if (onsegment(startof(map, k), endof(map, k), p)) return true;
  }
  return false;
}

// The middle of wall k.
Point middle(const Map& map, int16_t k) {
  Point a = startof(map, k), b = endof(map, k);
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Whether `inner` (in its box `within`) lies inside `outer` (in `box`): when more of the
// middles of its walls that are not on `outer` lie inside it than outside. Where the loops
// neither cross nor run along each other every such middle gives the same answer, so that one
// decides where no wall of `outer` comes near; where they cross, the count gives one that does
// not hang on which wall the loop starts with, which way it runs or how the map is turned. A
// loop that runs wholly along the other is not inside it.
bool liesinside(const Map& map, const WallLoop& inner, const Box& within, const WallLoop& outer,
                const Box& box) {
  if (!reaches(map, outer, within)) {
    Point m = middle(map, inner.first);
    return box.contains(m) && insideloop(map, outer, m);
  }
  return mostwalls(inner.first, inner.last, [&](int16_t k) -> std::optional<bool> {
    Point m = middle(map, k);
    if (!box.contains(m)) return false;
    return insideoff(map, outer, m);
  });
}

// Whether a wall of one loop crosses a wall of the other, each through the other's inside.
bool loopscross(const Map& map, const WallLoop& one, const WallLoop& other) {
  auto sides = [](Area a, Area b) { return (a > 0 && b < 0) || (a < 0 && b > 0); };
  for (int16_t k = one.first; k <= one.last; ++k) {
    Point a = startof(map, k), b = endof(map, k);
    for (int16_t m = other.first; m <= other.last; ++m) {
      Point c = startof(map, m), d = endof(map, m);
      if (sides(turn(a, b, c), turn(a, b, d)) && sides(turn(c, d, a), turn(c, d, b))) return true;
    }
  }
  return false;
}

}  // namespace

bool anycross(const Map& map, std::span<const WallLoop> loops) {
  std::vector<Box> boxes = boxesof(map, loops);
  auto overlap = [](const Box& a, const Box& b) {
    return a.low.x < b.high.x && b.low.x < a.high.x && a.low.y < b.high.y && b.low.y < a.high.y;
  };
  BoxGrid grid(boxes);
  std::vector<size_t> seenby(loops.size(), SIZE_MAX);  // a loop met in several cells is tried once
  bool crossed = false;
  for (size_t i = 0; i < loops.size() && !crossed; ++i) {
    grid.near(boxes[i], [&](size_t j) {
      if (j <= i || seenby[j] == i) return false;
      seenby[j] = i;
      crossed = overlap(boxes[i], boxes[j]) && loopscross(map, loops[i], loops[j]);
      return crossed;
    });
  }
  return crossed;
}

void nest(const Map& map, std::span<const WallLoop> loops, Nesting nest) {
  size_t n = loops.size();
  std::fill(nest.depth.begin(), nest.depth.end(), 0);
  std::fill(nest.parent.begin(), nest.parent.end(), -1);
  if (n < 2) return;
  std::vector<Box> boxes = boxesof(map, loops);
  BoxGrid grid(boxes);
  std::vector<std::pair<size_t, int>> holders;  // (loop, a loop it lies inside)
  for (size_t i = 0; i < n; ++i) {
    grid.at(boxes[i].low, [&](size_t j) {
      if (i != j && boxes[j].contains(boxes[i].low) && boxes[j].contains(boxes[i].high) &&
          liesinside(map, loops[i], boxes[i], loops[j], boxes[j])) {
        holders.emplace_back(i, static_cast<int>(j));
        ++nest.depth[i];
      }
      return false;
    });
  }
  for (auto [i, h] : holders) {
    if (nest.parent[i] == -1 ||
        nest.depth[static_cast<size_t>(h)] > nest.depth[static_cast<size_t>(nest.parent[i])])
      nest.parent[i] = h;
  }
}

bool crossesitself(const Map& map, const WallLoop& loop) {
  // The walls of length > 0 in loop order; those of length 0 join the walls beside them.
  struct Side {
    Point a, b;
    int64_t low, high;  // of x
    size_t place;
  };
  std::vector<Side> sides;
  for (int16_t k = loop.first; k <= loop.last; ++k) {
    Point a = startof(map, k), b = endof(map, k);
    if (a != b) sides.push_back({a, b, std::min(a.x, b.x), std::max(a.x, b.x), sides.size()});
  }
  size_t n = sides.size();
  auto follows = [n](size_t i, size_t j) { return (i + 1) % n == j || (j + 1) % n == i; };
  // Two sides that follow each other meet at their corner; they touch more where one turns
  // back along the other.
  auto folds = [](const Side& s, const Side& next) {
    Area along =
        Area{s.b.x - s.a.x} * (next.b.x - next.a.x) + Area{s.b.y - s.a.y} * (next.b.y - next.a.y);
    return turn(s.a, s.b, next.b) == 0 && along < 0;
  };
  for (size_t i = 0; i < n && n > 2; ++i) {
    if (folds(sides[i], sides[(i + 1) % n])) return true;
  }
  std::sort(sides.begin(), sides.end(), [](const Side& s, const Side& t) { return s.low < t.low; });
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n && sides[j].low <= sides[i].high; ++j) {
      if (!follows(sides[i].place, sides[j].place) &&
          segmentsmeet(sides[i].a, sides[i].b, sides[j].a, sides[j].b))
        return true;
    }
  }
  return false;
}

bool strictlyinside(const Map& map, const WallLoop& loop, Point p) {
  return insideloop(map, loop, p) && !onloop(map, loop, p);
}

Area turn(Point a, Point b, Point c) {
  return cross(b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y);
}

bool segmentsmeet(Point a, Point b, Point c, Point d) {
  Area d1 = turn(a, b, c), d2 = turn(a, b, d), d3 = turn(c, d, a), d4 = turn(c, d, b);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
    return true;
  return onsegment(a, b, c) || onsegment(a, b, d) || onsegment(c, d, a) || onsegment(c, d, b);
}

namespace {

// Sectors with at least this many walls are tested by bands.
constexpr int kBandedWalls = 64;

// A wall's corner with x and y as they are, or traded, so that one crossing rule counts
// the crossings of a ray along a row or up a column.
template <bool kTraded>
std::pair<int64_t, int64_t> corner(const walltype& w) {
  if constexpr (kTraded) return {w.y, w.x};
  return {w.x, w.y};
}

// The crossing rule over the given walls (wall numbers), or true when p lies on one of them;
// with kTraded, x and y trade places in the walls and in p, and the ray runs along a column.
// Over the closed loops of a sector both rays give one answer: every corner ends as many
// walls as it starts.
template <bool kTraded = false, typename Walls>
bool holdsamong(const Map& map, const Walls& walls, Point p) {
  if constexpr (kTraded) std::swap(p.x, p.y);
  // Most walls lie wholly above or below p: they neither hold p nor cross the ray. A corner
  // in map units lies below p when it is above p's y rounded down, above p when it is below
  // p's y rounded up.
  int64_t floory = p.y >> kScaleBits, ceily = -(-p.y >> kScaleBits);
  bool in = false;
  for (int k : walls) {
    const walltype& wall = map.wall(k);
    auto [x1, y1] = corner<kTraded>(wall);
    auto [x2, y2] = corner<kTraded>(map.wall(wall.point2));
    if ((y1 > floory && y2 > floory) || (y1 < ceily && y2 < ceily)) continue;
    // The wall's corners relative to p.
    int64_t ay = y1 * kScale - p.y, by = y2 * kScale - p.y;
    int64_t ax = x1 * kScale - p.x, bx = x2 * kScale - p.x;
    bool inbox = (ax <= 0 || bx <= 0) && (ax >= 0 || bx >= 0) && (ay <= 0 || by <= 0) &&
                 (ay >= 0 || by >= 0);
    if (inbox && cross(ax, ay, bx, by) == 0) return true;  // on the wall
    in ^= crossesleft(ax, ay, bx, by);
  }
  return in;
}

// Whether the walls of a sector run in closed loops: each point2 names a wall of the sector,
// and no two name one.
bool closedloops(const Map& map, const sectortype& s) {
  std::vector<bool> named(static_cast<size_t>(s.wallnum));
  for (int k : SectorWalls(s)) {
    int offset = map.wall(k).point2 - s.wallptr;
    if (offset < 0 || offset >= s.wallnum || named[static_cast<size_t>(offset)]) return false;
    named[static_cast<size_t>(offset)] = true;
  }
  return true;
}

}  // namespace

bool holds(const Map& map, int16_t sector, Point p) {
  const sectortype& s = map.sector(sector);
  return holdsamong(map, SectorWalls(s), p);
}

template <bool kTraded>
std::optional<SectorIndex::WallBands> SectorIndex::bandsof(const Map& map, int16_t sector) {
  const sectortype& s = map.sector(sector);
  SectorWalls walls(s);
  auto span = [&map](int k) {
    int64_t y = corner<kTraded>(map.wall(k)).second;
    int64_t y2 = corner<kTraded>(map.wall(map.wall(k).point2)).second;
    return std::pair{std::min(y, y2), std::max(y, y2)};
  };
  WallBands bands;
  bands.lowy = INT64_MAX;
  bands.highy = INT64_MIN;
  int64_t spanned = 0;  // the walls' heights, added up
  for (int k : walls) {
    auto [low, high] = span(k);
    bands.lowy = std::min(bands.lowy, low);
    bands.highy = std::max(bands.highy, high);
    spanned += high - low;
  }
  // As many bands as file each wall in about two of them, at most one for two walls: walls
  // that run the whole height would be filed in every band and gain nothing.
  int64_t height = bands.highy - bands.lowy + 1;
  int64_t count = std::min<int64_t>(
      {s.wallnum / 2, height, s.wallnum * height / std::max<int64_t>(spanned, 1)});
  if (count < 2) return std::nullopt;
  bands.bands = Spread(bands.lowy, bands.highy, static_cast<uint64_t>(count));
  // Calls file(b) for each band that wall k spans.
  auto eachband = [&](int k, auto&& file) {
    auto [low, high] = span(k);
    for (size_t b = bands.band(low), last = bands.band(high); b <= last; ++b) file(b);
  };
  bands.start.assign(static_cast<size_t>(count) + 1, 0);
  for (int k : walls) eachband(k, [&](size_t b) { ++bands.start[b + 1]; });
  for (size_t b = 1; b < bands.start.size(); ++b) bands.start[b] += bands.start[b - 1];
  bands.walls.resize(bands.start.back());
  std::vector<uint32_t> filled(bands.start.begin(), bands.start.end() - 1);
  for (int k : walls) {
    eachband(k, [&](size_t b) { bands.walls[filled[b]++] = static_cast<int16_t>(k); });
  }
  return bands;
}

std::span<const int16_t> SectorIndex::WallBands::at(int64_t y) const {
  if (y < lowy || y > highy) return {};
  size_t b = band(y);
  return std::span(walls).subspan(start[b], start[b + 1] - start[b]);
}

// A wall that the crossing rule does not pass over spans p's y rounded down: the walls of
// that band are enough, and beyond the sector's corners no wall is. Where the sector's walls
// are filed by columns too, the ray runs up p's column when fewer walls span its x: walls
// side by side along one row, as spikes out of one wall are, span one column each.
bool SectorIndex::holds(int16_t sector, Point p) const {
  int32_t at = bandsat_[static_cast<size_t>(sector)];
  if (at < 0) return check::holds(map_, sector, p);
  const SectorBands& bands = bands_[static_cast<size_t>(at)];
  auto row = bands.rows.at(p.y >> kScaleBits);
  if (bands.columns) {
    auto column = bands.columns->at(p.x >> kScaleBits);
    if (column.size() < row.size()) return holdsamong<true>(map_, column, p);
  }
  return holdsamong(map_, row, p);
}

// An offset of at most high - low, times count / (high - low + 1), falls below count: the
// offsets of a grid's side are below 2^53 and those of bands below 2^33. Where there are as
// many cells as values, each value but the lowest takes the cell below its own offset.
Spread::Spread(int64_t low, int64_t high, uint64_t count) : low_(low), high_(high) {
  auto values = static_cast<unsigned __int128>(static_cast<uint64_t>(high - low)) + 1;
  scale_ = values <= count
               ? UINT64_MAX
               : static_cast<uint64_t>((static_cast<unsigned __int128>(count) << 64) / values);
}

namespace {

// The box around all of the boxes; an empty box (low above high) leaves it as it is.
Box around(std::span<const Box> boxes) {
  Box whole;
  for (const Box& box : boxes) {
    whole.low = {std::min(whole.low.x, box.low.x), std::min(whole.low.y, box.low.y)};
    whole.high = {std::max(whole.high.x, box.high.x), std::max(whole.high.y, box.high.y)};
  }
  return whole;
}

}  // namespace

BoxGrid::BoxGrid(std::span<const Box> boxes) : count_(boxes.size()) {
  if (count_ < kGridded) return;
  whole_ = around(boxes);
  if (whole_.low.x > whole_.high.x) return;
  // About four cells a box, at most 4096, shaped as the whole is: boxes spread along a long,
  // low strip are cut along its length, not into as many rows as columns.
  size_t cells = std::clamp<size_t>(count_ * 4, 1, 4096);
  double wide = static_cast<double>(whole_.high.x - whole_.low.x) + 1;
  double high = static_cast<double>(whole_.high.y - whole_.low.y) + 1;
  double across = std::sqrt(static_cast<double>(cells) * wide / high);
  columns_ = std::clamp<size_t>(static_cast<size_t>(std::llround(across)), 1, cells);
  rows_ = std::max<size_t>(cells / columns_, 1);
  alongx_ = Spread(whole_.low.x, whole_.high.x, columns_);
  alongy_ = Spread(whole_.low.y, whole_.high.y, rows_);
  // Counted first, then filled, so that all cells share one array.
  start_.assign(columns_ * rows_ + 1, 0);
  auto filed = [](const Box& box) { return box.low.x <= box.high.x; };
  for (const Box& box : boxes) {
    if (!filed(box)) continue;
    eachcell(box, [this](size_t c) {
      ++start_[c + 1];
      return false;
    });
  }
  for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
  items_.resize(start_.back());
  std::vector<uint32_t> next(start_.begin(), start_.end() - 1);
  for (size_t i = 0; i < count_; ++i) {
    if (!filed(boxes[i])) continue;
    eachcell(boxes[i], [&](size_t c) {
      items_[next[c]++] = static_cast<uint32_t>(i);
      return false;
    });
  }
}

LevelGrid::LevelGrid(std::span<const Box> boxes) : count_(boxes.size()) {
  if (count_ < BoxGrid::kGridded) return;
  whole_ = around(boxes);
  if (whole_.low.x > whole_.high.x) return;
  // Levels of 1, 2, 4 ... cells a side, the finest of at most two boxes' worth of cells along
  // each side, at most 64, as a box grid has.
  size_t finest = std::clamp<size_t>(static_cast<size_t>(std::sqrt(count_)) * 2, 1, 64);
  for (size_t side = 1; side <= finest; side *= 2) {
    levels_.push_back({side,
                       Spread(whole_.low.x, whole_.high.x, side),
                       Spread(whole_.low.y, whole_.high.y, side),
                       {},
                       {}});
  }
  // The finest level whose cells are at least as wide and high as the box: it lies in at
  // most two of them along each side.
  int64_t wide = whole_.high.x - whole_.low.x + 1, high = whole_.high.y - whole_.low.y + 1;
  auto levelof = [&](const Box& box) {
    int64_t w = box.high.x - box.low.x + 1, h = box.high.y - box.low.y + 1;
    for (size_t l = levels_.size(); l-- > 1;) {
      auto side = static_cast<int64_t>(levels_[l].side);
      if (w <= wide / side && h <= high / side) return l;
    }
    return size_t{0};
  };
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> filed(levels_.size());  // (cell, box)
  for (size_t i = 0; i < count_; ++i) {
    const Box& box = boxes[i];
    if (box.low.x > box.high.x) continue;
    size_t l = levelof(box);
    const Level& level = levels_[l];
    for (size_t y = level.y.cell(box.low.y); y <= level.y.cell(box.high.y); ++y) {
      for (size_t x = level.x.cell(box.low.x); x <= level.x.cell(box.high.x); ++x)
        filed[l].emplace_back(static_cast<uint32_t>(y * level.side + x), static_cast<uint32_t>(i));
    }
  }
  for (size_t l = 0; l < levels_.size(); ++l) {
    Level& level = levels_[l];
    level.start.assign(level.side * level.side + 1, 0);
    for (const auto& entry : filed[l]) ++level.start[entry.first + 1];
    for (size_t c = 1; c < level.start.size(); ++c) level.start[c] += level.start[c - 1];
    level.items.resize(level.start.back());
    std::vector<uint32_t> next(level.start.begin(), level.start.end() - 1);
    for (const auto& [c, i] : filed[l]) level.items[next[c]++] = i;
  }
}

namespace {

std::vector<Box> sectorboxes(const Map& map, const std::vector<bool>& readable) {
  std::vector<Box> boxes(map.sectors.size());
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    const sectortype& sector = map.sector(s);
    // A sector of no walls has the empty box; its last wall, wallptr - 1, may wrap.
    if (!readable[static_cast<size_t>(s)] || sector.wallnum == 0) continue;
    // All of its walls as one run, as a loop's box is taken.
    WallLoop walls{sector.wallptr, narrow16(sector.wallptr + sector.wallnum - 1), 0};
    boxes[static_cast<size_t>(s)] = boxof(map, walls);
  }
  return boxes;
}

std::vector<bool> readablesectors(const Map& map) {
  std::vector<bool> readable(map.sectors.size());
  for (int16_t s = 0; s < map.numsectors(); ++s)
    readable[static_cast<size_t>(s)] = check::readable(map, s);
  return readable;
}

}  // namespace

SectorIndex::SectorIndex(const Map& map)
    : map_(map),
      readable_(readablesectors(map)),
      boxes_(sectorboxes(map, readable_)),
      bandsat_(map.sectors.size(), -1) {
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    if (!readable_[static_cast<size_t>(s)] || map.sector(s).wallnum < kBandedWalls) continue;
    if (auto rows = bandsof<false>(map, s)) {
      bandsat_[static_cast<size_t>(s)] = static_cast<int32_t>(bands_.size());
      bool columns = closedloops(map, map.sector(s));
      bands_.push_back({std::move(*rows), columns ? bandsof<true>(map, s) : std::nullopt});
    }
  }
  grid_ = LevelGrid(boxes_);
}

std::optional<int16_t> SectorIndex::fileunder(Point p, int16_t filed) const {
  if (map_.hassector(filed) && boxes_[static_cast<size_t>(filed)].contains(p) && holds(filed, p)) {
    return filed;
  }
  return sectorat(p);
}

}  // namespace torvanel::check
