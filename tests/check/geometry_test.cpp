// The sector index: a sector of many walls is tested by bands of y, and must answer exactly as
// the test over all of its walls, at corners, on walls, a hair off them and between map units.
#include "check/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/harness.h"
#include "support/maps.h"

namespace torvanel {
namespace {

using check::Point;

// Points where the banding could go wrong: each corner, a raw unit and a map unit above and
// below it, the middle of each wall and a point just either side of it.
std::vector<Point> probes(const Map& map, int16_t s) {
  std::vector<Point> points;
  const sectortype& sector = map.sector(s);
  for (int16_t k = sector.wallptr; k < sector.wallptr + sector.wallnum; ++k) {
    Point a = check::startof(map, k), b = check::endof(map, k);
    for (int64_t dy : {int64_t{0}, int64_t{1}, int64_t{-1}, check::kScale, -check::kScale}) {
      points.push_back({a.x, a.y + dy});
    }
    Point middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    Point right = check::rightof(map, k);
    points.push_back(middle);
    points.push_back(right);
    points.push_back({2 * middle.x - right.x, 2 * middle.y - right.y});
  }
  return points;
}

// For every sector of 64 walls or more: the index files a probe under the sector exactly when
// the whole-sector test holds it there.
// Returns how many probes were tested.
size_t expectbandsanswerasthewholesector(const Map& map) {
  check::SectorIndex index(map);
  size_t tested = 0;
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    if (!index.readable(s) || map.sector(s).wallnum < 64) continue;
    for (Point p : probes(map, s)) {
      bool filed = index.fileunder(p, s) == s;
      EXPECT_EQ(filed, check::holds(map, s, p)) << "sector " << s << " at " << p.x << ", " << p.y;
      ++tested;
    }
  }
  return tested;
}

// A comb: one outline whose 64 teeth run most of its height, so that those walls span many
// bands, around a hole of 100 walls beneath the teeth that is a sector of its own.
Map combmap() {
  Loop comb{{0, 0}};
  for (int32_t t = 0; t < 64; ++t) {
    comb.push_back({t * 256 + 128, 0});
    comb.push_back({t * 256 + 128, 60000});
    comb.push_back({t * 256 + 192, 60000});
    comb.push_back({t * 256 + 192, 0});
  }
  comb.push_back({16384, 0});
  comb.push_back({16384, 80000});
  comb.push_back({0, 80000});
  Loop island = testing::polygon(100, 8192, 70000);
  Loop hole(island.rbegin(), island.rend());
  MapBuilder b;
  b.sector({comb, hole});
  b.sector({island});
  return b.build();
}

// The cells that the grid and the bands file by: in order, within the count, the lowest value
// in the first, and a span wider than the cells filling them all; across the whole range of
// offsets, and spans narrower than the cells.
TEST(Spread, KeepsValuesInOrderWithinTheCells) {
  struct Case {
    int64_t low, high;
    uint64_t count;
  };
  const Case cases[] = {
      {0, 0, 2},       {-5, 4, 64},           {0, 9, 3},
      {7, 8, 2},       {-32768, 32767, 4096}, {INT32_MIN, INT32_MAX, 4096},
      {0, 63, 64},     {0, 64, 64},           {-(int64_t{1} << 52), (int64_t{1} << 52) - 1, 64},
      {100, 100000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + " .. " + std::to_string(c.high) + " in " +
                 std::to_string(c.count));
    check::Spread spread(c.low, c.high, c.count);
    EXPECT_EQ(spread.cell(c.low), 0u);
    EXPECT_EQ(spread.cell(c.low - 1000), 0u);
    EXPECT_EQ(spread.cell(c.high + 1000), spread.cell(c.high));
    uint64_t values = static_cast<uint64_t>(c.high - c.low) + 1;
    if (values > c.count) {
      EXPECT_EQ(spread.cell(c.high), c.count - 1);
    }
    size_t before = 0;
    for (int i = 0; i <= 1000; ++i) {
      int64_t v = c.low + static_cast<int64_t>(static_cast<unsigned __int128>(values - 1) *
                                               static_cast<unsigned>(i) / 1000);
      size_t cell = spread.cell(v);
      EXPECT_LT(cell, c.count);
      EXPECT_GE(cell, before);
      before = cell;
    }
  }
}

TEST(SectorIndex, BandsOfWallsAnswerAsTheWholeSector) {
  std::vector<std::pair<std::string, Map>> maps;
  MapBuilder round;
  round.sector({testing::polygon(500)});
  maps.emplace_back("a sector of 500 walls", round.build());
  maps.emplace_back("a comb", combmap());
  for (const auto& name : testing::corpusmaps()) {
    if (name.find("overlimit") != std::string::npos) continue;
    Map map = decodemap(testing::readbytes(name), name);
    maps.emplace_back(name, map);
    for (walltype& w : map.walls) w.y = -w.y;
    maps.emplace_back(name + " upside down", map);
  }
  for (const auto& [name, map] : maps) {
    SCOPED_TRACE(name);
    size_t tested = expectbandsanswerasthewholesector(map);
    if (name.starts_with("a ")) {
      EXPECT_GT(tested, 0u);
    }
  }
}

// Loops enough to be filed in a grid: 36 outlines, each around a hole around an island, all
// of one sector. Each is inside the loops around it alone, and none crosses another until one
// island's corner is pulled out through its hole.
TEST(Nesting, ManyLoopsNestAndCrossAsDrawn) {
  std::vector<Loop> loops;
  for (int32_t r = 0; r < 36; ++r) {
    int32_t x = (r % 6) * 5000, y = (r / 6) * 5000;
    loops.push_back(testing::square(x, y, 4000));
    loops.push_back(testing::hole(x + 1000, y + 1000, 2000));
    // Islands here and there in their holes, some in the last cell their hole covers.
    loops.push_back(testing::square(x + 1100 + r * 97 % 1700, y + 1100 + r * 61 % 1700, 100));
  }
  MapBuilder b;
  b.sector(loops);
  Map map = b.build();
  std::vector<check::WallLoop> walls;
  check::loopsof(map, 0, walls);
  ASSERT_EQ(walls.size(), 108u);
  std::vector<int> depth(walls.size()), parent(walls.size());
  check::Nesting nest{depth, parent};
  check::nest(map, walls, nest);
  for (int i = 0; i < 108; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(nest.depth[static_cast<size_t>(i)], i % 3);
    EXPECT_EQ(nest.parent[static_cast<size_t>(i)], i % 3 == 0 ? -1 : i - 1);
  }
  EXPECT_FALSE(check::anycross(map, walls));
  map.walls[static_cast<size_t>(walls[101].first)].x -= 2000;  // out through its hole's wall
  EXPECT_TRUE(check::anycross(map, walls));
}

// A loop one of whose walls runs along the bottom of a room with a notch cut down from its
// top, and two of whose walls lie in the notch: whether it lies inside the room is decided at
// the lowest middle of its walls off the room's walls, inside, whichever wall it starts with
// and whichever way it runs. Its first wall as drawn here has its middle in the notch.
TEST(Nesting, ALoopAlongAnotherLiesInsideByItsLowestMiddleOffIt) {
  const Loop room = {{0, 0},     {1000, 0},  {1000, 1000}, {700, 1000},
                     {700, 400}, {300, 400}, {300, 1000},  {0, 1000}};
  const Loop corners = {{350, 600}, {650, 600}, {650, 0}, {200, 0}, {200, 300}, {350, 300}};
  for (bool reversed : {false, true}) {
    for (size_t start = 0; start < corners.size(); ++start) {
      SCOPED_TRACE(::testing::Message() << "start " << start << (reversed ? ", reversed" : ""));
      Loop loop(corners.begin() + static_cast<ptrdiff_t>(start), corners.end());
      loop.insert(loop.end(), corners.begin(), corners.begin() + static_cast<ptrdiff_t>(start));
      if (reversed) std::reverse(loop.begin(), loop.end());
      MapBuilder b;
      b.sector({room, loop});
      Map map = b.build();
      std::vector<check::WallLoop> walls;
      check::loopsof(map, 0, walls);
      ASSERT_EQ(walls.size(), 2u);
      std::vector<int> depth(2), parent(2);
      check::nest(map, walls, {depth, parent});
      EXPECT_EQ(depth[1], 1);
      EXPECT_EQ(parent[1], 0);
    }
  }
}

}  // namespace
}  // namespace torvanel
