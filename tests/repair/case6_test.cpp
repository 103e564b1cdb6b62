// Case 6: door tracks and sound sprites.
#include <gtest/gtest.h>

#include "examplemaps.h"
#include "support/harness.h"
#include "support/maps.h"

namespace torvanel {
namespace {

using testing::kBanner;
using testing::measured;
using testing::readbytes;
using testing::square;

// lotag decides whether case 6 acts on the sector and which sound tags its sprite gets; floorz
// becomes the sprite's z.
sectortype tagged(int16_t lotag, int32_t floorz = 0) {
  sectortype s;
  s.lotag = lotag;
  s.floorz = floorz;
  return s;
}

class DoorFix : public testing::ToolTest {
 protected:
  // Runs case 6 on a door sector whose four walls have the given (dx, dy) to their point2.
  std::string tracks(const std::vector<Corner>& sides) {
    // Each wall gets its own start corner and side, so the four lengths can be chosen freely and
    // need not close a loop.
    std::vector<std::pair<Corner, Corner>> walls;
    for (size_t i = 0; i < sides.size(); ++i)
      walls.push_back({{0, static_cast<int32_t>(100 * i)}, sides[i]});
    writemap(measured(walls, tagged(20)));
    auto r = runtool({"6"}, "y");
    EXPECT_EQ(r.status, 0);
    // The searched text is 16 characters long, so line + 16 is the first wall number, and the cut
    // ends before " are". Without such a line the whole output is returned, which makes a failed
    // comparison readable.
    size_t line = r.out.find("\nsector 0 walls ");
    return line == std::string::npos
               ? r.out
               : r.out.substr(line + 16, r.out.find(" are", line) - line - 16);
  }
};

// Lengths 64, 8, 64, 8 pick walls 1 and 3. With four equal lengths the tie goes to the lowest
// numbers, 0 and 1.
TEST_F(DoorFix, TheTwoShortestWallsAreOriented) {
  EXPECT_EQ(tracks({{64, 0}, {0, 8}, {64, 0}, {0, 8}}), "1 3");
  EXPECT_EQ(tracks({{8, 0}, {0, 8}, {8, 0}, {0, 8}}), "0 1");
  EXPECT_EQ(tracks({{10, 0}, {0, 5}, {5, 0}, {0, 20}}), "1 2");
  // Squared lengths 80 and 65 both measure 8: the lower wall wins, though 65 is shorter.
  EXPECT_EQ(tracks({{8, 4}, {8, 1}, {30, 0}, {30, 0}}), "0 1");
}

TEST_F(DoorFix, OnlyBit4IsSetAndTheReportIsExact) {
  Map map = measured({{{0, 0}, {64, 0}}, {{64, 0}, {0, 8}}, {{64, 8}, {-64, 0}}, {{0, 8}, {0, -8}}},
                     tagged(21, 4096));
  // Wall 1 starts with other bits set, so 0x41 must become 0x45 and not plain 4. Wall 3 already
  // has the bit and must keep it, which setting allows and toggling would not.
  map.walls[1].cstat = 0x41;
  map.walls[3].cstat = 4;
  writemap(map);
  auto r = runtool({"6"}, "y");
  EXPECT_EQ(r.out, std::string(kBanner) +
                       "\nfix doors and elevators..."
                       "\nsector 0 walls 1 3 are now floor oriented"
                       "\nsprite 0 (33,1,4096) sect 0, hi 0, lo 258 "
                       "\nOk? (Y/n) \n\nWriting new map...");
  Map after = readmap();
  EXPECT_EQ(after.walls[1].cstat, 0x45);
  EXPECT_EQ(after.walls[3].cstat, 4);
  EXPECT_EQ(after.walls[0].cstat, 0);
  // The whole record is compared, so the fields not assigned here, such as hitag, must have their
  // default values in the new sprite.
  spritetype expected;
  expected.x = 33;
  expected.y = 1;
  expected.z = 4096;
  expected.picnum = 5;
  expected.clipdist = 32;
  expected.xrepeat = 32;
  expected.yrepeat = 32;
  expected.lotag = 258;
  ASSERT_EQ(after.numsprites(), 1);
  EXPECT_EQ(after.sprites[0], expected);
}

// The sides have zero length, so the position can come from nothing but the corners of walls 0 and
// 1. From (0,0) to (0,64) the midpoint (0,32) moves one unit each way to (-1,33). In the last row
// -3 / 2 truncates to -1, and adding 1 gives 0; rounding down would give -1.
TEST_F(DoorFix, SpriteStandsOffTheMidpointOfTheFirstTwoCorners) {
  struct Case {
    Corner w0, w1;
    int32_t x, y;
  } cases[] = {
      {{0, 0}, {64, 0}, 33, 1}, {{0, 0}, {0, 64}, -1, 33}, {{64, 0}, {0, 0}, 33, -1},
      {{0, 64}, {0, 0}, 1, 33}, {{-3, 0}, {0, 0}, 0, 1},
  };
  for (const Case& c : cases) {
    Map map = measured({{c.w0, {0, 0}}, {c.w1, {0, 0}}, {{0, 0}, {0, 0}}}, tagged(17, -512));
    writemap(map);
    ASSERT_EQ(runtool({"6"}, "y").status, 0);
    Map after = readmap();
    ASSERT_EQ(after.numsprites(), 1);
    EXPECT_EQ(after.sprites[0].x, c.x);
    EXPECT_EQ(after.sprites[0].y, c.y);
    EXPECT_EQ(after.sprites[0].z, -512);
    EXPECT_EQ(after.sprites[0].lotag, 71);
    EXPECT_EQ(after.sprites[0].hitag, 73);
    EXPECT_EQ(after.walls, map.walls) << "elevator walls are not touched";
  }
}

// Orienting needs exactly four walls, but the sprite needs just the first two corners, so a
// triangle skips the first step and not the second.
TEST_F(DoorFix, DoorWithoutFourWallsStillGetsItsSprite) {
  MapBuilder b;
  b.sector({{{0, 0}, {64, 0}, {0, 64}}}, tagged(20));
  writemap(b.build());
  auto r = runtool({"6"}, "y");
  EXPECT_EQ(r.out, std::string(kBanner) +
                       "\nfix doors and elevators..."
                       "\nsector 0 has 3 walls, only 4 wall sectors operated on..."
                       "\nsprite 0 (33,1,0) sect 0, hi 0, lo 258 "
                       "\nOk? (Y/n) \n\nWriting new map...");
}

TEST_F(DoorFix, FullSpriteTableGetsTheLimitMessage) {
  MapBuilder b;
  b.sector({square(0, 0, 64)}, tagged(16));
  b.sector({square(100, 0, 64)}, tagged(18));
  Map map = b.build();
  // One slot is left below the maximum of 4096. The first sector's sprite takes it as number 4095,
  // and the second sector gets the message in place of its sprite line; the run still asks and
  // writes.
  map.sprites.resize(4095);
  writemap(map);
  auto r = runtool({"6"}, "y");
  EXPECT_EQ(r.out, std::string(kBanner) +
                       "\nfix doors and elevators..."
                       "\nsprite 4095 (33,1,0) sect 0, hi 73, lo 71 "
                       "\nnot adding music sprite, max of 4096 sprites reached"
                       "\nOk? (Y/n) \n\nWriting new map...");
  EXPECT_EQ(readmap().numsprites(), 4096);
}

// Tags 15 and 22 lie just outside the tags 16 to 21 that the other tests use, and neither sector
// is touched.
TEST_F(DoorFix, NoDoorsAskAndWriteTheSameMap) {
  MapBuilder b;
  b.sector({square(0, 0, 64)}, tagged(15));
  b.sector({square(100, 0, 64)}, tagged(22));
  writemap(b.build());
  auto old = readbytes(mappath());
  auto r = runtool({"6"}, "y");
  EXPECT_EQ(r.out, std::string(kBanner) +
                       "\nfix doors and elevators...\nOk? (Y/n) \n\nWriting new map...");
  EXPECT_EQ(readbytes(mappath()), old);
}

TEST_F(DoorFix, RefusalDiscardsEverything) {
  writemap(demomap());
  auto old = readbytes(mappath());
  auto r = runtool({"6"}, "n");
  EXPECT_TRUE(r.out.ends_with("\nOk? (Y/n) "));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readbytes(mappath()), old);
}

TEST_F(DoorFix, OnePagerCountForAllLines) {
  MapBuilder b;
  for (int i = 0; i < 12; ++i) b.sector({square(100 * i, 0, 64)}, tagged(20));
  writemap(b.build());
  // The x answers the pause and the y answers the question. Each door prints two lines, and both
  // kinds add to the same count.
  auto r = runtool({"6"}, "xy");
  ASSERT_EQ(r.waits.size(), 2u);  // one pause, then the question
  // 24 lines: the 22nd is the sprite line of the 11th door.
  EXPECT_TRUE(r.out.substr(0, r.waits[0]).ends_with("sect 10, hi 0, lo 258 \n---- More ----"));
}

// A single wall has no second corner to take a midpoint with. The output lacks the "fix doors and
// elevators" heading, so the check runs before the work starts.
TEST_F(DoorFix, TooFewWallsForTheSpriteIsRefusedBeforeAnyChange) {
  Map map = measured({{{0, 0}, {3, 4}}}, tagged(19));
  writemap(map);
  auto old = readbytes(mappath());
  auto r = runtool({"6"}, "y");
  EXPECT_EQ(r.out,
            std::string(kBanner) +
                "\nsector 0 has 1 walls from wall 0, too few inside the map for its sound sprite");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readbytes(mappath()), old);
}

}  // namespace
}  // namespace torvanel
