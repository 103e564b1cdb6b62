// The start position: its sector told when the start stands elsewhere, and left to the sector
// wall ranges when cursectnum names a sector that cannot be read.
#include <gtest/gtest.h>

#include "check/check.h"
#include "support/checker.h"

namespace torvanel {
namespace {

using check::Kind;

TEST(Start, TheStartsSectorIsToldUnlessItCannotBeRead) {
  MapBuilder b;
  b.sector({testing::square(0, 0, 64)}, testing::tiledroom(), testing::tiledwall());
  b.sector({testing::square(100, 0, 64)}, testing::tiledroom(), testing::tiledwall());
  b.header().posx = 10;
  b.header().posy = 10;
  b.header().cursectnum = 1;  // the start stands in sector 0
  Map map = b.build();
  auto start = check::checkkind(map, Kind::start);
  ASSERT_EQ(start.findings.size(), 1u);
  EXPECT_EQ(start.findings[0].message,
            "the start position (10,10) is not inside sector 1, its cursectnum; it stands in "
            "sector 0");
  map.sectors[1].wallnum = 9;  // past the table: sector 1 cannot be read
  EXPECT_TRUE(check::checkkind(map, Kind::start).findings.empty());
}

}  // namespace
}  // namespace torvanel
