// Floors above their ceilings: only where neither surface is sloped, as a slope's heights are
// those of its first wall alone.
#include <gtest/gtest.h>

#include "check/check.h"
#include "support/checker.h"
#include "support/maps.h"

namespace torvanel {
namespace {

using check::Kind;
using testing::square;

TEST(FloorCeiling, AFloorAboveItsCeilingUnlessEitherIsSloped) {
  constexpr int16_t kSloped = 2;  // floorstat and ceilingstat
  struct Case {
    const char* name;
    int32_t floorz;
    int16_t floorstat, ceilingstat;
    bool found;
  } cases[] = {
      {"floor above", -1024, 0, 0, true},
      {"floor level with the ceiling", 0, 0, 0, false},
      {"floor below", 1024, 0, 0, false},
      {"floor above, sloped", -1024, kSloped, 0, false},
      {"floor above, ceiling sloped", -1024, 0, kSloped, false},
      {"floor above, other bits", -1024, 1 | 4, 1 | 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sectortype sector = testing::tiledroom();
    sector.floorz = c.floorz;
    sector.floorstat = c.floorstat;
    sector.ceilingstat = c.ceilingstat;
    MapBuilder b;
    b.sector({square(0, 0, 64)}, sector, testing::tiledwall());
    auto group = check::checkkind(b.build(), Kind::floorceiling);
    EXPECT_EQ(group.findings.size(), c.found ? 1u : 0u);
  }
}

}  // namespace
}  // namespace torvanel
