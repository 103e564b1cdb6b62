// Case 1: the wall transfer, on the help screen's picture and on the second worked layout.
#include <gtest/gtest.h>

#include "base/outcome.h"
#include "examplemaps.h"
#include "support/harness.h"
#include "support/integrity.h"
#include "support/maps.h"

namespace torvanel {
namespace {

using testing::Integrity;
using testing::integrity;

using testing::kBanner;
using testing::readbytes;
using testing::square;

// The same record apart from the three index fields that the transfer renumbers.
bool samerecord(walltype a, walltype b) {
  // Both parameters are copies, so overwriting three fields of a leaves the caller's maps alone,
  // and the comparison then covers the fields that must travel with a wall unchanged.
  a.point2 = b.point2;
  a.nextwall = b.nextwall;
  a.nextsector = b.nextsector;
  return a == b;
}

// The defaulted comparison lets one EXPECT_EQ check exactly the three fields that samerecord
// leaves out.
struct Links {
  int16_t point2, nextwall, nextsector;
  bool operator==(const Links&) const = default;
};
Links links(const walltype& w) {
  return {w.point2, w.nextwall, w.nextsector};
}

class WallTransfer : public testing::ToolTest {
 protected:
  // total is the receiving sector's count after the move: in prompt(4, 4, 12, 5, 7) sector 4 has 3
  // walls and gains 4. No newline follows the question, so the tests add the blank line before the
  // next message themselves.
  std::string prompt(int os, int n, int fw, int ss, int total) {
    return format(
        "\nsector %d will have %d walls from wall %d of sector %d added to it\n\tfor a total of "
        "%d walls\n\nCorrect? (Y/n) ",
        os, n, fw, ss, total);
  }
};

TEST_F(WallTransfer, HelpScreenPictureAfterLayout) {
  Map before = helpcase1map();
  writemap(before);
  // Sector 4 owns walls 5..7 and sector 5 owns 8..15 in two loops of four. Giving 12..15 to sector
  // 4 means swapping the blocks 8..11 and 12..15, so that the moved loop follows wall 7 directly.
  auto r = runtool({"1", "4", "5", "12", "15"}, "y");
  EXPECT_EQ(r.out, kBanner + prompt(4, 4, 12, 5, 7) + "\n\nWriting new map...");
  EXPECT_EQ(r.status, 0);
  Map after = readmap();
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(samerecord(after.walls[8 + i], before.walls[12 + i])) << i;
    EXPECT_TRUE(samerecord(after.walls[12 + i], before.walls[8 + i])) << i;
  }
  // Old wall 12 went on to 13 and lands on 8, so its point2 drops by 4 to 9, and wall 11 closes
  // the loop back to 8. The facing walls 30..33 lie outside the swapped span, so nextwall keeps
  // its number here.
  EXPECT_EQ(links(after.walls[8]), (Links{9, 33, 8}));
  EXPECT_EQ(links(after.walls[9]), (Links{10, 32, 8}));
  EXPECT_EQ(links(after.walls[10]), (Links{11, 31, 8}));
  EXPECT_EQ(links(after.walls[11]), (Links{8, 30, 8}));
  // The loop that stays in sector 5 rises by 4, so old wall 8 with point2 9 becomes wall 12 with
  // point2 13. A link of -1 means no neighbour and must not be shifted.
  EXPECT_EQ(links(after.walls[12]), (Links{13, -1, -1}));
  EXPECT_EQ(links(after.walls[13]), (Links{14, 20, 6}));
  EXPECT_EQ(links(after.walls[14]), (Links{15, -1, -1}));
  EXPECT_EQ(links(after.walls[15]), (Links{12, -1, -1}));
  // Wall 20 itself does not move, so its point2 stays 16, but its nextwall has to follow wall 9 to
  // 13.
  EXPECT_EQ(links(after.walls[20]), (Links{16, 13, 5}));
  // Facing walls run in opposite directions, so the pairs count against each other: wall 30 faces
  // 11 and wall 33 faces 8.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(after.walls[30 + i].nextwall, 11 - static_cast<int>(i));
    EXPECT_EQ(after.walls[30 + i].nextsector, 4);
  }
  auto range = [&](int s) {
    return std::pair{after.sectors[static_cast<size_t>(s)].wallptr,
                     after.sectors[static_cast<size_t>(s)].wallnum};
  };
  // The two sectors share the span 5..15 before and after: 3 + 8 walls become 7 + 4, still 11.
  // That is why sectors 6 and 8 keep their wallptr.
  EXPECT_EQ(range(4), (std::pair<int16_t, int16_t>{5, 7}));
  EXPECT_EQ(range(5), (std::pair<int16_t, int16_t>{12, 4}));
  EXPECT_EQ(range(6).first, 16);
  EXPECT_EQ(range(8).first, 30);
  // The transfer renumbers walls, not sectors, so nothing that names a sector from outside the
  // wall table has to change.
  EXPECT_EQ(after.sprites, before.sprites);
  EXPECT_EQ(after.cursectnum, before.cursectnum);
  EXPECT_EQ(integrity(after), Integrity{});
}

// Sector 1 owns walls 0..7 (its square and a second loop 4..7), sector 2 owns 8..10 and
// sector 3 owns 11..14; sector 0 has no walls.
Map beforelayout() {
  MapBuilder b;
  b.newsector();
  b.sector({square(0, 0, 4096), square(9000, 9000, 256)});
  b.sector({{{5000, 0}, {6000, 0}, {5000, 1000}}});
  b.sector({square(20000, 0, 512)});
  return b.build();
}

// Here the giving sector comes before the receiving one, so the moved walls travel up. The
// receiver's own walls 8..10 drop by 4, and the moved loop 4..7 rises by 3 to stand behind them at
// 7..10.
TEST_F(WallTransfer, BeforeLayout) {
  Map before = beforelayout();
  writemap(before);
  auto r = runtool({"1", "2", "1", "4", "7"}, "y");
  EXPECT_EQ(r.out, kBanner + prompt(2, 4, 4, 1, 7) + "\n\nWriting new map...");
  Map after = readmap();
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(samerecord(after.walls[4 + i], before.walls[8 + i]));
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(samerecord(after.walls[7 + i], before.walls[4 + i]));
  std::vector<int16_t> point2;
  for (const walltype& w : after.walls) point2.push_back(w.point2);
  // Read by loops: 0..3 is untouched, 4..6 is the old 8..10 less 4, 7..10 is the old 4..7 plus 3,
  // and 11..14 is untouched.
  EXPECT_EQ(point2, (std::vector<int16_t>{1, 2, 3, 0, 5, 6, 4, 8, 9, 10, 7, 12, 13, 14, 11}));
  EXPECT_EQ(after.sectors[1].wallptr, 0);
  EXPECT_EQ(after.sectors[1].wallnum, 4);
  // The receiver's wallptr falls by the 4 walls that passed over it; 4 + 7 = 11 is where sector 3
  // still starts.
  EXPECT_EQ(after.sectors[2].wallptr, 4);
  EXPECT_EQ(after.sectors[2].wallnum, 7);
  EXPECT_EQ(after.sectors[3].wallptr, 11);
  for (int i = 11; i <= 14; ++i)
    EXPECT_EQ(after.walls[static_cast<size_t>(i)], before.walls[static_cast<size_t>(i)]);
  EXPECT_EQ(after.sectors[0], before.sectors[0]);
}

TEST_F(WallTransfer, RefusalChangesNothing) {
  writemap(helpcase1map());
  auto old = readbytes(mappath());
  // The empty string leaves the console without a key to read, which counts as a refusal just like
  // n.
  for (const char* key : {"n", "N", ""}) {
    auto r = runtool({"1", "4", "5", "12", "15"}, key);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readbytes(mappath()), old);
  }
}

TEST_F(WallTransfer, CountLimitAndCountZero) {
  MapBuilder b;
  b.sector({square(0, 0, 64)});
  b.sector({testing::polygon(200, 20000, 0)});
  writemap(b.build());
  auto old = readbytes(mappath());
  // Walls 4 to 132 are 132 - 4 + 1 = 129. The range also cuts the 200-wall loop 4..203, so this
  // message shows that the limit is tested before the loops are.
  auto r = runtool({"1", "0", "1", "4", "132"}, "y");
  EXPECT_EQ(r.out, kBanner + std::string("\n129 wall segments to move, limit is 128"));
  EXPECT_EQ(r.status, 1);
  // 9 - 10 + 1 = 0 walls. An empty range inside the sector is accepted although wall 10 is in the
  // middle of a loop; it is asked about and written like a real move.
  r = runtool({"1", "0", "1", "10", "9"}, "y");
  EXPECT_EQ(r.out, kBanner + prompt(0, 0, 10, 1, 4) + "\n\nWriting new map...");
  EXPECT_EQ(readbytes(mappath()), old);
}

TEST_F(WallTransfer, MovesALoopOfTheMostWallsItTakes) {
  MapBuilder b;
  b.sector({square(0, 0, 64)});
  b.sector({square(-10000, -10000, 20000), testing::polygon(128)});
  writemap(b.build());
  // Walls 8 to 135 are exactly 128. Sector 0 grows from 4 to 132 walls, which pushes the square
  // left in sector 1 from wall 4 to wall 132.
  EXPECT_EQ(runtool({"1", "0", "1", "8", "135"}, "y").status, 0);
  Map after = readmap();
  EXPECT_EQ(after.sectors[0].wallnum, 132);
  EXPECT_EQ(after.sectors[1].wallptr, 132);
  EXPECT_EQ(after.sectors[1].wallnum, 4);
  EXPECT_EQ(integrity(after), Integrity{});
}

TEST_F(WallTransfer, RangeStartingAtTheFirstWallLeavesTheRestToItsSector) {
  // Sector 5's wallptr advances by the number of walls taken: 8 + 4 = 12 with four left, or 8 + 8
  // = 16 with none left. An emptied sector stays in the table.
  for (auto [fw, lw, wallptr, wallnum] : {std::tuple{8, 11, 12, 4}, std::tuple{8, 15, 16, 0}}) {
    writemap(helpcase1map());
    ASSERT_EQ(runtool({"1", "4", "5", std::to_string(fw), std::to_string(lw)}, "y").status, 0);
    Map after = readmap();
    EXPECT_EQ(after.sectors[5].wallptr, wallptr) << fw << ".." << lw;
    EXPECT_EQ(after.sectors[5].wallnum, wallnum);
    EXPECT_EQ(after.sectors[4].wallptr, 5);
    EXPECT_EQ(after.sectors[4].wallnum, 3 + lw - fw + 1);
  }
}

TEST_F(WallTransfer, FacingWallsOutsideTheRangeKeepTheirSector) {
  writemap(helpcase1map());
  runtool({"1", "4", "5", "12", "15"}, "y");
  Map after = readmap();
  // Walls 30 to 33 faced 15 to 12 and now face sector 4; wall 20 faced wall 9, which stays.
  EXPECT_EQ(after.walls[33].nextsector, 4);
  EXPECT_EQ(after.walls[30].nextsector, 4);
  EXPECT_EQ(after.walls[33].nextwall, 8);  // wall 12 moved to 8
  EXPECT_EQ(after.walls[20].nextsector, 5);
  EXPECT_EQ(after.walls[20].nextwall, 13);  // wall 9 moved up to 13
}

TEST_F(WallTransfer, InputsOutsideTheSectorsAreRefusedBeforeThePrompt) {
  writemap(helpcase1map());
  auto old = readbytes(mappath());
  // A few rows show the order of the checks. 17 to 16 counts as zero walls but still fails,
  // because wall 17 is past sector 5's last wall 15. For 9 to 12 the message names wall 11, the
  // first whose point2 leaves the range.
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"9", "5", "12", "15"}, "\nno sector 9, the map has 9 sectors"},
      {{"4", "-1", "12", "15"}, "\nno sector -1, the map has 9 sectors"},
      {{"5", "5", "12", "15"}, "\nsector 5 cannot take walls from itself"},
      {{"4", "5", "12", "10"}, "\n-1 wall segments to move, a negative count"},
      {{"4", "5", "14", "17"}, "\nwalls 14 to 17 are not walls of sector 5"},
      {{"4", "5", "7", "9"}, "\nwalls 7 to 9 are not walls of sector 5"},
      {{"4", "5", "17", "16"}, "\nwalls 17 to 16 are not walls of sector 5"},
      {{"4", "5", "12", "13"}, "\nwalls 12 to 13 are not whole loops: wall 13 goes on to wall 14"},
      {{"4", "5", "8", "8"}, "\nwalls 8 to 8 are not whole loops: wall 8 goes on to wall 9"},
      {{"4", "5", "9", "12"}, "\nwalls 9 to 12 are not whole loops: wall 11 goes on to wall 8"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The y is there to be read, so an output that ends with the message shows that the question
    // was not asked.
    auto r = runtool(args, "y");
    EXPECT_EQ(r.out, kBanner + std::string(c.message));
    EXPECT_EQ(r.status, 1);
  }
  EXPECT_EQ(readbytes(mappath()), old);
}

// Case 1 shifts walls by both sectors' bounds: a range that wraps in 16 bits or leaves the
// wall table is refused before the prompt, where other cases see a wrapped range as empty.
TEST_F(WallTransfer, SectorRangesThatWrapOrLeaveTheTableAreRefused) {
  // The messages give the last wall in wide arithmetic: 5 + 32767 - 1 = 32771, where 16 bits would
  // wrap to a negative number. The table ends at wall 45, so 44 with three walls is one too many.
  // A negative count is reported ahead of a bad start.
  struct Case {
    int16_t sector, wallptr, wallnum;
    const char* message;
  } cases[] = {
      {4, 5, 32767, "\nsector 4 has walls 5 to 32771, outside the 46 walls of the map"},
      {5, 8, 32767, "\nsector 5 has walls 8 to 32774, outside the 46 walls of the map"},
      {4, -32768, -1, "\nsector 4 has -1 walls, a negative count"},
      {4, 44, 3, "\nsector 4 has walls 44 to 46, outside the 46 walls of the map"},
      {5, -2, 3, "\nsector 5 has walls -2 to 0, outside the 46 walls of the map"},
      // An empty receiving sector is rotated from its wallptr all the same.
      {4, -1, 0, "\nsector 4 has walls -1 to -2, outside the 46 walls of the map"},
      {4, 47, 0, "\nsector 4 has walls 47 to 46, outside the 46 walls of the map"},
      {4, -32768, 0, "\nsector 4 has walls -32768 to -32769, outside the 46 walls of the map"},
  };
  // The map is built anew for each row, so one sector at a time has a bad range.
  for (const Case& c : cases) {
    Map map = helpcase1map();
    map.sectors[static_cast<size_t>(c.sector)].wallptr = c.wallptr;
    map.sectors[static_cast<size_t>(c.sector)].wallnum = c.wallnum;
    writemap(map);
    auto old = readbytes(mappath());
    auto r = runtool({"1", "4", "5", "12", "15"}, "y");
    EXPECT_EQ(r.out, kBanner + std::string(c.message));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readbytes(mappath()), old);
  }
}

TEST_F(WallTransfer, OverlappingSectorsAreRefused) {
  Map map = helpcase1map();
  map.sectors[4].wallnum = 8;  // sector 4 now claims walls 5..12 as well
  writemap(map);
  // Walls 5..12 fit the table and 12..15 is a whole loop of sector 5, so the shared wall 12 is the
  // one reason left to refuse.
  auto r = runtool({"1", "4", "5", "12", "15"}, "y");
  EXPECT_EQ(r.out, kBanner + std::string("\nwalls 12 to 15 are walls of sector 4 too"));
}

}  // namespace
}  // namespace torvanel
