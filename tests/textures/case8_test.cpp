// Case 8: the random retexturing, worked out by hand from the generator and the rank rule.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/harness.h"
#include "support/maps.h"

namespace torvanel {
namespace {

using testing::kBanner;
using testing::readbytes;
using testing::square;
using testing::writetext;

sectortype heights(int32_t floorz, int32_t ceilingz, int16_t lotag = 0) {
  sectortype s;
  s.floorz = floorz;
  s.ceilingz = ceilingz;
  s.lotag = lotag;
  return s;
}

struct Tiles {
  int16_t floor, ceiling, wall;
  bool operator==(const Tiles&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Tiles& t) {
  return out << "floor " << t.floor << " ceiling " << t.ceiling << " wall " << t.wall;
}

class Retexture : public testing::ToolTest {
 protected:
  void SetUp() override {
    writetext(tilelistpath(),
              "walls\n100\n101\n102\nfloors\n110\n111\nceilings\n120\n121\n122\n123\n");
  }
  Tiles tilesof(const Map& map, int s) const {
    const sectortype& sector = map.sectors[static_cast<size_t>(s)];
    return {sector.floorpicnum, sector.ceilingpicnum,
            map.walls[static_cast<size_t>(sector.wallptr)].picnum};
  }
  static constexpr const char* kListRead = "\nread 3 walls, 2 floors, 4 ceilings";
};

// Seed 1 draws 346, 130, 10982, 1090, 11656, 7117. Floor pass: sector 0 starts a level and
// draws wall rank 346 % 3 + 1 = 2 (101) and floor rank 130 % 2 + 1 = 1 (110); sector 1, large
// at the same height, joins it; sector 2, small, finds no level from record 1 on and draws
// wall rank 3 (102) and floor rank 1 (110); sector 3, small, borrows from record 2. Ceiling
// pass: sector 0 draws rank 11656 % 4 + 1 = 1 (120), sector 1 joins, sector 2 draws rank
// 7117 % 4 + 1 = 2 (121), sector 3 borrows from sector 2, the nearest in height.
TEST_F(Retexture, WorkedExample) {
  MapBuilder b;
  b.sector({square(0, 0, 4096)}, heights(0, -1000));
  b.sector({square(10000, 0, 4096)}, heights(0, -1000));
  b.sector({square(0, 5000, 256)}, heights(500, -2000));
  b.sector({square(1000, 5000, 256)}, heights(400, -1500));
  Map map = b.build();
  map.walls[1].picnum = 55;
  writemap(map);
  auto r = runtool({"8", "1"});
  EXPECT_EQ(r.out, kBanner + std::string(kListRead) + "\nchanged 23 tiles\n\nWriting new map...");
  EXPECT_EQ(r.status, 0);
  Map after = readmap();
  EXPECT_EQ(tilesof(after, 0), (Tiles{110, 120, 101}));
  EXPECT_EQ(tilesof(after, 1), (Tiles{110, 120, 101}));
  EXPECT_EQ(tilesof(after, 2), (Tiles{110, 121, 102}));
  EXPECT_EQ(tilesof(after, 3), (Tiles{110, 121, 102}));
  EXPECT_EQ(after.walls[1].picnum, 55);
  EXPECT_EQ(after.walls[3].picnum, 101);
}

TEST_F(Retexture, RecordZeroIsNeverLentToASmallSector) {
  // Sector 0 is small and makes the first level; small sector 1 at the same height cannot
  // borrow it and draws anew (walls 10982 -> 102, floor 1090 -> 110); large sector 2 at that
  // height joins sector 0's level, the earliest.
  MapBuilder b;
  b.sector({square(0, 0, 64)}, heights(0, 0));
  b.sector({square(1000, 0, 64)}, heights(0, 0));
  b.sector({square(5000, 0, 4096)}, heights(0, 0));
  writemap(b.build());
  runtool({"8", "1"});
  Map after = readmap();
  EXPECT_EQ(tilesof(after, 0).wall, 101);
  EXPECT_EQ(tilesof(after, 1).wall, 102);
  EXPECT_EQ(tilesof(after, 2).wall, 101);
  // Ceiling pass: 11656 -> 120 for sector 0, 7117 -> 121 for sector 1, sector 2 joins 0.
  EXPECT_EQ(tilesof(after, 1).ceiling, 121);
  EXPECT_EQ(tilesof(after, 2).ceiling, 120);
}

TEST_F(Retexture, BorrowedRecordsAreNeverJoined) {
  // 0: large level at 0 (346, 130). 1: small at 50, no record from 1 on: draws (10982, 1090).
  // 2: small at 60 borrows from 1. 3: large at 60: record 2 is borrowed, so it draws
  // (11656 -> wall rank 11656 % 3 + 1 = 2, i.e. 101; 7117 -> floor rank 2, i.e. 111).
  MapBuilder b;
  b.sector({square(0, 0, 4096)}, heights(0, 0));
  b.sector({square(9000, 0, 64)}, heights(50, 0));
  b.sector({square(9100, 0, 64)}, heights(60, 0));
  b.sector({square(20000, 0, 4096)}, heights(60, 0));
  writemap(b.build());
  runtool({"8", "1"});
  Map after = readmap();
  EXPECT_EQ(tilesof(after, 2).wall, 102);
  EXPECT_EQ(tilesof(after, 3).wall, 101);
  EXPECT_EQ(tilesof(after, 3).floor, 111);
}

TEST_F(Retexture, NeighbourAtTheSameHeightMakesASectorLarge) {
  // Both small, touching, same floor: in the floor pass sector 1 is large and joins sector 0.
  // Their ceilings differ, so in the ceiling pass sector 1 is small with no record to borrow
  // from and draws its own.
  MapBuilder b;
  b.sector({square(0, 0, 64)}, heights(0, 0));
  b.sector({square(64, 0, 64)}, heights(0, -8));
  writemap(b.build());
  runtool({"8", "1", "2147483647"});
  Map after = readmap();
  EXPECT_EQ(tilesof(after, 1).floor, tilesof(after, 0).floor);
  EXPECT_EQ(tilesof(after, 1).wall, 101);
  EXPECT_EQ(tilesof(after, 0).ceiling, 122);  // 10982 % 4 + 1 = 3
  EXPECT_EQ(tilesof(after, 1).ceiling, 122);  // 1090 % 4 + 1 = 3
}

TEST_F(Retexture, ThresholdDecidesSmallOrLarge) {
  // Levels at 0 (wall 101) and at 100 (wall 102). A square of side 64 at height 5 sums to 256:
  // small, it borrows from record 1 (102); large, it finds no level at 5 and draws
  // 11656 % 3 + 1 = 2 (101).
  for (auto [len, wall] : {std::pair{"256", 102}, std::pair{"255", 101}, std::pair{"-1", 101}}) {
    MapBuilder b;
    b.sector({square(0, 0, 4096)}, heights(0, 0));
    b.sector({square(5000, 0, 4096)}, heights(100, 0));
    b.sector({square(20000, 0, 64)}, heights(5, 0));
    writemap(b.build());
    runtool({"8", "1", len});
    EXPECT_EQ(tilesof(readmap(), 2).wall, wall) << len;
  }
}

TEST_F(Retexture, TaggedSectorsAndTheWallsFacingThemKeepTile0) {
  MapBuilder b;
  b.sector({square(0, 0, 4096)}, heights(0, 0));
  b.sector({square(4096, 0, 4096)}, heights(0, 0, 16));
  Map map = b.build();
  writemap(map);
  runtool({"8", "1"});
  Map after = readmap();
  EXPECT_EQ(after.walls[1].picnum, 0) << "faces the elevator";
  EXPECT_EQ(after.walls[0].picnum, 101);
  EXPECT_EQ(tilesof(after, 1), (Tiles{0, 0, 0}));
  for (int w = 4; w < 8; ++w) EXPECT_EQ(after.walls[static_cast<size_t>(w)].picnum, 0);
}

TEST_F(Retexture, SameSeedSameMapAndTheClockSeedsZero) {
  MapBuilder b;
  for (int i = 0; i < 12; ++i)
    b.sector({square(5000 * i, 0, 64 * (i + 1))}, heights(100 * (i % 4), -100 * (i % 3)));
  writemap(b.build());
  auto original = readbytes(mappath());
  runtool({"8", "777"});
  auto first = readbytes(mappath());
  testing::writebytes(mappath(), original);
  runtool({"8", "777"});
  EXPECT_EQ(readbytes(mappath()), first);
  EXPECT_NE(first, original);
  // 65536 reads as 0: the clock seeds it, and a clock of 65536 + 777 gives seed 777.
  testing::writebytes(mappath(), original);
  clock = 65536 + 777;
  runtool({"8", "65536"});
  EXPECT_EQ(readbytes(mappath()), first);
}

TEST_F(Retexture, NoTile0StillDraws) {
  MapBuilder b;
  walltype done;
  done.picnum = 7;
  sectortype s = heights(0, 0);
  s.floorpicnum = s.ceilingpicnum = 9;
  b.sector({square(0, 0, 64)}, s, done);
  writemap(b.build());
  auto old = readbytes(mappath());
  auto r = runtool({"8", "1"});
  EXPECT_TRUE(r.out.ends_with("\nchanged 0 tiles\n\nWriting new map..."));
  EXPECT_EQ(readbytes(mappath()), old);
}

TEST_F(Retexture, EmptySectionIsRefusedBeforeAnythingIsWritten) {
  writetext(tilelistpath(), "walls\n100\nfloors\n110\nceilings\n");
  MapBuilder b;
  b.sector({square(0, 0, 64)}, heights(0, 0));
  writemap(b.build());
  auto old = readbytes(mappath());
  auto r = runtool({"8", "1"});
  EXPECT_EQ(
      r.out,
      kBanner +
          std::string(
              "\nread 1 walls, 1 floors, 0 ceilings\nno ceilings in the tile list to draw from"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readbytes(mappath()), old);
  std::filesystem::remove(tilelistpath());
  r = runtool({"8", "1"});
  EXPECT_EQ(
      r.out,
      kBanner +
          std::string("\nno existing list of tiles found\nno walls in the tile list to draw from"));
}

TEST_F(Retexture, MapWithoutOrdinarySectorsNeedsNoList) {
  std::filesystem::remove(tilelistpath());
  MapBuilder b;
  b.sector({square(0, 0, 64)}, heights(0, 0, 20));
  writemap(b.build());
  auto r = runtool({"8", "1"});
  EXPECT_EQ(
      r.out,
      kBanner +
          std::string("\nno existing list of tiles found\nchanged 0 tiles\n\nWriting new map..."));
  EXPECT_EQ(r.status, 0);
}

TEST_F(Retexture, RepeatedTilesNeverOverrunTheRank) {
  // Counted 3 walls for 1 member: ranks are drawn among the members.
  writetext(tilelistpath(), "walls\n100\n100\n100\nfloors\n110\nceilings\n120\n");
  MapBuilder b;
  b.sector({square(0, 0, 4096)}, heights(0, 0));
  writemap(b.build());
  auto r = runtool({"8", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(tilesof(readmap(), 0), (Tiles{110, 120, 100}));
}

// A small sector borrows the record nearest in height, the earliest of two at the same
// distance; where heights lie so far apart that their 32-bit distance wraps, the wrapped
// distance decides, as it always has: INT32_MAX is 1 from INT32_MIN.
TEST_F(Retexture, TheNearestHeightIsTheEarliestOnATieAndWrapsLikeTheEditor) {
  struct Case {
    int32_t first, second, small;
    int lender;  // the large sector whose tiles the small one gets
  } cases[] = {
      {100, 300, 200, 1},   {300, 100, 200, 1},           {100, 300, 290, 2},
      {100, 300, -5000, 1}, {INT32_MIN, 0, INT32_MAX, 1}, {0, INT32_MIN, INT32_MAX, 2},
  };
  writetext(tilelistpath(),
            "walls\n100\n101\n102\n103\n104\n105\n106\nfloors\n110\n111\n112\n113\n114\n"
            "115\nceilings\n120\n");
  for (const Case& c : cases) {
    MapBuilder b;
    b.sector({square(-90000, 0, 64)}, heights(7777, 0));  // sector 0: never lent
    b.sector({square(0, 0, 4096)}, heights(c.first, 0));
    b.sector({square(10000, 0, 4096)}, heights(c.second, 0));
    b.sector({square(20000, 0, 64)}, heights(c.small, 0));
    bool told = false;  // some seed's draws tell the two large sectors apart
    for (const char* seed : {"1", "2", "3", "4", "5"}) {
      writemap(b.build());
      runtool({"8", seed});
      Map after = readmap();
      if (tilesof(after, 1) == tilesof(after, 2)) continue;
      told = true;
      EXPECT_EQ(tilesof(after, 3).wall, tilesof(after, c.lender).wall)
          << c.first << " " << c.second << " " << c.small;
      EXPECT_EQ(tilesof(after, 3).floor, tilesof(after, c.lender).floor);
      break;
    }
    EXPECT_TRUE(told);
  }
}

// With hundreds of heights, the nearest lender is found in the word of ranks before or after
// a sector's own: large sectors every 100 units, each followed by a small one 40 above it (its
// nearest lender lies below) or 40 below the next (it lies above). Sector 0, never lent, sits
// below or above them all, so that some small sector's rank starts a word in the first case
// and ends one in the second.
TEST_F(Retexture, TheNearestHeightIsFoundAcrossManyHeights) {
  std::string list = "walls\n";
  for (int t = 1; t <= 400; ++t) list += std::to_string(t) + "\n";
  list += "floors\n";
  for (int t = 1; t <= 400; ++t) list += std::to_string(t) + "\n";
  writetext(tilelistpath(), list + "ceilings\n1\n");
  constexpr int32_t kLevels = 200;
  struct Family {
    int32_t sector0height, smalloffset, lenderstep;
  } families[] = {{-1000000, 40, 0}, {1000000, 60, 1}};
  for (const Family& f : families) {
    MapBuilder b;
    b.sector({square(-50000, 0, 4096)}, heights(f.sector0height, 0));
    for (int32_t n = 0; n < kLevels; ++n)
      b.sector({square(n * 5000, 0, 4096)}, heights(n * 100, 0));
    for (int32_t n = 0; n < kLevels; ++n)
      b.sector({square(n * 5000, 20000, 64)}, heights(n * 100 + f.smalloffset, 0));
    writemap(b.build());
    runtool({"8", "1"});
    Map after = readmap();
    for (int32_t n = 0; n + f.lenderstep < kLevels; ++n) {
      Tiles got = tilesof(after, 1 + kLevels + n);
      Tiles lender = tilesof(after, 1 + n + f.lenderstep);
      EXPECT_EQ(got.wall, lender.wall) << "height " << n * 100 + f.smalloffset;
      EXPECT_EQ(got.floor, lender.floor) << "height " << n * 100 + f.smalloffset;
    }
  }
  // Tagged sectors take ranks but lend nothing: here the nearest lender lies words away.
  struct Case {
    int32_t below, above, small;
    int lender;
  } cases[] = {{0, 3100, 1505, 1}, {-2000, 1600, 10, 2}};
  for (const Case& c : cases) {
    MapBuilder b;
    b.sector({square(-50000, 0, 4096)}, heights(-1000000, 0));
    b.sector({square(0, 0, 4096)}, heights(c.below, 0));
    b.sector({square(5000, 0, 4096)}, heights(c.above, 0));
    for (int32_t n = 1; n <= 150; ++n)
      b.sector({square(n * 5000, 20000, 64)},
               heights(c.small + n * (c.small < 1000 ? 10 : -10), 0, 1));
    b.sector({square(0, 40000, 64)}, heights(c.small, 0));
    writemap(b.build());
    runtool({"8", "1"});
    Map after = readmap();
    ASSERT_NE(tilesof(after, 1), tilesof(after, 2));
    EXPECT_EQ(tilesof(after, 153).wall, tilesof(after, c.lender).wall) << c.small;
    EXPECT_EQ(tilesof(after, 153).floor, tilesof(after, c.lender).floor) << c.small;
  }
}

}  // namespace
}  // namespace torvanel
