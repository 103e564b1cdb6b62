// Sprites in no sector: told when the sector they are filed under can be read, and left to
// the sector wall ranges when it cannot.
#include <gtest/gtest.h>

#include "check/check.h"
#include "support/checker.h"

namespace torvanel {
namespace {

using check::Kind;

TEST(LostSprites, ASpriteInNoSectorIsToldUnlessItsSectorCannotBeRead) {
  MapBuilder b;
  b.sector({testing::square(0, 0, 64)}, testing::tiledroom(), testing::tiledwall());
  b.sector({testing::square(100, 0, 64)}, testing::tiledroom(), testing::tiledwall());
  b.sprite(900, 900, 0, 1);  // in no sector, filed under sector 0
  b.sprite(900, 900, 1, 1);  // in no sector, filed under sector 1
  Map map = b.build();
  EXPECT_EQ(check::checkkind(map, Kind::lostsprites).findings.size(), 2u);
  map.sectors[1].wallnum = 9;  // past the table: sector 1 cannot be read
  auto lost = check::checkkind(map, Kind::lostsprites);
  ASSERT_EQ(lost.findings.size(), 1u);
  EXPECT_EQ(lost.findings[0].records[0].index, 0);
}

}  // namespace
}  // namespace torvanel
