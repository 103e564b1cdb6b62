// Sprites filed outside their sector: a sprite filed under a sector whose walls cannot be
// read is that sector's fault, told under the sector wall ranges, and not filed anew.
#include <gtest/gtest.h>

#include "check/check.h"
#include "support/checker.h"
#include "support/harness.h"

namespace torvanel {
namespace {

using check::Kind;
using testing::square;
using testing::tworooms;

class SpriteSectors : public testing::FixTest {};

TEST_F(SpriteSectors, ASpriteOfASectorThatCannotBeReadIsLeftToTheRanges) {
  MapBuilder b;
  b.sector({square(0, 0, 64)}, testing::tiledroom(), testing::tiledwall());
  b.sector({square(100, 0, 64)}, testing::tiledroom(), testing::tiledwall());
  b.sprite(10, 10, 1, 1);   // 0: stands in sector 0, filed under sector 1
  b.sprite(110, 10, 0, 1);  // 1: stands in sector 1, filed under sector 0
  Map map = b.build();
  map.sectors[1].wallnum = 9;  // past the table: sector 1 cannot be read
  auto checked = check::checkmap(map);
  EXPECT_FALSE(checked[static_cast<size_t>(Kind::sectorranges)].findings.empty());
  EXPECT_EQ(testing::messages(checked[static_cast<size_t>(Kind::spritesectors)]),
            std::vector<std::string>{});
}

TEST_F(SpriteSectors, SpritesAndTheStartAreFiledUnderTheSectorThatHoldsThem) {
  Map map = tworooms();
  auto sprite = [&map](int32_t x, int32_t y, int16_t sectnum, int16_t picnum = 1) {
    spritetype& s = addsprite(map);
    s.x = x, s.y = y, s.sectnum = sectnum, s.picnum = picnum;
  };
  sprite(64, 30, 1);         // 0: on the shared wall, filed under room 1: both hold it
  sprite(100, 30, 0);        // 1: in room 1, filed under room 0
  sprite(30, 30, 7);         // 2: filed outside the sectors, in room 0
  sprite(900, 900, 7);       // 3: filed outside the sectors, in no sector: removed
  sprite(30, 30, 0, 30720);  // 4: a tile the engine does not have: removed
  sprite(900, 900, 1);       // 5: in no sector but filed under one: left, a warning
  map.cursectnum = 1;        // the start stands in room 0
  writemap(map);
  auto r = fix();
  EXPECT_EQ(mendlines(r.out),
            (std::vector<std::string>{
                "sprite 1 filed under sector 1, which holds it (it was filed under 0)",
                "sprite 2 filed under sector 0, which holds it (it was filed under 7)",
                "sprite 3 (removed): filed under sector 7 outside the map, and no sector holds it",
                "sprite 4 (removed): picnum 30720, statnum 0, which the engine drops",
                "cursectnum set to 0, the sector that holds the start position (it was 1)"}))
      << r.out;
  Map after = readmap();
  ASSERT_EQ(after.numsprites(), 4);
  EXPECT_EQ(after.sprites[0].sectnum, 1);
  EXPECT_EQ(after.sprites[1].sectnum, 1);
  EXPECT_EQ(after.sprites[2].sectnum, 0);
  EXPECT_EQ(after.sprites[3].x, 900);
  EXPECT_EQ(after.cursectnum, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nsprites in no sector (lost-sprites): 1 warning\n"), std::string::npos);
}

}  // namespace
}  // namespace torvanel
