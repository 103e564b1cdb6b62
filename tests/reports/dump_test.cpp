// Case 0: one sector's walls.
#include <gtest/gtest.h>

#include "support/harness.h"
#include "support/maps.h"

namespace torvanel {
namespace {

using testing::kBanner;
using testing::polygon;
using testing::square;

// Case 0 is a report as well, so it ends with status 1 even when it succeeds.
class Dump : public testing::ToolTest {};

TEST_F(Dump, ListsTheWallsWithTheirLinks) {
  MapBuilder b;
  sectortype room;
  room.floorpicnum = 111;
  room.ceilingpicnum = 110;
  // Ten walls in sector 0 make sector 1 start at wall 10, so the test can tell map-wide wall
  // numbers from numbers within the sector. Sector 2 then owns 14..17, and its last wall shares
  // the edge at x = 1024 with wall 11.
  b.sector({polygon(10)});
  b.sector({square(0, 0, 1024)}, room);
  b.sector({square(1024, 0, 1024)});
  writemap(b.build());
  auto r = runtool({"0", "1"});
  EXPECT_EQ(r.out, std::string(kBanner) +
                       "\nsector 1, 4 walls - floor pic 111, ceiling pic 110"
                       "\nwall 10, point2 11, nextwall -1, nextsector -1"
                       "\nwall 11, point2 12, nextwall 17, nextsector 2"
                       "\nwall 12, point2 13, nextwall -1, nextsector -1"
                       "\nwall 13, point2 10, nextwall -1, nextsector -1");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.waits.empty());
}

TEST_F(Dump, EmptyOrNegativeWallCountListsNoWall) {
  // A negative count is printed as it stands, and the listing ends after the heading.
  for (int16_t wallnum : {int16_t{0}, int16_t{-3}}) {
    Map map;
    map.walls.resize(2);
    sectortype s;
    s.wallptr = 1;
    s.wallnum = wallnum;
    map.sectors.push_back(s);
    writemap(map);
    EXPECT_EQ(runtool({"0", "0"}).out, std::string(kBanner) + "\nsector 0, " +
                                           std::to_string(wallnum) +
                                           " walls - floor pic 0, ceiling pic 0");
  }
}

TEST_F(Dump, PausesAfterThe22ndAnd45thWall) {
  // The first pause follows 22 wall lines and the next one 23 more, even when no wall is left to
  // list. The heading is not counted.
  for (auto [walls, pauses] : {std::pair{21, 0}, std::pair{22, 1}, std::pair{45, 2}}) {
    MapBuilder b;
    b.sector({polygon(walls)});
    writemap(b.build());
    // Three keys are more than any row needs, and n does not end the listing: with 45 walls the
    // second pause still comes.
    auto r = runtool({"0", "0"}, std::string(3, 'n'));
    ASSERT_EQ(r.waits.size(), static_cast<size_t>(pauses)) << walls;
    for (size_t p = 0; p < r.waits.size(); ++p) {
      std::string upto = r.out.substr(0, r.waits[p]);
      int line = p == 0 ? 21 : 44;  // the last wall line before the pause, from wall 0
      // The remainder closes the loop: in a 22-wall polygon wall 21 goes back to 0, while among 45
      // walls it goes on to 22.
      EXPECT_TRUE(upto.ends_with("\nwall " + std::to_string(line) + ", point2 " +
                                 std::to_string((line + 1) % walls) +
                                 ", nextwall -1, nextsector -1\n---- More ----"));
    }
  }
}

TEST_F(Dump, SectorOrWallsOutsideTheMapAreRefused) {
  Map map;
  map.walls.resize(4);
  sectortype s;
  // Three walls from wall 2 end at 2 + 3 - 1 = 4, one past the last wall, 3.
  s.wallptr = 2;
  s.wallnum = 3;
  map.sectors.push_back(s);
  writemap(map);
  EXPECT_EQ(runtool({"0", "1"}).out, std::string(kBanner) + "\nno sector 1, the map has 1 sectors");
  EXPECT_EQ(runtool({"0", "-1"}).out,
            std::string(kBanner) + "\nno sector -1, the map has 1 sectors");
  auto r = runtool({"0", "0"});
  EXPECT_EQ(r.out,
            std::string(kBanner) + "\nsector 0 has walls 2 to 4, outside the 4 walls of the map");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace torvanel
