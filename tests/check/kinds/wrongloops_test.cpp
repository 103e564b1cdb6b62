// Wall loops given to the wrong sector: found, numbered as the moves leave them, and moved as
// case 1 moves them.
#include <gtest/gtest.h>

#include <filesystem>

#include "check/check.h"
#include "examplemaps.h"
#include "map/tags.h"
#include "support/checker.h"
#include "support/harness.h"
#include "support/maps.h"

namespace torvanel {
namespace {

using check::Kind;
using testing::readbytes;
using testing::square;

class WrongLoops : public testing::FixTest {};

TEST_F(WrongLoops, WrongLoopsInAnOrderThatCanBeRun) {
  writemap(helpcase1map());
  auto c = check();
  EXPECT_EQ(c.commands, std::vector<std::string>{"1 4 5 12 15"});
  EXPECT_NE(
      c.out.find("sector 5: the hole of walls 12 to 15 lies inside sector 4, which should own it"),
      std::string::npos);
  // Two wrong holes: the second command is numbered as the first leaves the walls.
  MapBuilder b;
  b.sector({square(0, 0, 4096)}, testing::tiledroom(), testing::tiledwall());
  b.sector({square(10000, 0, 1024), hole(512, 512, 256), hole(2048, 2048, 256)},
           testing::tiledroom(), testing::tiledwall());
  b.sector({square(512, 512, 256)}, testing::tiledroom(), testing::tiledwall());
  b.sector({square(2048, 2048, 256)}, testing::tiledroom(), testing::tiledwall());
  writemap(b.build());
  c = check();
  ASSERT_EQ(c.commands, (std::vector<std::string>{"1 0 1 8 11", "1 0 1 12 15"}));
  runcommands(c.commands);
  c = check();
  EXPECT_EQ(c.status, 0) << c.out;
  // The holes before the sector that should own them: the first move takes walls 4 to 7 away,
  // so the second hole is walls 4 to 7 when its turn comes.
  MapBuilder before;
  before.sector({square(10000, 0, 1024), hole(512, 512, 256), hole(2048, 2048, 256)},
                testing::tiledroom(), testing::tiledwall());
  before.sector({square(0, 0, 4096)}, testing::tiledroom(), testing::tiledwall());
  before.sector({square(512, 512, 256)}, testing::tiledroom(), testing::tiledwall());
  before.sector({square(2048, 2048, 256)}, testing::tiledroom(), testing::tiledwall());
  writemap(before.build());
  c = check();
  ASSERT_EQ(c.commands, (std::vector<std::string>{"1 1 0 4 7", "1 1 0 4 7"}));
  runcommands(c.commands);
  c = check();
  EXPECT_EQ(c.status, 0) << c.out;
  // --fix makes the same moves in turn.
  writemap(before.build());
  c = check({"--fix"});
  EXPECT_EQ(c.status, 0) << c.out;
  EXPECT_NE(c.out.find("\nleft after the mends: none\n"), std::string::npos) << c.out;
}

// A sector drawn counter-clockwise has no outline: its loop is not a hole of the room beside
// it or around it, and is only noted.
TEST_F(WrongLoops, ASectorDrawnAsAHoleIsNoMisplacedHole) {
  MapBuilder b;
  b.sector({square(0, 0, 1024), hole(256, 256, 256)}, testing::tiledroom(), testing::tiledwall());
  b.sector({hole(256, 256, 256)}, testing::tiledroom(), testing::tiledwall());
  b.sector({hole(2000, 0, 64)}, testing::tiledroom(), testing::tiledwall());
  auto loops = check::checkkind(b.build(), Kind::wrongloops);
  EXPECT_TRUE(loops.findings.empty());
  EXPECT_EQ(loops.notes,
            (std::vector<std::string>{"sector 1: every loop of it runs counter-clockwise, as a "
                                      "hole does; no hole of another sector",
                                      "sector 2: every loop of it runs counter-clockwise, as a "
                                      "hole does; no hole of another sector"}));
  // Nor is a hole that lies in such a sector given to it: that sector has no outline to hold it.
  MapBuilder in;
  in.sector({square(0, 0, 64), hole(1000, 1000, 64)}, testing::tiledroom(), testing::tiledwall());
  in.sector({hole(900, 900, 300)}, testing::tiledroom(), testing::tiledwall());
  loops = check::checkkind(in.build(), Kind::wrongloops);
  EXPECT_TRUE(loops.findings.empty());
  EXPECT_EQ(loops.notes,
            (std::vector<std::string>{"sector 0: the hole of walls 4 to 7 lies inside no sector",
                                      "sector 1: every loop of it runs counter-clockwise, as a "
                                      "hole does; no hole of another sector"}));
}

// Thousands of small holes of one sector lying in another: the moves are planned once, not
// searched again after each one (bench/ holds the check of such a map to 100 ms).
TEST_F(WrongLoops, ManyWrongLoopsAreNumberedInTurn) {
  MapBuilder b;
  b.sector({square(0, 0, 60000)}, testing::tiledroom(), testing::tiledwall());
  std::vector<Loop> loops{square(100000, 0, 1000)};
  for (int i = 0; i < 2000; ++i)
    loops.push_back(hole(100 + 1200 * (i % 45), 100 + 1200 * (i / 45), 50));
  b.sector(loops, testing::tiledroom(), testing::tiledwall());
  writemap(b.build());
  auto c = check();
  ASSERT_EQ(c.commands.size(), 2000u);
  // Each move takes the next hole to sector 0's end, and sector 1's outline moves up past it.
  EXPECT_EQ(c.commands[0], "1 0 1 8 11");
  EXPECT_EQ(c.commands[1], "1 0 1 12 15");
  EXPECT_EQ(c.commands[1999], "1 0 1 8004 8007");
}

// Loops moved between sectors stored out of order, one sector both giving and taking loops,
// one loop too long to move: the commands and the refusal are numbered as the moves before
// them leave the walls, alike whether they are worked out from the sectors' ranges or by
// making each move on a copy (as for a map with a wall that no sector owns).
TEST_F(WrongLoops, WrongLoopsAreNumberedAsTheMovesLeaveThem) {
  Loop tooLong = testing::polygon(kMaxMovedWalls + 2, 50000, 50000);
  MapBuilder b;
  int16_t room = b.newsector(testing::tiledroom()), giver = b.newsector(testing::tiledroom());
  int16_t both = b.newsector(testing::tiledroom()), other = b.newsector(testing::tiledroom());
  b.walls(both, {square(0, 200000, 60000), hole(1000, 1000, 64), hole(3000, 1000, 64)});
  b.walls(room, {square(0, 0, 100000)});
  b.walls(giver,
          {square(200000, 0, 1000), hole(2000, 1000, 64), Loop(tooLong.rbegin(), tooLong.rend()),
           hole(1000, 201000, 64), hole(4000, 1000, 64)});
  b.walls(other, {square(300000, 0, 1000), hole(5000, 201000, 64)});
  Map map = b.build();
  auto sound = check::checkkind(map, Kind::wrongloops);
  EXPECT_EQ(sound.commands.size(), 6u);
  EXPECT_EQ(sound.notes.size(), 1u);
  walltype stray;
  stray.point2 = map.numwalls();
  map.walls.push_back(stray);
  auto copied = check::checkkind(map, Kind::wrongloops);
  EXPECT_EQ(sound.commands, copied.commands);
  EXPECT_EQ(sound.notes, copied.notes);
  map.walls.pop_back();
  writemap(map);
  runcommands(sound.commands);
  auto left = check::checkkind(readmap(), Kind::wrongloops);
  EXPECT_EQ(testing::messages(left),
            std::vector<std::string>{"sector 1: the hole of walls 36 to 165 lies inside sector 0, "
                                     "which should own it"});
}

// A wrong loop of more walls than case 1 moves at once is the only fault: its mend is refused,
// the map stays as it was and is not written.
TEST_F(WrongLoops, AWrongLoopThatCannotMoveLeavesTheMapUnwritten) {
  Loop wrong = testing::polygon(129);
  std::reverse(wrong.begin(), wrong.end());  // a hole, held by sector 0 and not by sector 1
  MapBuilder b;
  b.sector({square(-10000, -10000, 20000)}, testing::tiledroom(), testing::tiledwall());
  b.sector({square(30000, 0, 1000), wrong}, testing::tiledroom(), testing::tiledwall());
  writemap(b.build());
  auto old = readbytes(mappath());
  auto r = fix();
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("cannot move: 129 wall segments to move, limit is 128"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nnothing to mend; nothing written\n"), std::string::npos) << r.out;
  EXPECT_EQ(readbytes(mappath()), old);
  EXPECT_FALSE(std::filesystem::exists(mappath() + ".bak"));
}

// --fix moves the wrong loops in one renumbering: the map it writes is the one that case 1's
// moves, run by hand one after the other as the report prints them, write; with loops moved
// both up and down the table, a sector that gives and takes loops, and a loop too long for
// case 1, which stays.
TEST_F(WrongLoops, MovesTheWrongLoopsAsCase1DoesOneAfterTheOther) {
  Loop toolong = testing::polygon(kMaxMovedWalls + 2, 50000, 50000);
  MapBuilder b;
  b.sector({square(0, 200000, 60000), hole(1000, 1000, 64), hole(3000, 1000, 64)},
           testing::tiledroom(), testing::tiledwall());
  b.sector({square(0, 0, 100000)}, testing::tiledroom(), testing::tiledwall());
  b.sector({square(200000, 0, 1000), hole(2000, 1000, 64), Loop(toolong.rbegin(), toolong.rend()),
            hole(1000, 201000, 64), hole(4000, 1000, 64)},
           testing::tiledroom(), testing::tiledwall());
  b.sector({square(300000, 0, 1000), hole(5000, 201000, 64)}, testing::tiledroom(),
           testing::tiledwall());
  b.header().posx = b.header().posy = 100;
  b.header().cursectnum = 1;
  Map map = b.build();
  writemap(map);
  auto c = check();
  ASSERT_EQ(c.commands.size(), 6u) << c.out;
  runcommands(c.commands);
  Map byhand = readmap();
  writemap(map);
  auto r = fix();
  EXPECT_EQ(r.status, 1) << r.out;  // the loop too long to move is left
  EXPECT_NE(r.out.find("not mended: wall "), std::string::npos) << r.out;
  Map fixed = readmap();
  EXPECT_EQ(encodemap(fixed), encodemap(byhand));
}

// A fence drawn as a line both ways (a loop of two walls) inside another sector, given to a
// sector beside it: it has no inside to tell by, and which way the sectors' loops run does not
// decide. --fix gives it to the sector it lies in, where it becomes a pair that keeps blocking.
TEST_F(WrongLoops, ALineDrawnBothWaysGoesToTheSectorItLiesIn) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "every loop run the other way" : "as drawn");
    MapBuilder b;
    b.sector({square(0, 0, 512), {{700, 100}, {700, 400}}}, testing::tiledroom(),
             testing::tiledwall());
    b.sector({square(600, 0, 512)}, testing::tiledroom(), testing::tiledwall());
    b.header().posx = 100;
    b.header().posy = 100;
    Map map = b.build();
    map.walls[4].cstat = map.walls[5].cstat = 1;
    if (reversed) {
      for (walltype& w : map.walls) w.x = -w.x;
      map.posx = -map.posx;
    }
    writemap(map);
    EXPECT_NE(check().out.find("\nwall loops given to the wrong sector (wrong-loops): 1 error\n"
                               "  sector 0: the line drawn both ways by walls 4 and 5 lies inside "
                               "sector 1, which should own it\n"),
              std::string::npos)
        << check().out;
    auto r = check({"--fix"});
    EXPECT_EQ(r.status, 0) << r.out;
    auto after = check::checkmap(readmap());
    for (Kind kind : {Kind::wrongloops, Kind::zeropairs, Kind::walllinks})
      EXPECT_EQ(after[static_cast<size_t>(kind)].findings.size(), 0u) << r.out;
    EXPECT_NE(r.out.find("a blocking zero-width pair of sector 1, now face"), std::string::npos)
        << r.out;
  }
}

}  // namespace
}  // namespace torvanel
