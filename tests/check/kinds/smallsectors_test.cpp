// Sectors of fewer than 3 walls: removed with their walls, what faced them made solid, their
// sprites filed anew.
#include <gtest/gtest.h>

#include "check/check.h"
#include "support/checker.h"
#include "support/harness.h"

namespace torvanel {
namespace {

using check::Kind;
using testing::square;

class SmallSectors : public testing::FixTest {};

// A sector of two walls inside room 0, with a sprite there and one outside every sector: the
// sector goes, its sprite is filed under room 0, the other sprite goes, the walls facing it
// become solid, and sector numbers above it move down.
TEST_F(SmallSectors, ASectorOfTwoWallsIsRemoved) {
  MapBuilder b;
  b.sector({square(0, 0, 64)}, testing::tiledroom(), testing::tiledwall());
  int16_t sliver = b.newsector(testing::tiledroom());
  b.walls(sliver, {{{20, 20}, {40, 20}}}, testing::tiledwall());  // walls 4 and 5
  b.sector({square(64, 0, 64)}, testing::tiledroom(), testing::tiledwall());
  b.sprite(30, 25, 1, 1);    // in room 0
  b.sprite(900, 900, 1, 1);  // in no sector
  b.header().posx = 10;
  b.header().posy = 10;
  b.header().cursectnum = 1;
  Map map = b.build();
  map.walls[3].nextwall = 4;  // a wall facing the sliver, a masked wall on tile 0
  map.walls[3].nextsector = 1;
  map.walls[3].picnum = 0;
  map.walls[3].overpicnum = 30;
  writemap(map);
  ASSERT_EQ(testing::messages(check::checkkind(map, Kind::smallsectors)),
            std::vector<std::string>{"sector 1 has 2 walls, fewer than a room needs"});
  auto r = fix();
  EXPECT_EQ(mendlines(r.out),
            (std::vector<std::string>{
                "sector 1 (removed), which had 2 walls: wall 4 (removed), wall 5 (removed)",
                "wall 3 made solid: it faced a removed sector (its nextsector was 1), showing "
                "its overpicnum 30",
                "sprite 0 filed under sector 0, which holds it: its sector 1 is removed",
                "sprite 1 (removed): its sector 1 is removed and no sector holds it",
                "cursectnum set to 0, the sector that holds the start position (it was 1)"}))
      << r.out;
  Map after = readmap();
  EXPECT_EQ(after.numsectors(), 2);
  EXPECT_EQ(after.numwalls(), 8);
  EXPECT_EQ(after.numsprites(), 1);
  EXPECT_EQ(after.sprites[0].sectnum, 0);
  EXPECT_EQ(after.walls[1].nextsector, 1);  // room 1 is sector 1 now, its walls 4 to 7
  EXPECT_EQ(after.walls[1].nextwall, 7);
  EXPECT_EQ(after.cursectnum, 0);
  EXPECT_EQ(after.walls[3].picnum, 30);
  EXPECT_EQ(errorsleft(), 0u);
}

}  // namespace
}  // namespace torvanel
