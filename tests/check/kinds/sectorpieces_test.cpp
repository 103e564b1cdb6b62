// Sectors in pieces and loops wound the wrong way: --fix gives each outline of an untagged
// sector a sector of its own with its holes, keeps tagged ones whole, splits those that fit
// under the sector limit, and reverses a loop wound against its place; the player sees the
// same floors.
#include <gtest/gtest.h>

#include <map>

#include "base/format.h"
#include "check/check.h"
#include "check/geometry.h"
#include "support/checker.h"
#include "support/harness.h"
#include "support/maps.h"
#include "support/places.h"

namespace torvanel {
namespace {

using testing::square;

class SectorPieces : public testing::CheckerTest {
 protected:
  size_t loopcount(const Map& map, int16_t s) {
    std::vector<check::WallLoop> loops;
    check::loopsof(map, s, loops);
    return loops.size();
  }
};

// Two pieces with a hole each (the second's hole stored before its outline), an island in the
// first piece's hole, a sprite on the second piece's floor and the start in it; then `rooms`
// rooms of one outline.
Map piecesmap(int16_t lotag, int rooms = 1) {
  MapBuilder b;
  sectortype room = testing::tiledroom();
  room.lotag = lotag;
  room.floorz = 8192;
  b.sector({square(0, 0, 1024), hole(256, 256, 512), hole(2128, 128, 64), square(2000, 0, 512),
            square(384, 384, 256)},
           room, testing::tiledwall());
  for (int i = 0; i < rooms; ++i)
    b.sector({square(5000 + 100 * (i % 100), 100 * (i / 100), 64)}, testing::tiledroom(),
             testing::tiledwall());
  b.sprite(2300, 400, 0, 1).z = 8192;
  b.header().posx = 2300;
  b.header().posy = 300;
  return b.build();
}

TEST_F(SectorPieces, EachOutlineBecomesASectorWithItsHoles) {
  Map map = piecesmap(0);
  writemap(map);
  auto c = check();
  EXPECT_NE(
      c.out.find("\nsectors in pieces (sector-pieces): 1 warning\n  sector 0 is drawn in 3 pieces, "
                 "outlines from walls 0, 12, 16\n"),
      std::string::npos)
      << c.out;
  auto r = check({"--fix"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("  sector 0 split into one sector for each of its 3 pieces: sector 2, "
                       "sector 3 added\n"),
            std::string::npos)
      << r.out;
  Map fixed = readmap();
  ASSERT_EQ(fixed.numsectors(), 4);
  EXPECT_EQ(loopcount(fixed, 0), 2u);     // the first outline and its hole
  EXPECT_EQ(loopcount(fixed, 2), 2u);     // the second piece, its hole after it
  EXPECT_EQ(loopcount(fixed, 3), 1u);     // the island
  EXPECT_EQ(fixed.sector(1).wallptr, 8);  // sector 1 keeps its number and walls
  for (int16_t s = 2; s < 4; ++s) EXPECT_EQ(fixed.sector(s).floorz, 8192);
  EXPECT_EQ(fixed.sprite(0).sectnum, 2);
  EXPECT_EQ(fixed.sprite(0).z, 8192);
  EXPECT_EQ(fixed.cursectnum, 2);
  EXPECT_EQ(testing::placeschanged(map, fixed, 50), std::vector<std::string>{});
  auto after = check::checkmap(fixed);
  for (const auto& g : after) EXPECT_EQ(g.findings.size(), 0u) << check::info(g.kind).title;
  auto again = check({"--fix"});
  EXPECT_NE(again.out.find("\nnothing to mend; nothing written\n"), std::string::npos) << again.out;
}

TEST_F(SectorPieces, ATaggedSectorStaysWhole) {
  writemap(piecesmap(20));
  auto r = check({"--fix"});
  EXPECT_LE(r.status, 1) << r.out;
  EXPECT_EQ(readmap().numsectors(), 2);
  EXPECT_NE(check().out.find("  sector 0 is drawn in 3 pieces, outlines from walls 0, 12, 16; "
                             "tagged (lotag 20), it stays whole, as its pieces move together\n"),
            std::string::npos);
}

// Five sectors of two pieces and one of three, whose splits would add seven sectors where
// there is room for two or three. The fewest pieces go first, the largest of them first; two
// of one shape and size tie, so that splitting one of them would rest on their numbers: with
// room for two, neither is (the largest and the smallest are), with room for three, both are,
// after the largest. The report, before and after, names those left and why.
TEST_F(SectorPieces, ThoseThatFitAreSplitPastTheSectorLimit) {
  struct Case {
    int room;
    const char* needed;
    const char* left;
    std::vector<int> split;  // in the order of their mend lines
  } cases[] = {
      {2, "1028", "1, 3 and 4", {0, 2}},
      {3, "1027", "0 and 3", {1, 2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    MapBuilder b;
    auto twopieces = [&b](int32_t x, int32_t size) {
      b.sector({square(x, 0, size), square(x, 4096, size)}, testing::tiledroom(),
               testing::tiledwall());
    };
    twopieces(0, 256);      // sector 0: the smallest
    twopieces(1024, 512);   // 1 and 4: a tie
    twopieces(2048, 1024);  // 2: the largest
    b.sector({square(6144, 0, 64), square(6144, 4096, 64), square(6144, 8192, 64)},
             testing::tiledroom(), testing::tiledwall());  // 3: three pieces
    twopieces(4096, 512);
    for (int i = 0; i < kMaxSectors - 5 - c.room; ++i)
      b.sector({square(-100000 + 100 * (i % 100), 100 * (i / 100), 64)}, testing::tiledroom(),
               testing::tiledwall());
    b.header().posx = b.header().posy = 100;
    writemap(b.build());
    auto report = check();
    EXPECT_NE(report.out.find(std::string("  note: splitting every untagged sector in pieces "
                                          "would take ") +
                              c.needed +
                              " sectors, more than 1024: --fix splits those that fit, those of "
                              "the fewest pieces and then the largest first\n"
                              "  mend: --fix\n"
                              "  mend: none for sectors " +
                              c.left + ": splitting it too would pass 1024 sectors\n"),
              std::string::npos)
        << report.out;
    auto r = check({"--fix"});
    EXPECT_EQ(r.status, 0) << r.out;
    std::string lines;
    int added = kMaxSectors - static_cast<int>(c.split.size());
    for (int s : c.split)
      lines += format(
          "  sector %d split into one sector for each of its 2 pieces: sector %d "
          "added\n",
          s, added++);
    EXPECT_NE(r.out.find(lines), std::string::npos) << r.out;
    EXPECT_EQ(readmap().numsectors(), kMaxSectors);
    EXPECT_NE(r.out.find("  mend: none: splitting it too would pass 1024 sectors\n"),
              std::string::npos)
        << r.out;
  }
}

// An outline drawn counter-clockwise and a hole drawn clockwise are reversed; the engine's
// inside test does not care, so the floors stay where they were, and each wall keeps its
// tile on the line it ran along.
TEST_F(SectorPieces, LoopsWoundAgainstTheirPlaceAreReversed) {
  MapBuilder b;
  b.sector({hole(0, 0, 1024), square(256, 256, 256)}, testing::tiledroom(), testing::tiledwall());
  b.header().posx = b.header().posy = 100;
  Map map = b.build();
  using Line = std::pair<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>>;
  auto lineof = [](const Map& m, const walltype& w) {
    std::pair from{w.x, w.y}, to{m.wall(w.point2).x, m.wall(w.point2).y};
    return from < to ? Line{from, to} : Line{to, from};
  };
  std::map<Line, int16_t> tiles;
  for (size_t w = 0; w < map.walls.size(); ++w) {
    map.walls[w].picnum = static_cast<int16_t>(20 + w);
    tiles[lineof(map, map.walls[w])] = map.walls[w].picnum;
  }
  writemap(map);
  auto c = check();
  EXPECT_NE(c.out.find("\nloops wound the wrong way (loop-winding): 2 warnings\n"
                       "  sector 0: the loop of walls 0 to 3 is an outline (inside 0 other loops "
                       "of its sector) but runs counter-clockwise, as a hole\n"
                       "  sector 0: the loop of walls 4 to 7 is a hole (inside 1 other loop of "
                       "its sector) but runs clockwise, as an outline\n"),
            std::string::npos)
      << c.out;
  auto r = check({"--fix"});
  EXPECT_EQ(r.status, 0) << r.out;
  Map fixed = readmap();
  std::vector<check::WallLoop> loops;
  check::loopsof(fixed, 0, loops);
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_GT(loops[0].area2, 0);
  EXPECT_LT(loops[1].area2, 0);
  EXPECT_EQ(testing::placeschanged(map, fixed, 40), std::vector<std::string>{});
  for (const walltype& w : fixed.walls) EXPECT_EQ(w.picnum, tiles[lineof(fixed, w)]);
  EXPECT_NE(check({"--fix"}).out.find("\nnothing to mend; nothing written\n"), std::string::npos);
}

// A hole of one sector that runs along an island of another, edge for edge, borders that
// island rather than lying inside the sector: it is not moved there, where its walls would
// face walls of their own sector; it is turned round as the piece it is.
TEST_F(SectorPieces, ALoopAlongItsNeighboursWallsStays) {
  MapBuilder b;
  b.sector({square(10000, 0, 64), hole(512, 512, 64)}, testing::tiledroom(), testing::tiledwall());
  b.sector({square(0, 0, 4096), square(512, 512, 64)}, testing::tiledroom(), testing::tiledwall());
  b.header().posx = b.header().posy = 100;
  Map map = b.build();
  writemap(map);
  EXPECT_NE(check().out.find("\nwall loops given to the wrong sector (wrong-loops): none\n"),
            std::string::npos);
  auto r = check({"--fix"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("moved from sector"), std::string::npos) << r.out;
  Map fixed = readmap();
  for (const auto& g : check::checkmap(fixed))
    EXPECT_EQ(g.findings.size(), 0u) << check::info(g.kind).title;
  EXPECT_EQ(testing::placeschanged(map, fixed, 40), std::vector<std::string>{});
}

}  // namespace
}  // namespace torvanel
