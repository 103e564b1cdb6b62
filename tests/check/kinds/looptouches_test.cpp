// Loops that touch themselves or their outline: found at the corner they share, none for a
// wall of length 0, and never made by a mend.
#include <gtest/gtest.h>

#include "check/check.h"
#include "support/checker.h"
#include "support/harness.h"
#include "support/maps.h"

namespace torvanel {
namespace {

using check::Kind;
using testing::square;

// A diamond hole with its top corner at (x, y).
Loop diamond(int32_t x, int32_t y) {
  return {{x, y}, {x - 100, y + 100}, {x, y + 200}, {x + 100, y + 100}};
}

// A square outline of 1024 with a corner in the middle of its top wall.
Loop cornered() {
  return {{0, 0}, {512, 0}, {1024, 0}, {1024, 1024}, {0, 1024}};
}

class LoopTouches : public testing::CheckerTest {};

TEST_F(LoopTouches, FoundAtTheCornerTheLoopsShare) {
  struct Case {
    const char* name;
    std::vector<Loop> loops;
    std::vector<std::string> found;
  } cases[] = {
      {"a loop through one corner twice",
       {{{0, 0}, {512, 0}, {512, 512}, {256, 256}, {0, 512}, {256, 256}}},
       {"sector 0: the loop of walls 0 to 5 passes the corner (256, 256) twice, at walls 3 and "
        "5"}},
      {"a hole touching its outline",
       {cornered(), diamond(512, 0)},
       {"sector 0: the hole of walls 5 to 8 touches its outline at the corner (512, 0) of wall "
        "5"}},
      {"a hole inside its outline", {cornered(), diamond(512, 10)}, {}},
      {"a wall of length 0", {{{0, 0}, {512, 0}, {512, 0}, {512, 512}, {0, 512}}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapBuilder b;
    b.sector(c.loops, testing::tiledroom(), testing::tiledwall());
    EXPECT_EQ(testing::messages(check::checkkind(b.build(), Kind::looptouches)), c.found);
  }
}

// A hole of another sector that lies in sector 0 but touches its outline: moved there, it would
// make a loop the editor refuses, and --fix writes nothing, though another loop of the map
// touches itself as read.
TEST_F(LoopTouches, AMendThatWouldMakeOneWritesNothing) {
  MapBuilder b;
  b.sector({cornered()}, testing::tiledroom(), testing::tiledwall());
  b.sector({square(2000, 0, 512), diamond(512, 0)}, testing::tiledroom(), testing::tiledwall());
  b.sector({{{4000, 0}, {4512, 0}, {4512, 512}, {4256, 256}, {4000, 512}, {4256, 256}}},
           testing::tiledroom(), testing::tiledwall());
  b.header().posx = 100;
  b.header().posy = 100;
  writemap(b.build());
  auto before = testing::readbytes(mappath());
  EXPECT_NE(check().out.find("sector 1: the hole of walls 9 to 12 lies inside sector 0"),
            std::string::npos)
      << check().out;
  auto r = check({"--fix"});
  EXPECT_NE(r.out.find("\n--fix would leave new errors: 1 error\n  loops that touch themselves "
                       "or their outline: sector 0: the hole of walls 5 to 8 touches its outline "
                       "at the corner (512, 0) of wall 5\nnothing written\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(testing::readbytes(mappath()), before);
}

}  // namespace
}  // namespace torvanel
