// The shipped example maps are exactly what their generator builds, and they are sound maps.
#include <gtest/gtest.h>

#include "examplemaps.h"
#include "mapbuilder.h"
#include "support/harness.h"
#include "support/integrity.h"

namespace torvanel {
namespace {

using testing::Integrity;
using testing::integrity;

TEST(Examples, ShippedBytesMatchTheGenerator) {
  // The match is byte for byte, so a change to the builder or to the encoding fails here until the
  // shipped maps are built again.
  EXPECT_EQ(testing::readbytes(TORVANEL_SOURCE_DIR "/examples/case1.map"),
            encodemap(helpcase1map()))
      << "run: build/mkexamples examples";
  EXPECT_EQ(testing::readbytes(TORVANEL_SOURCE_DIR "/examples/demo.map"), encodemap(demomap()))
      << "run: build/mkexamples examples";
}

TEST(Examples, AreSoundMaps) {
  // A default Integrity is the result expected of a map without faults.
  for (const Map& map : {helpcase1map(), demomap()}) EXPECT_EQ(integrity(map), Integrity{});
}

TEST(Examples, Case1PictureHasTheHelpScreensNumbers) {
  Map map = helpcase1map();
  auto wallsof = [&](int s) {
    const sectortype& sector = map.sectors[static_cast<size_t>(s)];
    return std::make_pair(sector.wallptr, sector.wallnum);
  };
  EXPECT_EQ(wallsof(4), std::make_pair(int16_t{5}, int16_t{3}));
  EXPECT_EQ(wallsof(5), std::make_pair(int16_t{8}, int16_t{8}));
  EXPECT_EQ(wallsof(6), std::make_pair(int16_t{16}, int16_t{5}));
  EXPECT_EQ(wallsof(8), std::make_pair(int16_t{30}, int16_t{4}));
  // Wall 20 is the last of sector 6 (16 + 5 - 1), and its partner 9 lies in sector 5, whose walls
  // are 8 to 15.
  EXPECT_EQ(map.walls[20].nextwall, 9);
  // Joined walls run in opposite directions, so each pair adds up to 45: wall 12 meets 33 and wall
  // 15 meets 30, which covers sector 8's walls 30 to 33.
  for (int w = 12; w <= 15; ++w) {
    EXPECT_EQ(map.walls[static_cast<size_t>(w)].nextwall, 45 - w);
    EXPECT_EQ(map.walls[static_cast<size_t>(w)].nextsector, 8);
  }
}

}  // namespace
}  // namespace torvanel
