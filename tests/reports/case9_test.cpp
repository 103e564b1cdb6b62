// Case 9 and the side length that cases 6 and 8 measure walls with.
#include <gtest/gtest.h>

#include "support/harness.h"
#include "support/maps.h"

namespace torvanel {
namespace {

using testing::kBanner;
using testing::measured;
using testing::square;

class SideLengths : public testing::ToolTest {
 protected:
  // Returns just the entries after the heading. Status 1 is the normal result of a report, which
  // writes no map.
  std::string report(const Map& map) {
    writemap(map);
    auto r = runtool({"9"});
    EXPECT_EQ(r.status, 1);
    std::string header = std::string(kBanner) + "\nsector,sum_of_side_lengths\n";
    EXPECT_TRUE(r.out.starts_with(header));
    err_ = r.err;
    // A failed EXPECT_TRUE does not leave the function, and substr throws when its start is past
    // the end, so the start is capped at the output's length.
    return r.out.substr(std::min(header.size(), r.out.size()));
  }
  // Error output of the latest report() call; each call replaces it.
  std::string err_;
};

// Four diagonals of 1.41 count 1 each and give 4, where truncating the sum of 5.65 would give 5.
// 46340 is the longest straight side whose square still fits in 31 bits.
TEST_F(SideLengths, SidesAreTruncatedBeforeTheyAreAdded) {
  struct Case {
    std::vector<std::pair<Corner, Corner>> walls;
    const char* entry;
  } cases[] = {
      {{{{0, 0}, {3, 4}}}, "0,5 "},
      {{{{0, 0}, {1, 1}}}, "0,1 "},
      {{{{0, 0}, {1, 1}}, {{1, 1}, {1, -1}}, {{2, 0}, {-1, -1}}, {{1, -1}, {-1, 1}}}, "0,4 "},
      {{{{0, 0}, {0, 0}}}, "0,0 "},
      {{{{0, 0}, {65536, 0}}}, "0,0 "},  // the square wraps to 0
      {{{{0, 0}, {46340, 0}}}, "0,46340 "},
  };
  for (const Case& c : cases) EXPECT_EQ(report(measured(c.walls)), c.entry);
  EXPECT_EQ(err_, "");
}

TEST_F(SideLengths, ClosedSquareMeasuresItsPerimeter) {
  MapBuilder b;
  b.sector({square(0, 0, 1024)});
  EXPECT_EQ(report(b.build()), "0,4096 ");
}

// The failed root adds 0 and the sum goes on, so the 5 of the second wall remains.
TEST_F(SideLengths, NegativeSquareIsADomainErrorAndCountsNothing) {
  // 46341^2 is above 2^31 - 1, so the 32-bit square reads as negative.
  EXPECT_EQ(report(measured({{{0, 0}, {46341, 0}}, {{0, 0}, {3, 4}}})), "0,5 ");
  EXPECT_EQ(err_, "sqrt: DOMAIN error\n");
}

// A line ends after sectors 7 and 14, with the newline in place of the entry's space.
TEST_F(SideLengths, EightEntriesOnTheFirstLineThenSeven) {
  auto sectors = [](int n) {
    Map map;
    map.sectors.resize(static_cast<size_t>(n));
    return map;
  };
  EXPECT_EQ(report(sectors(0)), "");
  EXPECT_EQ(report(sectors(8)), "0,0 1,0 2,0 3,0 4,0 5,0 6,0 7,0\n");
  EXPECT_EQ(report(sectors(16)),
            "0,0 1,0 2,0 3,0 4,0 5,0 6,0 7,0\n8,0 9,0 10,0 11,0 12,0 13,0 14,0\n15,0 ");
}

TEST_F(SideLengths, Point2OutsideTheMapIsRefused) {
  Map map = measured({{{0, 0}, {3, 4}}});
  map.walls[0].point2 = 7;
  writemap(map);
  auto r = runtool({"9"});
  EXPECT_EQ(r.out, std::string(kBanner) + "\nwall 0 has point2 7, outside the 2 walls of the map");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace torvanel
