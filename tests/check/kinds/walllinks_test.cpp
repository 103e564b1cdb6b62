// Wall links: rebuilt from the corners, a wall paired with its only reverse edge.
#include <gtest/gtest.h>

#include "check/check.h"
#include "support/checker.h"
#include "support/harness.h"

namespace torvanel {
namespace {

using check::Kind;
using testing::square;
using testing::tworooms;

class WallLinks : public testing::FixTest {};

// Links rebuilt from the corners: each case spoils the two rooms' map and names the links the
// mend leaves.
TEST_F(WallLinks, LinksAreRebuiltFromTheCorners) {
  struct Case {
    const char* name;
    void (*spoil)(Map&);
    int16_t wall, nextwall, nextsector;
  } cases[] = {
      {"own-sector pair",
       [](Map& m) {
         m.walls[0].nextwall = 2, m.walls[0].nextsector = 0;
         m.walls[2].nextwall = 0, m.walls[2].nextsector = 0;
       },
       0, -1, -1},
      {"one-sided link", [](Map& m) { m.walls[1].nextsector = -1; }, 1, 7, 1},
      {"solid partner", [](Map& m) { m.walls[7].nextwall = m.walls[7].nextsector = -1; }, 7, 1, 0},
      // Neither linked: a wall the map's maker left solid stays solid.
      {"both solid",
       [](Map& m) {
         m.walls[1].nextwall = m.walls[1].nextsector = -1;
         m.walls[7].nextwall = m.walls[7].nextsector = -1;
       },
       1, -1, -1},
      // The same while another wall's link is rebuilt: a pair that nothing links to stays
      // solid too.
      {"both solid, another link rebuilt",
       [](Map& m) {
         m.walls[1].nextwall = m.walls[1].nextsector = -1;
         m.walls[7].nextwall = m.walls[7].nextsector = -1;
         m.walls[0].nextwall = 99;
       },
       1, -1, -1},
      {"link outside the table", [](Map& m) { m.walls[1].nextwall = 99; }, 1, 7, 1},
      {"wrong reverse edge", [](Map& m) { m.walls[1].nextwall = 5; }, 1, 7, 1},
  };
  for (const Case& c : cases) {
    Map map = tworooms();
    c.spoil(map);
    writemap(map);
    auto r = fix();
    EXPECT_EQ(r.status, 0) << c.name << r.out;
    Map after = readmap();
    const walltype& w = after.walls[static_cast<size_t>(c.wall)];
    EXPECT_EQ(w.nextwall, c.nextwall) << c.name;
    EXPECT_EQ(w.nextsector, c.nextsector) << c.name;
    EXPECT_TRUE(check::checkkind(after, Kind::walllinks).findings.empty()) << c.name;
  }
}

// Two sectors overlap on the other side of room 0's wall 1: that wall has two reverse edges.
// A mutual link to one of them stays; any other link there becomes solid.
TEST_F(WallLinks, AWallWithTwoReverseEdges) {
  MapBuilder b;
  b.sector({square(0, 0, 64)}, testing::tiledroom(), testing::tiledwall());
  b.sector({square(64, 0, 64)}, testing::tiledroom(), testing::tiledwall());
  b.sector({square(64, 0, 64)}, testing::tiledroom(), testing::tiledwall());
  Map map = b.build();
  ASSERT_EQ(map.walls[11].x, 64);  // sector 2's wall 11 runs along wall 1 too, the other way
  ASSERT_EQ(map.walls[11].y, 64);
  map.walls[1].nextwall = 7, map.walls[1].nextsector = 1;
  map.walls[7].nextwall = 1, map.walls[7].nextsector = 0;
  writemap(map);
  fix();
  EXPECT_EQ(readmap().walls[1].nextwall, 7) << "kept: mutual, and one of its reverse edges";
  // So too when its nextsector names another sector: made solid, it would leave wall 7
  // pointing at a wall that does not point back, which the guard would refuse.
  map.walls[1].nextsector = 2;
  writemap(map);
  auto r = fix();
  EXPECT_EQ(r.out.find("would leave new errors"), std::string::npos) << r.out;
  EXPECT_EQ(readmap().walls[1].nextwall, 7) << r.out;
  map.walls[1].nextsector = 1;
  map.walls[7].nextwall = -1, map.walls[7].nextsector = -1;
  writemap(map);
  fix();
  EXPECT_EQ(readmap().walls[1].nextwall, -1) << "made solid: no one reverse edge";
}

}  // namespace
}  // namespace torvanel
