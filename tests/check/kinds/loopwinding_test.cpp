// Loops wound the wrong way: an outline drawn as a hole reversed, a loop that crosses itself
// left as drawn.
#include <gtest/gtest.h>

#include "check/check.h"
#include "support/checker.h"
#include "support/harness.h"
#include "support/places.h"

namespace torvanel {
namespace {

using check::Kind;
using testing::readbytes;
using testing::square;

class LoopWinding : public testing::FixTest {};

const std::string kFound = testing::fixture("e1m1-outline-drawn-as-a-hole.map");

// An outline drawn counter-clockwise around holes of its own sector is no misplaced hole: it
// is noted so, and --fix turns it round, its holes staying inside it. Another outline crosses
// itself (a spike of walls 479 and 480 runs across walls 476 to 478): it runs both ways at
// once, is noted so, and stays as it is. Two of the holes, which the check takes for loops
// inside two others, are each linked wall for wall to the outline of a pillar sector inside
// them: turned alone, they would run the way of the pillars' walls, which the link mend would
// then close; they stay, linked, with the reason.
TEST_F(LoopWinding, AnOutlineDrawnAsAHoleAroundItsSectorsHolesIsReversed) {
  testing::writebytes(mappath(), readbytes(kFound));
  auto c = check();
  EXPECT_NE(c.out.find("  note: sector 120: the loop of walls 1163 to 1181 runs counter-clockwise "
                       "around other loops of it, as an outline drawn the other way round; no "
                       "hole of another sector\n"),
            std::string::npos)
      << c.out;
  EXPECT_NE(c.out.find("  sector 120: the loop of walls 1163 to 1181 is an outline (inside 0 "
                       "other loops of its sector) but runs counter-clockwise, as a hole\n"),
            std::string::npos)
      << c.out;
  auto r = fix();
  EXPECT_EQ(r.out.find("--fix would leave new errors"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nwritten: "), std::string::npos) << r.out;
  EXPECT_NE(c.out.find("  note: sector 38: the loop of walls 474 to 484 crosses or touches "
                       "itself, so which way it runs is not told; left as drawn\n"),
            std::string::npos)
      << c.out;
  Map fixed = readmap();
  EXPECT_EQ(testing::messages(check::checkkind(fixed, Kind::loopwinding)),
            (std::vector<std::string>{
                "sector 120: the loop of walls 1169 to 1172 is an outline (inside 2 other loops "
                "of its sector) but runs counter-clockwise, as a hole",
                "sector 120: the loop of walls 1173 to 1176 is an outline (inside 2 other loops "
                "of its sector) but runs counter-clockwise, as a hole"}));
  EXPECT_NE(r.out.find("  not mended: the loop of wall 1169 (1182 as read) to wall 1172 (1185 as "
                       "read) of sector 120: each of its walls is linked to a wall of one loop of "
                       "another sector, which runs as it should: reversed alone, it would run the "
                       "same way as those walls\n"),
            std::string::npos)
      << r.out;
  for (int16_t w : {int16_t{1169}, int16_t{1173}})
    EXPECT_NE(fixed.wall(w).nextsector, -1) << "wall " << w << " stays a portal to its pillar";
  EXPECT_EQ(testing::placeschanged(decodemap(readbytes(kFound), kFound), fixed, 48),
            std::vector<std::string>{});
}

// A loop that crosses itself runs both ways at once: the engine's own test, the corner at its
// leftmost point, calls this one clockwise, its area says otherwise, and turned the corner
// says otherwise too. It is noted, not judged, and left as drawn. A loop wound as an outline
// inside its sector's outline is a hole drawn the wrong way, but reversed it would start on a
// corner of that outline, where the editor's loop check finds a hole outside its outline: it
// stays, with a line saying why.
// A loop of two walls has no area to wind: one that lies in no other loop of its sector, and
// in no sector that a mend could give it to, is no outline wound the wrong way.
TEST_F(LoopWinding, ALineDrawnBothWaysOutsideItsOutlineIsNotWound) {
  MapBuilder b;
  b.sector({square(0, 0, 1024), {{2000, 100}, {2000, 600}}}, testing::tiledroom(),
           testing::tiledwall());
  EXPECT_EQ(testing::messages(check::checkkind(b.build(), Kind::loopwinding)),
            std::vector<std::string>{});
}

TEST_F(LoopWinding, ALoopThatCrossesItselfAndAHoleOnItsOutlineStayAsDrawn) {
  struct Case {
    std::vector<Loop> loops;
    std::vector<std::string> found, notes;
    std::string mend;
  } cases[] = {
      {{{{0, -100}, {400, 400}, {400, -400}, {0, 100}}},
       {},
       {"sector 0: the loop of walls 0 to 3 crosses or touches itself, so which way it runs is "
        "not told; left as drawn"},
       ""},
      {{square(0, 0, 1024), {{0, 0}, {512, 256}, {256, 512}}},
       {"sector 0: the loop of walls 4 to 6 is a hole (inside 1 other loop of its sector) but "
        "runs clockwise, as an outline"},
       {},
       "not mended: the loop of wall 4 to wall 6 of sector 0: as a hole it would start on or "
       "outside the loop of walls 0 to 3 around it"},
  };
  for (const Case& c : cases) {
    MapBuilder b;
    b.sector(c.loops, testing::tiledroom(), testing::tiledwall());
    b.header().posx = 300;
    b.header().posy = 10;
    Map map = b.build();
    map.cursectnum = 3;  // a mend to make, so that the mend lines are printed
    auto winding = check::checkkind(map, Kind::loopwinding);
    EXPECT_EQ(testing::messages(winding), c.found);
    EXPECT_EQ(winding.notes, c.notes);
    writemap(map);
    auto r = fix();
    auto lines = mendlines(r.out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), c.mend), c.mend.empty() ? 0 : 1) << r.out;
    EXPECT_EQ(readmap().walls.size(), map.walls.size());
    for (size_t w = 0; w < map.walls.size(); ++w) {
      EXPECT_EQ(readmap().walls[w].x, map.walls[w].x) << w;
      EXPECT_EQ(readmap().walls[w].y, map.walls[w].y) << w;
    }
  }
}

}  // namespace
}  // namespace torvanel
