// Zero-width pairs of every shape, open, blocking and masked: --fix keeps what the engine did
// with them, and no wall is left linked into its own sector or solid on the pair's line.
#include <gtest/gtest.h>

#include "check/check.h"
#include "check/geometry.h"
#include "support/checker.h"
#include "support/harness.h"
#include "support/looprules.h"
#include "support/maps.h"
#include "support/places.h"

namespace torvanel {
namespace {

using check::Kind;
using testing::square;

constexpr int32_t kRoomHeight = 32768;

struct Shape {
  const char* name;
  std::vector<Loop> loops;  // of sector 0
  Corner p, q;              // the pair's line
  int loopsafter;           // sector 0's loops once an open pair is gone
  // The sectors of sector 0's area beside a blocking pair: the loops it kept apart, and for a
  // slit to a hole, the hole that touched the outline cut off; and the walls added: the new
  // sector's, and two open walls for each cut.
  int piecesbeside;
  int wallsadded;
  // Out of a loop, from a corner where its loop runs on: the new sector beside a blocking
  // pair runs from its tip to the solid wall beside its base, so that the loop does not pass
  // that corner twice.
  bool spike = false;
  // A line from corner to corner of the outline: a blocking pair splits the sector in two
  // along it, the pair's walls joining the parts.
  bool chord = false;
};

// The spike's sector with 40 corners more along its lower wall, after the spike: a pair among
// many walls of its sector.
Loop spikeofmanywalls() {
  Loop loop{{0, 0}, {1024, 0}, {1024, 1024}, {512, 1024}, {512, 600}, {512, 1024}};
  for (int32_t x = 500; x > 0; x -= 500 / 41) loop.push_back({x, 1024});
  loop.push_back({0, 1024});
  return loop;
}

std::vector<Shape> shapes() {
  return {
      {"a loop of two walls",
       {square(0, 0, 1024), {{256, 512}, {768, 512}}},
       {256, 512},
       {768, 512},
       1,
       1,
       4},
      {"a spike",
       {{{0, 0}, {1024, 0}, {1024, 1024}, {512, 1024}, {512, 600}, {512, 1024}, {0, 1024}}},
       {512, 1024},
       {512, 600},
       1,
       1,
       3,
       true},
      {"a spike in a sector of many walls",
       {spikeofmanywalls()},
       {512, 1024},
       {512, 600},
       1,
       1,
       3,
       true},
      {"a slit to a hole",
       {{{0, 0},
         {512, 0},
         {512, 300},
         {400, 300},
         {400, 524},
         {624, 524},
         {624, 300},
         {512, 300},
         {512, 0},
         {1024, 0},
         {1024, 1024},
         {0, 1024}}},
       {512, 0},
       {512, 300},
       2,
       3,
       8},
      {"a line across the sector",
       {{{0, 0}, {512, 0}, {1024, 0}, {1024, 1024}, {512, 1024}, {0, 1024}},
        {{512, 0}, {512, 1024}}},
       {512, 0},
       {512, 1024},
       1,
       2,
       0,
       false,
       true},
      {"a pair joining two loops",
       {square(0, 0, 512), square(512, 0, 512)},
       {512, 0},
       {512, 512},
       1,
       2,
       4},
  };
}

struct Look {
  const char* name;
  int16_t cstat;
  int16_t overpicnum;
};
constexpr Look kLooks[] = {{"open", 0, 0}, {"blocking", 1, 0}, {"masked", 16, 20}};

// The walls of the map that lie along the segment pq.
std::vector<int16_t> alongline(const Map& map, Corner p, Corner q) {
  std::vector<int16_t> found;
  check::Point a = check::mappoint(p.x, p.y), b = check::mappoint(q.x, q.y);
  auto on = [&](check::Point c) {
    return check::turn(a, b, c) == 0 && std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) &&
           std::min(a.y, b.y) <= c.y && c.y <= std::max(a.y, b.y);
  };
  for (int16_t w = 0; w < map.numwalls(); ++w) {
    check::Point c = check::startof(map, w), d = check::endof(map, w);
    if (c != d && on(c) && on(d)) found.push_back(w);
  }
  return found;
}

class ZeroPairs : public testing::CheckerTest {};

TEST_F(ZeroPairs, EachShapeKeepsWhatTheEngineDid) {
  for (const Shape& shape : shapes()) {
    for (const Look& look : kLooks) {
      SCOPED_TRACE(std::string(shape.name) + ", " + look.name);
      MapBuilder b;
      b.sector(shape.loops, testing::tiledroom(), testing::tiledwall());
      b.header().posx = 100;
      b.header().posy = 100;
      Map map = b.build();
      map.sector(0).ceilingz = -kRoomHeight;  // open, for sight
      auto pair = alongline(map, shape.p, shape.q);
      ASSERT_EQ(pair.size(), 2u);
      for (int16_t w : pair) {
        ASSERT_EQ(map.wall(w).nextwall, pair[0] + pair[1] - w);  // linked to each other
        map.wall(w).cstat = look.cstat;
        map.wall(w).overpicnum = look.overpicnum;
      }
      writemap(map);
      auto c = check();
      EXPECT_NE(
          c.out.find(
              std::string("\nzero-width wall pairs (zero-pairs): 1 warning\n  sector 0: walls ") +
              std::to_string(pair[0]) + " and " + std::to_string(pair[1]) +
              " run both ways along one line, a zero-width pair (" + look.name +
              ", linked to each other)\n"),
          std::string::npos)
          << c.out;
      EXPECT_NE(c.out.find("\nwall links (wall-links): none\n"), std::string::npos) << c.out;
      auto r = check({"--fix"});
      EXPECT_EQ(r.status, 0) << r.out;
      Map fixed = readmap();
      auto after = check::checkmap(fixed);
      for (Kind kind : {Kind::zeropairs, Kind::walllinks, Kind::loopwinding, Kind::sectorpieces})
        EXPECT_EQ(after[static_cast<size_t>(kind)].findings.size(), 0u) << r.out;
      EXPECT_EQ(testing::messages(check::checkkind(fixed, Kind::looptouches)),
                std::vector<std::string>{})
          << r.out;
      EXPECT_EQ(testing::placeschanged(map, fixed, 40), std::vector<std::string>{});
      EXPECT_EQ(testing::sightchanged(map, fixed, 24).changed, std::vector<std::string>{});
      EXPECT_EQ(testing::traceschanged(map, fixed, 24).other, std::vector<std::string>{});
      auto line = alongline(fixed, shape.p, shape.q);
      if (look.cstat == 0) {
        EXPECT_EQ(line.size(), 0u) << r.out;
        EXPECT_EQ(fixed.numwalls(), map.numwalls() - 2);
        EXPECT_EQ(fixed.numsectors(), 1);
        std::vector<check::WallLoop> loops;
        check::loopsof(fixed, 0, loops);
        EXPECT_EQ(loops.size(), static_cast<size_t>(shape.loopsafter));
      } else if (shape.chord) {
        ASSERT_EQ(fixed.numsectors(), 2) << r.out;
        EXPECT_EQ(fixed.numwalls(), map.numwalls());
        ASSERT_EQ(line.size(), 2u) << r.out;
        for (int16_t w : line) {
          EXPECT_EQ(fixed.wall(w).nextwall, line[0] + line[1] - w);
          EXPECT_EQ(fixed.wall(w).cstat, look.cstat);
          EXPECT_EQ(fixed.wall(w).overpicnum, look.overpicnum);
        }
        EXPECT_EQ(fixed.sector(1).floorz, fixed.sector(0).floorz);
      } else {
        // The pair's walls face a new sector between them, and keep their look; the loops it
        // kept apart are pieces of their own. Beside a spike's base, the new sector takes a
        // piece of the solid wall there.
        ASSERT_EQ(fixed.numsectors(), shape.piecesbeside + 1) << r.out;
        EXPECT_EQ(fixed.sector(1).wallnum, 3);
        EXPECT_EQ(fixed.sector(1).floorz, fixed.sector(0).floorz);
        EXPECT_EQ(fixed.numwalls(), map.numwalls() + shape.wallsadded);
        ASSERT_EQ(line.size(), 2u) << r.out;
        for (int16_t w : line) {
          EXPECT_NE(fixed.wall(w).nextwall, -1);
          EXPECT_EQ(fixed.wall(w).cstat, look.cstat);
          EXPECT_EQ(fixed.wall(w).overpicnum, look.overpicnum);
        }
        int solid = 0;
        for (int w = fixed.sector(1).wallptr; w < fixed.sector(1).wallptr + 3; ++w)
          solid += fixed.walls[static_cast<size_t>(w)].nextsector == -1;
        EXPECT_EQ(solid, shape.spike ? 1 : 0) << r.out;
      }
      auto again = check({"--fix"});
      EXPECT_NE(again.out.find("\nnothing to mend; nothing written\n"), std::string::npos)
          << again.out;
    }
  }
}

// Open pairs of every shape in one sector, cut out one after another from the loops the ones
// before left: the wall that a square shares with the outline (first, by the walls' order),
// then a spike and a slit to a hole in the outline they make, and a line inside it. One
// outline and the hole are left.
TEST_F(ZeroPairs, OpenPairsOfOneSectorAreCutOutTogether) {
  Loop outline{{0, 0},     {256, 0},   {256, 200}, {256, 0},     {512, 0},
               {512, 300}, {400, 300}, {400, 524}, {624, 524},   {624, 300},
               {512, 300}, {512, 0},   {2048, 0},  {2048, 1024}, {0, 1024}};
  MapBuilder b;
  b.sector({square(2048, 0, 1024), outline, {{1200, 700}, {1600, 700}}}, testing::tiledroom(),
           testing::tiledwall());
  b.header().posx = 100;
  b.header().posy = 100;
  Map map = b.build();
  map.sector(0).ceilingz = -kRoomHeight;
  writemap(map);
  auto r = check({"--fix"});
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* shape : {"a spike", "a slit", "a loop of two walls", "that joined two loops"})
    EXPECT_NE(r.out.find(std::string("an open zero-width pair of sector 0, ") + shape + "\n"),
              std::string::npos)
        << shape << "\n"
        << r.out;
  Map fixed = readmap();
  EXPECT_EQ(fixed.numwalls(), map.numwalls() - 8);
  std::vector<check::WallLoop> loops;
  check::loopsof(fixed, 0, loops);
  EXPECT_EQ(loops.size(), 2u);
  EXPECT_EQ(check::checkkind(fixed, Kind::zeropairs).findings.size(), 0u);
  EXPECT_EQ(testing::looprules(fixed), testing::LoopRules{});
  EXPECT_EQ(testing::placeschanged(map, fixed, 40), std::vector<std::string>{});
  EXPECT_EQ(testing::sightchanged(map, fixed, 24).changed, std::vector<std::string>{});
  EXPECT_EQ(testing::traceschanged(map, fixed, 24).other, std::vector<std::string>{});
  auto again = check({"--fix"});
  EXPECT_NE(again.out.find("\nnothing to mend; nothing written\n"), std::string::npos) << again.out;
}

// Four walls along one line, two each way, in the order p to q, p to q, q to p, q to p: each
// wall pairs with the first free wall after it that runs the other way, so the first with the
// third and the second with the fourth.
TEST_F(ZeroPairs, WallsAlongOneLinePairInTheirOrder) {
  Corner p{256, 512}, q{768, 512};
  MapBuilder b;
  b.sector({square(0, 0, 1024),
            {p, q, {512, 700}},
            {p, q, {512, 800}},
            {q, p, {512, 300}},
            {q, p, {512, 200}}},
           testing::tiledroom(), testing::tiledwall());
  Map map = b.build();
  ASSERT_EQ(alongline(map, p, q), (std::vector<int16_t>{4, 7, 10, 13}));
  for (walltype& wall : map.walls) wall.nextwall = wall.nextsector = -1;
  EXPECT_EQ(testing::messages(check::checkkind(map, Kind::zeropairs)),
            (std::vector<std::string>{
                "sector 0: walls 4 and 10 run both ways along one line, a zero-width pair "
                "(solid, drawn from both sides)",
                "sector 0: walls 7 and 13 run both ways along one line, a zero-width pair "
                "(solid, drawn from both sides)"}));
}

// The engine takes a wall with a nextsector for a portal whatever its nextwall says: a pair
// whose walls are both portals but not linked to each other (here the second names a third
// wall) lets the player, sight and shots through, and goes as an open pair does, where made
// solid it would wall the room in two. With one solid wall, the line stops everything already.
TEST_F(ZeroPairs, APairOfPortalsIsOpenWhateverItsNextwallsSay) {
  Corner p{512, 0}, q{512, 512};
  for (bool solidone : {false, true}) {
    SCOPED_TRACE(solidone ? "one wall solid" : "both portals");
    MapBuilder b;
    b.sector({square(0, 0, 512), square(512, 0, 512)}, testing::tiledroom(), testing::tiledwall());
    b.header().posx = 100;
    b.header().posy = 100;
    Map map = b.build();
    map.sector(0).ceilingz = -kRoomHeight;
    auto pair = alongline(map, p, q);
    ASSERT_EQ(pair.size(), 2u);
    map.wall(pair[1]).nextwall = 0;
    if (solidone) map.wall(pair[1]).nextwall = map.wall(pair[1]).nextsector = -1;
    writemap(map);
    EXPECT_NE(
        check().out.find(format(
            "\n  sector 0: walls %d and %d run both ways along one line, a zero-width "
            "pair (%s)\n",
            pair[0], pair[1],
            solidone ? "solid, drawn from both sides" : "open, portals not linked to each other")),
        std::string::npos)
        << check().out;
    auto r = check({"--fix"});
    EXPECT_EQ(r.status, 0) << r.out;
    Map fixed = readmap();
    EXPECT_EQ(alongline(fixed, p, q).size(), solidone ? 2u : 0u) << r.out;
    if (solidone) {
      for (int16_t w : alongline(fixed, p, q)) EXPECT_EQ(fixed.wall(w).nextsector, -1) << r.out;
    } else {
      EXPECT_EQ(fixed.numsectors(), 1) << r.out;
      EXPECT_EQ(testing::placeschanged(map, fixed, 40), std::vector<std::string>{});
    }
    EXPECT_EQ(testing::sightchanged(map, fixed, 24).changed, std::vector<std::string>{});
    auto after = check::checkmap(fixed);
    for (Kind kind : {Kind::walllinks, Kind::sectorpieces})
      EXPECT_EQ(after[static_cast<size_t>(kind)].findings.size(), 0u) << r.out;
  }
}

// A blocking pair with no room for a sector beside it stays linked as it was, a warning.
TEST_F(ZeroPairs, ABlockingPairWithoutRoomStaysLinked) {
  MapBuilder b;
  b.sector({square(0, 0, 1024), {{256, 512}, {768, 512}}}, testing::tiledroom(),
           testing::tiledwall());
  for (int i = 1; i < kMaxSectors; ++i)
    b.sector({square(2000 + 100 * i, 0, 64)}, testing::tiledroom(), testing::tiledwall());
  Map map = b.build();
  map.walls[4].cstat = 1;
  writemap(map);
  auto r = check({"--fix"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\nnothing to mend; nothing written\n"), std::string::npos) << r.out;
  EXPECT_EQ(readmap().walls[4].nextwall, 5);
  EXPECT_NE(check().out.find(
                "\nzero-width wall pairs (zero-pairs): 1 warning\n  sector 0: walls 4 and 5 run "
                "both ways along one line, a zero-width pair (blocking, linked to "
                "each other)\n"),
            std::string::npos);
}

}  // namespace
}  // namespace torvanel
