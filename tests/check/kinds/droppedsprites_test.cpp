// Sprites the engine drops: a tile past the last it has, a status list past the last it keeps.
#include <gtest/gtest.h>

#include "check/check.h"
#include "support/checker.h"

namespace torvanel {
namespace {

using check::Kind;

TEST(DroppedSprites, TheEngineKeepsTiles0To30719AndStatusLists0To1023) {
  struct Case {
    int16_t picnum, statnum;
    bool dropped;
  } cases[] = {{30719, 0, false}, {30720, 0, true}, {-1, 0, true},
               {0, 1023, false},  {0, 1024, true},  {32767, 1024, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "picnum " << c.picnum << ", statnum " << c.statnum);
    MapBuilder b;
    b.sector({testing::square(0, 0, 64)}, testing::tiledroom(), testing::tiledwall());
    b.sprite(10, 10, 0, c.picnum);
    Map map = b.build();
    map.sprites[0].statnum = c.statnum;
    EXPECT_EQ(check::checkkind(map, Kind::droppedsprites).findings.size(), c.dropped ? 1u : 0u);
  }
}

}  // namespace
}  // namespace torvanel
