// Wall loops: a point2 out of its loop or into another loop of the sector.
#include <gtest/gtest.h>

#include "check/check.h"
#include "examplemaps.h"
#include "support/checker.h"
#include "support/harness.h"

namespace torvanel {
namespace {

using check::Kind;
using testing::readbytes;
using testing::square;

class WallLoops : public testing::FixTest {};

// A point2 out of its loop draws a wall beyond the corners of the loop: whether an outline
// holds a hole is still read from the walls as the engine draws them. The outline's wall 1
// runs to sector 1 instead of down its right side, so its left side alone bounds the hole.
TEST_F(WallLoops, AnOutlineWithAPoint2OutOfItsLoopIsReadAsDrawn) {
  MapBuilder b;
  b.sector({square(0, 0, 100), hole(500, 20, 60)}, testing::tiledroom(), testing::tiledwall());
  b.sector({square(1000, 0, 100)}, testing::tiledroom(), testing::tiledwall());
  Map map = b.build();
  map.walls[1].point2 = 8;
  auto loops = check::checkkind(map, Kind::wrongloops);
  EXPECT_TRUE(loops.findings.empty());
  EXPECT_TRUE(loops.notes.empty()) << loops.notes[0];
}

// A point2 that jumps into another loop of its sector leaves its own loop open: moving that
// other loop (the printed case 1 command would) would leave the point2 outside the sector.
TEST_F(WallLoops, APoint2IntoAnotherLoopOfTheSectorIsAnOpenLoop) {
  Map map = helpcase1map();  // sector 5: walls 8 to 11, then the wrong loop 12 to 15
  map.walls[10].point2 = 13;
  auto loops = testing::messages(check::checkkind(map, Kind::wallloops));
  EXPECT_EQ(loops, std::vector<std::string>{
                       "wall 10 of sector 5: point2 13 leaves its loop, walls 8 to 11"});
  writemap(map);
  auto old = testing::readbytes(mappath());
  // Case 1 would move walls 12 to 15 away from the point2 that runs into them.
  auto report = check();
  EXPECT_NE(report.out.find("wall loops given to the wrong sector (wrong-loops): 1 error"),
            std::string::npos)
      << report.out;
  EXPECT_EQ(report.commands, std::vector<std::string>{});
  EXPECT_NE(
      report.out.find("  note: no torvanel command: with the wall loops or sector wall ranges "
                      "broken, case 1 could move walls that are not whole loops\n"),
      std::string::npos)
      << report.out;
  auto c = check({"--fix"});
  EXPECT_EQ(c.status, 1) << c.out;
  EXPECT_EQ(testing::readbytes(mappath()), old);
}

}  // namespace
}  // namespace torvanel
