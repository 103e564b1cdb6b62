// Loops that touch themselves or their outline: found at the corner they share, none for a
// wall of length 0; --fix splits a loop at a corner it passes twice and cuts a sector in two
// where a hole touches its outline, keeping what the engine does, and never makes a touch.
#include <gtest/gtest.h>

#include "check/check.h"
#include "support/checker.h"
#include "support/harness.h"
#include "support/maps.h"
#include "support/places.h"

namespace torvanel {
namespace {

using check::Kind;
using testing::square;

// A diamond hole with its top corner at (x, y).
Loop diamond(int32_t x, int32_t y) {
  return {{x, y}, {x - 100, y + 100}, {x, y + 200}, {x + 100, y + 100}};
}

// A square outline of 1024 at (x, 0) with a corner in the middle of its top wall.
Loop cornered(int32_t x = 0) {
  return {{x, 0}, {x + 512, 0}, {x + 1024, 0}, {x + 1024, 1024}, {x, 1024}};
}

// Two triangles that meet at (x + 256, 256), drawn as one loop.
Loop bowtie(int32_t x = 0) {
  return {{x, 0}, {x + 512, 0}, {x + 256, 256}, {x + 512, 512}, {x, 512}, {x + 256, 256}};
}

// A square that turns in at its bottom wall to run round a hole that hangs from (512, 1024).
Loop inturned() {
  return {{0, 0},     {1024, 0},  {1024, 1024}, {512, 1024},
          {624, 800}, {400, 800}, {512, 1024},  {0, 1024}};
}

class LoopTouches : public testing::CheckerTest {};

TEST_F(LoopTouches, FoundAtTheCornerTheLoopsShare) {
  struct Case {
    const char* name;
    std::vector<Loop> loops;
    std::vector<std::string> found;
  } cases[] = {
      {"a loop through one corner twice",
       {bowtie()},
       {"sector 0: the loop of walls 0 to 5 passes the corner (256, 256) twice, at walls 2 and "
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

// The engine tests a sector's walls all together, so a loop split at the corner it passes
// twice and a sector cut along open walls between parts of the same floor and ceiling play as
// before: no touch is left, and neither the surfaces nor sight change anywhere.
TEST_F(LoopTouches, FixSplitsAndCutsKeepingWhatTheEngineDid) {
  struct Case {
    const char* name;
    std::vector<Loop> loops;
    int sectorsafter;
  } cases[] = {
      {"a loop through one corner twice", {bowtie()}, 2},
      {"a hole touching its outline", {cornered(), diamond(512, 0)}, 2},
      {"a loop turning in round a hole", {inturned()}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapBuilder b;
    b.sector(c.loops, testing::tiledroom(), testing::tiledwall());
    b.header().posx = 100;
    b.header().posy = 100;
    Map map = b.build();
    map.sector(0).ceilingz = -32768;
    writemap(map);
    auto r = check({"--fix"});
    EXPECT_EQ(r.status, 0) << r.out;
    Map fixed = readmap();
    EXPECT_EQ(fixed.numsectors(), c.sectorsafter) << r.out;
    auto after = check::checkmap(fixed);
    for (Kind kind : {Kind::looptouches, Kind::sectorpieces, Kind::walllinks, Kind::loopwinding})
      EXPECT_EQ(testing::messages(after[static_cast<size_t>(kind)]), std::vector<std::string>{})
          << r.out;
    EXPECT_EQ(testing::placeschanged(map, fixed, 40), std::vector<std::string>{});
    EXPECT_EQ(testing::sightchanged(map, fixed, 24).changed, std::vector<std::string>{});
    EXPECT_EQ(testing::traceschanged(map, fixed, 24).other, std::vector<std::string>{});
    EXPECT_NE(check({"--fix"}).out.find("\nnothing to mend; nothing written\n"), std::string::npos);
  }
}

// A tagged sector moves as one: a hole touching its outline stays, and says why.
TEST_F(LoopTouches, ATaggedSectorIsNotCut) {
  sectortype door = testing::tiledroom();
  door.lotag = 9;
  MapBuilder b;
  b.sector({cornered(), diamond(512, 0)}, door, testing::tiledwall());
  writemap(b.build());
  auto before = testing::readbytes(mappath());
  auto r = check({"--fix"});
  EXPECT_EQ(testing::readbytes(mappath()), before) << r.out;
  EXPECT_NE(check().out.find("touches its outline at the corner (512, 0) of wall 5\n  mend: none: "
                             "a tagged sector moves as one and is not cut"),
            std::string::npos)
      << check().out;
}

// A cut adds a sector: in a map whose sector table is full, a hole touching its outline stays,
// and says why, where --fix once wrote a map of more sectors than the format holds (1,400
// blocking spikes in one sector, 1,023 given a sector each, made 377 more that way).
TEST_F(LoopTouches, NoCutPassesTheSectorTable) {
  MapBuilder b;
  b.sector({cornered(), diamond(512, 0)}, testing::tiledroom(), testing::tiledwall());
  for (int32_t i = 1; i < kMaxSectors; ++i)
    b.sector({square(2000 + (i % 32) * 600, (i / 32) * 600, 512)}, testing::tiledroom(),
             testing::tiledwall());
  b.header().posx = 100;
  b.header().posy = 900;
  writemap(b.build());
  auto r = check({"--fix"});
  EXPECT_EQ(readmap().numsectors(), kMaxSectors) << r.out;
  EXPECT_NE(r.out.find("touches its outline at the corner (512, 0) of wall 5\n  mend: none: a "
                       "tagged sector moves as one and is not cut; elsewhere no line from the "
                       "hole to its outline keeps clear of the walls, or a sector more would "
                       "pass 1024 sectors or 8192 walls\n"),
            std::string::npos)
      << r.out;
}

// A hole of another sector that lies in a tagged sector but touches its outline: moved there,
// it would make a loop the editor refuses, which no cut mends there, and --fix writes nothing,
// though another loop of the map touches itself as read.
TEST_F(LoopTouches, AMendThatWouldMakeOneWritesNothing) {
  sectortype tagged = testing::tiledroom();
  tagged.lotag = 9;
  MapBuilder b;
  b.sector({cornered()}, tagged, testing::tiledwall());
  b.sector({square(2000, 0, 512), diamond(512, 0)}, testing::tiledroom(), testing::tiledwall());
  b.sector({bowtie(4000)}, tagged, testing::tiledwall());
  b.header().posx = 2100;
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
