// Sprites filed outside their sector: a sprite filed under a sector whose walls cannot be
// read is that sector's fault, told under the sector wall ranges, and not filed anew.
#include <gtest/gtest.h>

#include "check/check.h"
#include "support/checker.h"
#include "support/maps.h"

namespace torvanel {
namespace {

using check::Kind;
using testing::square;

TEST(SpriteSectors, ASpriteOfASectorThatCannotBeReadIsLeftToTheRanges) {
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

}  // namespace
}  // namespace torvanel
