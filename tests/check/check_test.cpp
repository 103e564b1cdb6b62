// torvanel-check: one small map per kind of finding, clean maps that must give none, the
// report, the picture, and the maps at the edges of what the checker reads.
#include "check/check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "check/geometry.h"
#include "check/walls.h"
#include "examplemaps.h"
#include "support/checker.h"
#include "support/harness.h"
#include "support/maps.h"

namespace torvanel {
namespace {

using check::Kind;
using testing::square;

// Tests the checker from two sides: through its program, by writing a map to the fixture's path
// and judging the exit status, the output and the files left behind, and directly, by calling
// checkmap and svgpicture on a map in memory. A test that runs the program has to write its map
// first. The status is 0 when there are no errors, warnings or not, 1 when an error is found, and
// 2 when a map cannot be read or a picture cannot be written. Pictures are judged as text:
// labelsof cuts the labels out of the SVG, and expectreadable, numbered and legendof work on that
// list.
class Checker : public testing::CheckerTest {};

// A room with a pillar, a neighbour, and a sprite on their shared wall, tiled throughout.
Map cleanrooms() {
  MapBuilder b;
  b.sector({square(0, 0, 1024)}, testing::tiledroom(), testing::tiledwall());
  // The hole has the same corner and size as the third sector below, which fills it; the two must
  // be changed together, or the map is no longer the one the other tests expect to be clean.
  b.sector({square(1024, 0, 1024), hole(1280, 256, 256)}, testing::tiledroom(),
           testing::tiledwall());
  b.sector({square(1280, 256, 256)}, testing::tiledroom(), testing::tiledwall());
  b.sprite(512, 512, 0, 1);
  b.sprite(1100, 100, 1, 1);
  b.sprite(1024, 512, 0, 1);  // on the shared wall: both sectors hold it
  b.sprite(1024, 600, 1, 1);  // and from the other side
  // The start position has to lie in the sector the map names as its start, or the checker reports
  // it; (100,100) is well inside the first room.
  b.header().posx = 100;
  b.header().posy = 100;
  return b.build();
}

TEST_F(Checker, CleanMapsGiveNoFinding) {
  std::vector<Map> clean{cleanrooms()};
  {  // an island sector standing in sector 1, and a sector whose first loop is a hole
    MapBuilder b;
    b.sector({square(0, 0, 512)}, testing::tiledroom(), testing::tiledwall());
    b.sector({square(3000, 3000, 128)}, testing::tiledroom(), testing::tiledwall());
    b.sector({square(2000, 2000, 2048), hole(3000, 3000, 128)}, testing::tiledroom(),
             testing::tiledwall());
    // Here the hole comes before the outer square, so a checker that took a sector's first loop
    // for its outline would go wrong. No sector fills this hole: it stands for a solid pillar.
    b.sector({hole(6100, 100, 100), square(6000, 0, 512)}, testing::tiledroom(),
             testing::tiledwall());
    clean.push_back(b.build());
  }
  {  // two solid walls back to back: two rooms that touch without a passage
    Map map = cleanrooms();
    // Cuts the passage at x 1024 from both sides. Wall 1 of the first room and wall 7 of the
    // second both start at x 1024 and point at each other, while the pillar's links start
    // elsewhere and stay.
    for (walltype& w : map.walls) {
      if (w.nextwall >= 0 && map.walls[static_cast<size_t>(w.nextwall)].x != 1280 && w.x == 1024)
        w.nextwall = w.nextsector = -1;
    }
    // Clears a link whose partner has already lost its own, since a link left on one side alone
    // would be a wall-links finding and the map would not be clean.
    for (walltype& w : map.walls) {
      if (w.nextwall >= 0 && map.walls[static_cast<size_t>(w.nextwall)].nextwall == -1)
        w.nextwall = w.nextsector = -1;
    }
    clean.push_back(map);
  }
  {  // one room at the ends of the 32-bit range
    MapBuilder b;
    // Each side is 4294967295 units long, so the difference of two corners does not fit in 32
    // bits: arithmetic on these walls has to be done wider.
    b.sector({{{INT32_MIN, INT32_MIN},
               {INT32_MAX, INT32_MIN},
               {INT32_MAX, INT32_MAX},
               {INT32_MIN, INT32_MAX}}},
             testing::tiledroom(), testing::tiledwall());
    b.sprite(0, 0, 0, 1);
    clean.push_back(b.build());
  }
  // Each clean map goes through twice, first to be reported on and then with --fix, which has to
  // recognise that there is nothing to do.
  for (const Map& map : clean) {
    writemap(map);
    auto c = check();
    EXPECT_EQ(c.status, 0) << c.out;
    EXPECT_TRUE(c.out.ends_with("\nno findings\n")) << c.out;
    // Kept from before the --fix run, so that the comparison below shows that not one byte
    // changed; the missing .bak shows that no backup was made for nothing either.
    auto old = testing::readbytes(mappath());
    auto f = check({"--fix"});
    EXPECT_EQ(f.status, 0);
    EXPECT_NE(f.out.find("\nnothing to mend; nothing written\n"), std::string::npos) << f.out;
    EXPECT_EQ(testing::readbytes(mappath()), old);
    EXPECT_FALSE(std::filesystem::exists(mappath() + ".bak"));
  }
}

// Every finding of a map that a good map has not, by kind and text.
std::set<std::pair<Kind, std::string>> newfindings(const Map& map, const Map& good) {
  // What the good map already gives is taken away, so a case lists just what its own spoiling
  // adds. A set drops repeats of one message under one kind, and a finding that the spoiling makes
  // disappear goes unnoticed here.
  std::set<std::pair<Kind, std::string>> had, found;
  for (const auto& g : check::checkmap(good))
    for (const auto& f : g.findings) had.emplace(g.kind, f.message);
  // Compares kind and text together: the same message under another kind counts as new.
  for (const auto& g : check::checkmap(map)) {
    for (const auto& f : g.findings) {
      if (!had.contains({g.kind, f.message})) found.emplace(g.kind, f.message);
    }
  }
  return found;
}

// One spoiled record per case: the kind it is found under and the finding's text, and every
// other finding that the spoiled record gives: nothing else is found.
TEST_F(Checker, EachFaultIsFoundUnderItsKind) {
  // Three rooms of four walls each: walls 0 to 3, 4 to 7 and 8 to 11. The first two meet at x 64,
  // the third stands alone at x 500, so spoiling it leaves the links between the others as they
  // are.
  MapBuilder b;
  for (int32_t x : {0, 64, 500})
    b.sector({square(x, 0, 64)}, testing::tiledroom(), testing::tiledwall());
  b.sprite(10, 10, 0, 1);
  Map good = b.build();  // wall 1 faces wall 7
  // The texts follow from the numbers of the good map: sector 2 starts at wall 8, so a wallnum of
  // 9 claims walls 8 to 8 + 9 - 1 = 16. Changing the rooms above means working out the texts
  // again.
  struct Case {
    // A plain function pointer, so the lambdas cannot capture: each spoils the map it is handed
    // and nothing else.
    void (*spoil)(Map&);
    Kind kind;
    const char* text;
    // Empty by default, so a case whose spoiling gives a single finding can leave it out.
    std::vector<std::pair<Kind, std::string>> also = {};
  } cases[] = {
      {[](Map& m) { m.sectors[2].wallnum = 9; },
       Kind::sectorranges,
       "sector 2: walls 8 to 16 lie outside the 12 walls of the map",
       {{Kind::sectorranges, "walls 8 to 11 belong to no sector"}}},
      {[](Map& m) { m.sectors[2].wallnum = 32767; },
       Kind::sectorranges,
       "sector 2: walls 8 to 32774 lie outside the 12 walls of the map (its 16-bit end wraps)",
       {{Kind::sectorranges, "walls 8 to 11 belong to no sector"}}},
      {[](Map& m) {
         // The sum of these two, -32769, is below what 16 bits hold. The negative count is the
         // finding to expect, not a range worked out from it, and the sector's old walls are left
         // without an owner.
         m.sectors[2].wallptr = -32768;
         m.sectors[2].wallnum = -1;
       },
       Kind::sectorranges,
       "sector 2 has -1 walls, a negative count",
       {{Kind::sectorranges, "walls 8 to 11 belong to no sector"}}},
      {[](Map& m) {
         m.sectors[2].wallptr = -32768;  // its walls' last, wallptr - 1, wraps in 16 bits
         // A sector without walls claims none, so its wild wallptr gives no finding of its own:
         // what remains is the four walls it gave up and the sector being too small.
         m.sectors[2].wallnum = 0;
       },
       Kind::sectorranges,
       "walls 8 to 11 belong to no sector",
       {{Kind::smallsectors, "sector 2 has 0 walls, fewer than a room needs"}}},
      {[](Map& m) { m.sectors[1].wallnum = 6; },
       Kind::sectorranges,
       "sectors 1 and 2 both claim walls 8 to 9",
       {{Kind::wallloops, "wall 9 of sector 1: point2 10 leaves the sector's walls 4 to 9"}}},
      {[](Map& m) { m.sectors[2].wallnum = 3; },
       Kind::sectorranges,
       "walls 11 to 11 belong to no sector",
       {{Kind::wallloops, "wall 10 of sector 2: point2 11 leaves the sector's walls 8 to 10"}}},
      {[](Map& m) {
         // Swaps only the sector records; the walls stay where they are. Sector 1 then starts at
         // wall 8 and sector 2 at wall 4, which is out of order, yet each wall still has exactly
         // one owner.
         std::swap(m.sectors[1], m.sectors[2]);
         // Wall 1 leads into the room that has just become sector 2, so its nextsector must
         // follow, or the case would give a wall-links finding as well. The third room has no
         // links, so nothing needs renaming the other way.
         for (walltype& w : m.walls) {
           if (w.nextsector == 1) w.nextsector = 2;
         }
       },
       Kind::wallorder,
       "sector 1: its walls start at 8, not at 4 where sector 0's end",
       {{Kind::wallorder, "sector 2: its walls start at 4, not at 12 where sector 1's end"}}},
      {[](Map& m) { m.walls[10].point2 = 3; }, Kind::wallloops,
       "wall 10 of sector 2: point2 3 leaves the sector's walls 8 to 11"},
      {[](Map& m) { m.walls[10].point2 = 300; }, Kind::wallloops,
       "wall 10: point2 300 lies outside the 12 walls of the map"},
      {[](Map& m) { m.walls[11].point2 = 9; }, Kind::wallloops,
       "sector 2: the loop of walls 8 to 11 does not close"},
      {[](Map& m) { m.walls[10].point2 = 10; },
       Kind::wallloops,
       "sector 2: the loop from wall 8 never comes back to it: wall 10 runs on to wall 10, met "
       "before",
       {{Kind::zerowalls, "wall 10: both its corners are (564,64), a wall of length 0"}}},
      {[](Map& m) {
         // Splits the square into two loops of two walls: 8 to 11 and back, 9 to 10 and back. Wall
         // 11 still points at 8, so the first loop closes but skips 9 and 10, and each pair runs
         // up and down one line.
         m.walls[8].point2 = 11;
         m.walls[9].point2 = 10;
         m.walls[10].point2 = 9;
       },
       Kind::wallloops,
       "sector 2: the loop of walls 8 to 11 comes back to wall 8 without wall 9",
       {{Kind::zeropairs,
         "sector 2: walls 8 and 11 run both ways along one line, a zero-width "
         "pair (solid, drawn from both sides)"},
        {Kind::zeropairs,
         "sector 2: walls 9 and 10 run both ways along one line, a zero-width "
         "pair (solid, drawn from both sides)"}}},
      {[](Map& m) { m.walls[1].nextwall = 4; },
       Kind::walllinks,
       "wall 1: nextwall 4 does not point back (its nextwall is -1); the reverse edge is wall 7 "
       "of sector 1: nextwall should be 7, nextsector 1",
       {{Kind::walllinks,
         "wall 7: nextwall 1 does not point back (its nextwall is 4); the reverse edge is wall 1 "
         "of sector 0: nextwall should be 1, nextsector 0"}}},
      {[](Map& m) {
         // Walls 1 and 4 now point at each other, so a test of the back pointer alone would pass
         // them; only their corners show that they are not one edge. Wall 7 still names wall 1,
         // which gives the last two findings.
         m.walls[1].nextwall = 4;
         m.walls[4].nextwall = 1;
         m.walls[4].nextsector = 0;
       },
       Kind::walllinks,
       "wall 1: nextwall 4 is not the reverse edge; the reverse edge is wall 7 of sector 1: "
       "nextwall should be 7, nextsector 1",
       {{Kind::walllinks,
         "wall 4: nextwall 1 is not the reverse edge; no wall of another sector runs the other "
         "way: nextwall and nextsector should be -1"},
        {Kind::walllinks,
         "wall 7: nextwall 1 does not point back (its nextwall is 4); the reverse edge is wall 1 "
         "of sector 0: nextwall should be 1, nextsector 0"},
        {Kind::walllinks, "walls 4, 7 all have nextwall 1"}}},
      {[](Map& m) { m.walls[7].nextwall = 2; },
       Kind::walllinks,
       "wall 1: nextwall 7 does not point back (its nextwall is 2); the reverse edge is wall 7 "
       "of sector 1: nextwall should be 7, nextsector 1",
       {{Kind::walllinks,
         "wall 7: nextwall 2 does not point back (its nextwall is -1); the reverse edge is wall 1 "
         "of sector 0: nextwall should be 1, nextsector 0"}}},
      {[](Map& m) { m.walls[1].nextsector = 2; }, Kind::walllinks,
       "wall 1: nextsector 2, but its nextwall 7 belongs to sector 1; the reverse edge is wall 7 "
       "of sector 1: nextwall should be 7, nextsector 1"},
      {[](Map& m) { m.walls[0].nextsector = 1; }, Kind::walllinks,
       "wall 0: nextsector 1 without a nextwall; no wall of another sector runs the other way: "
       "nextwall and nextsector should be -1"},
      {[](Map& m) { m.walls[1].nextsector = -1; }, Kind::walllinks,
       "wall 1: nextwall 7 without a nextsector; the reverse edge is wall 7 of sector 1: "
       "nextwall should be 7, nextsector 1"},
      {[](Map& m) { m.walls[9].nextwall = 99; }, Kind::walllinks,
       "wall 9: nextwall 99 lies outside the 12 walls of the map; no wall of another sector runs "
       "the other way: nextwall and nextsector should be -1"},
      {[](Map& m) {
         // Wall 2 does not point back at wall 0 either, but one finding per wall is expected here,
         // and the own-sector one is the one to come out.
         m.walls[0].nextwall = 2;
         m.walls[0].nextsector = 0;
       },
       Kind::walllinks,
       "wall 0: nextwall 2 is a wall of its own sector 0; no wall of another sector runs the "
       "other way: nextwall and nextsector should be -1"},
      {[](Map& m) {
         // Wall 7 answers wall 1 alone, so wall 3 is both a second claimant and a link without an
         // answer. Wall 3 is on the outer side at x 0, where no other room lies, hence the advice
         // of -1.
         m.walls[3].nextwall = 7;
         m.walls[3].nextsector = 1;
       },
       Kind::walllinks,
       "walls 1, 3 all have nextwall 7",
       {{Kind::walllinks,
         "wall 3: nextwall 7 does not point back (its nextwall is 1); no wall of another sector "
         "runs the other way: nextwall and nextsector should be -1"}}},
      {[](Map& m) { m.walls[9].y = m.walls[10].y; }, Kind::zerowalls,
       "wall 9: both its corners are (564,64), a wall of length 0"},
      {[](Map& m) { m.sprites[0].sectnum = 3; }, Kind::spritesectors,
       "sprite 0: sector 3 lies outside the 3 sectors of the map; it stands in sector 0"},
      {[](Map& m) { m.sprites[0].sectnum = 2; }, Kind::spritesectors,
       "sprite 0 at (10,10) is filed under sector 2 but stands in sector 0"},
      {[](Map& m) { m.sprites[0].picnum = 30720; }, Kind::droppedsprites,
       "sprite 0: picnum 30720 lies outside the tiles 0 to 30719, so the engine drops it"},
      {[](Map& m) { m.sprites[0].statnum = 1024; }, Kind::droppedsprites,
       "sprite 0: statnum 1024 is 1024 or more, so the engine drops it"},
      {[](Map& m) { m.sprites[0].x = 9999; }, Kind::lostsprites,
       "sprite 0 at (9999,10) is filed under sector 0 but stands in no sector"},
      {[](Map& m) { m.cursectnum = 5; }, Kind::start,
       "cursectnum 5 lies outside the 3 sectors of the map; the start position (0,0) stands in "
       "sector 0"},
      {[](Map& m) { m.cursectnum = 2; }, Kind::start,
       "the start position (0,0) is not inside sector 2, its cursectnum; it stands in sector 0"},
  };
  for (const Case& c : cases) {
    // Each case spoils a fresh copy, so no fault carries over into the next.
    Map map = good;
    c.spoil(map);
    std::set<std::pair<Kind, std::string>> expected(c.also.begin(), c.also.end());
    expected.emplace(c.kind, c.text);
    // The sets must be equal, so an extra finding fails the case as surely as a missing one.
    EXPECT_EQ(newfindings(map, good), expected) << c.text;
    writemap(map);
    // The program's status is worked out from the severities of the expected kinds: one error
    // among them makes it 1, warnings alone leave it 0.
    bool error = false;
    for (const auto& [kind, text] : expected)
      error = error || check::info(kind).severity == check::Severity::error;
    EXPECT_EQ(check().status, error ? 1 : 0) << c.text;
  }
}

// No two kinds share an id, and the order of the mends names each kind with a mend, and no
// other (the order of the rows is held at compile time).
TEST(KindTable, NoTwoKindsShareAnIdAndEachMendHasItsTurn) {
  auto rows = check::kinds();
  auto order = check::mendorderkinds();
  std::set<std::string> ids;
  int again = 0;
  for (const check::KindRow* row : rows) {
    // insert tells in its second value whether the id was new, so the second row with the same id
    // is the one that fails and is named.
    EXPECT_TRUE(ids.insert(row->id).second) << row->id;
    again += row->again != nullptr;
    // A kind listed twice in the order fails too, not just one that is missing: the count must be
    // exactly 1 with a mend and 0 without.
    auto turns = std::count(order.begin(), order.end(), row->kind);
    EXPECT_EQ(turns, row->mend != nullptr ? 1 : 0) << row->id;
  }
  // A fixed count: a new kind whose row has an again entry, or one that loses it, needs this
  // number changed with it.
  EXPECT_EQ(again, 5);
}

// A kind that no mend reaches says so, and why; so does the map's mend line.
TEST_F(Checker, AKindWithoutAMendSaysNone) {
  MapBuilder b;
  sectortype inside_out = testing::tiledroom();
  // Heights grow downwards in Build maps, so -1024 is higher than the ceiling's 0 and the room is
  // inside out.
  inside_out.floorz = -1024;
  b.sector({square(0, 0, 64)}, inside_out, testing::tiledwall());
  writemap(b.build());
  auto c = check();
  // The only finding is a warning, so the status stays 0 although the report is not empty.
  EXPECT_EQ(c.status, 0) << c.out;
  EXPECT_NE(c.out.find("\nfloors above their ceilings (floor-ceiling): 1 warning\n"
                       "  sector 0: its floor at z -1024 lies above its ceiling at z 0\n"
                       "  mend: none: no mend of --fix reaches it\n"),
            std::string::npos)
      << c.out;
  EXPECT_TRUE(
      c.out.ends_with("\n1 finding: 0 errors, 1 warning\n"
                      "mend: none: no mend of --fix reaches it\n"))
      << c.out;
}

// Every wall of the largest map at one point, each linked into the next sector: each wall is
// the reverse edge of every other, yet each is named in a bounded number of lines.
TEST_F(Checker, TheReportGrowsWithTheMapNotItsSquare) {
  // The map is put together record by record, because its links are wrong on purpose: each sector
  // links to the one after it, and that one links onward and not back.
  Map map;
  for (int16_t s = 0; s < kMaxSectors; ++s) {
    sectortype sector = testing::tiledroom();
    sector.wallptr = static_cast<int16_t>(s * 8);
    sector.wallnum = 8;
    map.sectors.push_back(sector);
    for (int16_t k = 0; k < 8; ++k) {
      walltype wall = testing::tiledwall();
      // The last wall of a sector turns back to its first: in sector 2, whose walls are 16 to 23,
      // k = 7 gives 16 + 8 % 8 = 16.
      wall.point2 = static_cast<int16_t>(s * 8 + (k + 1) % 8);
      // Adding 8 moves to the same wall of the next sector, so wall 23 leads to wall 31; the
      // remainder sends the last sector's walls round to the first sector.
      wall.nextwall = static_cast<int16_t>((s * 8 + k + 8) % kMaxWalls);
      wall.nextsector = static_cast<int16_t>((s + 1) % kMaxSectors);
      map.walls.push_back(wall);
    }
  }
  writemap(map);
  for (const char* json : {"", "--json"}) {
    auto start = std::chrono::steady_clock::now();
    // The empty string stands for a run without options and must not be passed on as an argument
    // of its own.
    auto c = json[0] ? check({json}) : check();
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(c.status, 1);
    // 20 << 20 is 20971520 bytes. This limit is what holds the growth down; the time is only
    // printed, so a slow machine cannot fail the test.
    EXPECT_LT(c.out.size(), 20u << 20) << json;
    std::cout << (json[0] ? "json" : "text") << ": " << c.out.size() << " bytes in "
              << std::chrono::duration<double>(took).count() << " s\n";
  }
}

TEST_F(Checker, TheReportCountsFindingsAndNamesEachMend) {
  writemap(demomap());
  auto c = check();
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.out.find("\nsprites outside their sector (sprite-sectors): 1 error\n"
                       "  sprite 3 at (3584,1536) is filed under sector 0 but stands in sector 2\n"
                       "  mend: --fix\n"
                       "  by hand, instead of --fix: torvanel " +
                       mappath() + " 2 3 2\n"),
            std::string::npos)
      << c.out;
  // A kind without findings still has its line in the report, with the word none.
  EXPECT_NE(c.out.find("\nwall links (wall-links): none\n"), std::string::npos);
  // The map's one command, which mends all that --fix can, the tile-0 surfaces too.
  EXPECT_TRUE(
      c.out.ends_with("\n6 findings: 1 error, 5 warnings\nmend: torvanel-check --fix "
                      "--seed 1 " +
                      mappath() + "\n"))
      << c.out;
  // The first and the last occurrence being the same place means that the command is not repeated
  // under the single kinds; that it is there at all is shown by the check above.
  EXPECT_EQ(c.out.find("torvanel-check --fix"), c.out.rfind("torvanel-check --fix")) << c.out;
}

TEST_F(Checker, SeveralMapsGiveABlockEachAndASummary) {
  writemap(helpcase1map());
  testing::writebytes(path("clean.map"), encodemap(cleanrooms()));
  auto r = check({path("clean.map"), path("missing.map")});
  // The missing map decides the status: 2 wins over the 1 that the first map's errors would give,
  // and the maps that can be read are still reported in full.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("\nsummary:\n  " + mappath() + ": 3 errors and 0 warnings found\n  " +
                       path("clean.map") + ": 0 errors and 0 warnings found\n  " +
                       path("missing.map") + ": cannot be read\n"),
            std::string::npos)
      << r.out;
}

TEST_F(Checker, JsonNamesEveryFindingWithItsRecords) {
  writemap(demomap());
  // Three bytes are too short for a map, so this file stands for one that exists but cannot be
  // read; it must get an entry with a status and an error, not end the run.
  testing::writebytes(path("short.map"), {1, 2, 3});
  auto r = check({"--json", path("short.map")});
  EXPECT_EQ(r.status, 2);
  auto doc = nlohmann::json::parse(r.out);
  ASSERT_EQ(doc["maps"].size(), 2u);
  const auto& demo = doc["maps"][0];
  EXPECT_EQ(demo["path"], mappath());
  EXPECT_EQ(demo["sectors"], 5);
  EXPECT_EQ(demo["status"], 1);
  ASSERT_EQ(demo["findings"].size(), 6u);
  // Compared as parsed values, so the order of the keys and the spacing in the output do not
  // matter, but a missing or an extra key does.
  EXPECT_EQ(demo["findings"][0],
            nlohmann::json::parse(R"({"kind": "sprite-sectors", "severity": "error",
              "records": [{"table": "sprites", "index": 3}],
              "message": "sprite 3 at (3584,1536) is filed under sector 0 but stands in sector 2",
              "mend": "--fix"})"));
  EXPECT_EQ(demo["mend"], "torvanel-check --fix --seed 1 " + mappath());
  EXPECT_FALSE(demo.contains("mends"));
  EXPECT_EQ(doc["maps"][1]["status"], 2);
  EXPECT_EQ(doc["maps"][1]["error"], "error reading <" + path("short.map") + ">");
  // Every kind, as the report prints it, with its commands by hand and notes.
  EXPECT_EQ(doc["version"], "1.04");
  ASSERT_EQ(demo["kinds"].size(), check::kKinds);
  // Kinds without findings are listed too, as wall-order shows with its count of 0. The other two
  // branches pick out kinds whose commands or notes are worth pinning.
  for (const auto& kind : demo["kinds"]) {
    if (kind["kind"] == "wall-order") {
      EXPECT_EQ(kind, nlohmann::json::parse(R"({"kind": "wall-order", "title":
          "walls out of sector order", "severity": "error", "findings": 0, "mend": null,
          "by-hand": [], "notes": []})"));
    }
    if (kind["kind"] == "doors") {
      // Three findings share one command by hand, since that command deals with the whole map and
      // not with a single door.
      EXPECT_EQ(kind["by-hand"], nlohmann::json::array({"torvanel " + mappath() + " 6"}));
      EXPECT_EQ(kind["findings"], 3);
    }
    if (kind["kind"] == "tile-zero") {
      EXPECT_EQ(kind["mend"], "--fix --seed");
      EXPECT_EQ(kind["by-hand"].size(), 2u);
      EXPECT_EQ(kind["notes"].size(), 1u);
    }
  }
}

TEST_F(Checker, VersionAndPictureAreTold) {
  auto v = check({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "torvanel-check 1.04\n");
  writemap(demomap());
  auto r = check({"--svg", path("p.svg")});
  // The notice goes to the error stream, which keeps standard output clean for the JSON run below:
  // parse would throw on a line of plain text before or after the document.
  EXPECT_EQ(r.err, "picture written: " + path("p.svg") + "\n");
  auto j = check({"--json", "--svg", path("p.svg")});
  EXPECT_EQ(nlohmann::json::parse(j.out)["maps"][0]["picture"], path("p.svg"));
}

// The labels of a picture: their boxes (0.6 of the size per character wide, one size high)
// and, for sector numbers, the sector and the point of the map they stand for.
struct PictureLabel {
  std::string cls;
  double x, y, size;
  std::string text;
  // Stays -1 for a label that is not a sector's number, such as a legend entry or a wall number;
  // the helpers below tell the labels apart by it.
  int sector = -1;
  double mapx = 0, mapy = 0;
  bool overlaps(const PictureLabel& o) const {
    // Half widths, as x is the middle of the label. At size 10, "12" has 6 and "345" has 9, so
    // they collide sideways when their middles are less than 15 apart; boxes that just touch do
    // not overlap.
    double w = 0.3 * size * double(text.size()), ow = 0.3 * o.size * double(o.text.size());
    return std::abs(x - o.x) < w + ow && std::abs(y - o.y) < (size + o.size) / 2;
  }
};

// The value of attribute `name` in one element's text, or an empty text.
std::string attribute(const std::string& element, const std::string& name) {
  // The space in front and the =" behind make the name match whole: a search for x does not stop
  // at data-x.
  size_t at = element.find(" " + name + "=\"");
  if (at == std::string::npos) return {};
  // Skips the space, the name, the equals sign and the opening quote: three characters besides the
  // name.
  at += name.size() + 3;
  return element.substr(at, element.find('"', at) - at);
}

std::vector<PictureLabel> labelsof(const std::string& svg) {
  std::vector<PictureLabel> labels;
  // Only text elements whose first attribute is the class are found, so the writer of the picture
  // has to keep that order for these tests to see its labels.
  for (size_t at = 0; (at = svg.find("<text class=\"", at)) != std::string::npos;) {
    size_t close = svg.find('>', at), end = svg.find("</text>", close);
    std::string element = svg.substr(at, close - at);
    // stod throws on an empty text, so a label that lacks its position or size fails the test and
    // does not slip through as a zero.
    PictureLabel l{attribute(element, "class"), std::stod(attribute(element, "x")),
                   std::stod(attribute(element, "y")), std::stod(attribute(element, "font-size")),
                   svg.substr(close + 1, end - close - 1)};
    if (!attribute(element, "data-sector").empty()) {
      l.sector = std::stoi(attribute(element, "data-sector"));
      l.mapx = std::stod(attribute(element, "data-x"));
      l.mapy = std::stod(attribute(element, "data-y"));
    }
    labels.push_back(l);
    // Goes on from the end of this element, so each label is read once.
    at = end;
  }
  return labels;
}

// Every label inside its sector, no two overlapping, none cut at the canvas's edge.
void expectreadable(const Map& map, const std::string& svg, const std::string& what) {
  auto labels = labelsof(svg);
  // Without this, a picture that numbers no sector at all would pass the loop below.
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                          [](const PictureLabel& l) { return l.sector >= 0; }))
      << what << ": no sector numbered";
  for (const PictureLabel& l : labels) {
    if (l.sector < 0) continue;
    // holds takes points in units of 1 / kScale, so the label's map position is scaled up and
    // rounded to the nearest of them before the test.
    check::Point at{std::llround(l.mapx * double(check::kScale)),
                    std::llround(l.mapy * double(check::kScale))};
    EXPECT_TRUE(check::holds(map, static_cast<int16_t>(l.sector), at))
        << what << ": the label of sector " << l.sector << " lies outside it";
    EXPECT_GE(l.size, 10.0) << what;
    // x is the label's middle, so its left edge lies half its width before it: a text of 4
    // characters at size 10 needs x to be at least 12.
    EXPECT_GE(l.x - 0.3 * l.size * double(l.text.size()), 0.0) << what << " " << l.text;
  }
  for (size_t i = 0; i < labels.size(); ++i) {
    // Starts after i, so each pair is tested once and no label is held against itself. Labels of
    // every class take part, the legend and the wall numbers too.
    for (size_t j = i + 1; j < labels.size(); ++j) {
      EXPECT_FALSE(labels[i].overlaps(labels[j]))
          << what << ": " << labels[i].cls << " " << labels[i].text << " and " << labels[j].cls
          << " " << labels[j].text << " overlap";
    }
  }
}

TEST_F(Checker, PictureDrawsEveryWallAndHighlightsTheFindings) {
  writemap(helpcase1map());
  ASSERT_EQ(check({"--svg", path("map.svg")}).status, 1);
  std::string svg = testing::readtext(path("map.svg"));
  EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "));
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  size_t lines = 0, red = 0;
  // Moving one character on from each match keeps find from returning the same one for ever.
  for (size_t at = 0; (at = svg.find("<line ", at)) != std::string::npos; ++at) ++lines;
  for (size_t at = 0; (at = svg.find("stroke=\"#d01010\"", at)) != std::string::npos; ++at) ++red;
  EXPECT_EQ(lines, 46u + 3);  // and the legend's three
  EXPECT_EQ(red, 4u + 1);     // the wrong loop 12..15, and the legend's
  EXPECT_NE(svg.find(">level.map: 9 sectors, 46 walls, 1 sprites</text>"), std::string::npos);
  ASSERT_EQ(check({"--svg", path("sector.svg"), "--sector", "5"}).status, 1);
  std::string framed = testing::readtext(path("sector.svg"));
  // The walls of both loops must be drawn, the wrong one included. The closing quote in the text
  // searched for keeps a number from matching the start of a longer one.
  for (int w = 8; w <= 15; ++w) {  // sector 5's walls
    EXPECT_NE(framed.find("data-wall=\"" + std::to_string(w) + "\""), std::string::npos) << w;
  }
  for (int s : {5, 6, 8}) {  // the sector and its neighbours
    EXPECT_NE(framed.find("data-sector=\"" + std::to_string(s) + "\""), std::string::npos) << s;
  }
  EXPECT_NE(framed.find("fill=\"#fff2b0\""), std::string::npos) << "the framed sector is filled";
  // Uses the map as read back from disk, the same one that the picture was drawn from.
  expectreadable(readmap(), framed, "case1.map sector 5");
}

// The sectors that a finding names as sectors (here two doors without a sound sprite) are
// tinted, in the whole map and in a framed view, and the legend says so; a map without such a
// finding has neither.
TEST_F(Checker, PictureTintsTheSectorsAFindingNames) {
  // Collects the path elements with the tint's colour and opacity side by side; the framed
  // sector's own fill has another colour and is not counted.
  auto tints = [](const std::string& svg) {
    std::vector<std::string> paths;
    for (size_t at = 0; (at = svg.find("<path ", at)) != std::string::npos; ++at) {
      std::string element = svg.substr(at, svg.find('>', at) - at);
      if (element.find("fill=\"#d01010\" fill-opacity=\"0.18\"") != std::string::npos)
        paths.push_back(element);
    }
    return paths;
  };
  writemap(demomap());
  check({"--svg", path("map.svg")});
  std::string whole = testing::readtext(path("map.svg"));
  EXPECT_EQ(tints(whole).size(), 2u) << whole;
  EXPECT_NE(whole.find(">a finding's sector</text>"), std::string::npos);
  check({"--svg", path("door.svg"), "--sector", "1"});
  std::string framed = testing::readtext(path("door.svg"));
  // At least one, as the view is framed on one of the two doors and whether the other comes into
  // it depends on the frame.
  EXPECT_GE(tints(framed).size(), 1u) << framed;
  EXPECT_NE(framed.find(">a finding's sector</text>"), std::string::npos);
  // The counterpart: with no finding there must be neither a tint nor a legend entry for one.
  writemap(cleanrooms());
  check({"--svg", path("clean.svg")});
  std::string clean = testing::readtext(path("clean.svg"));
  EXPECT_TRUE(tints(clean).empty());
  EXPECT_EQ(clean.find("a finding's sector"), std::string::npos);
}

// A sliver of a sector, two units high and two billion long, is drawn (at once: bench/ times
// it), its label left out as it cannot hold one.
TEST_F(Checker, PictureOfASliverIsDrawn) {
  MapBuilder b;
  b.sector({{{0, 0}, {2000000000, 0}, {2000000000, 2}, {0, 2}}});
  writemap(b.build());
  EXPECT_EQ(check({"--svg", path("sliver.svg")}).status, 0);
  std::string svg = testing::readtext(path("sliver.svg"));
  size_t lines = 0;
  for (size_t at = 0; (at = svg.find("<line ", at)) != std::string::npos; ++at) ++lines;
  // The legend has a single line here, against three in the picture of case 1: the room has no
  // passage, and the map gives no finding that colours a wall.
  EXPECT_EQ(lines, 4u + 1);  // and the legend's solid wall
  EXPECT_EQ(svg.find("data-sector=\"0\""), std::string::npos);
}

// The sectors that a picture numbers.
std::set<int> numbered(const std::string& svg) {
  std::set<int> sectors;
  for (const PictureLabel& l : labelsof(svg)) {
    if (l.sector >= 0) sectors.insert(l.sector);
  }
  return sectors;
}

// The legend's words, in order.
std::vector<std::string> legendof(const std::string& svg) {
  std::vector<std::string> words;
  for (const PictureLabel& l : labelsof(svg)) {
    if (l.cls == "legend") words.push_back(l.text);
  }
  return words;
}

// On real maps, where sectors crowd: every label inside its sector and at least 10 units
// high, none overlapping another or the legend; every sector that a finding names numbered,
// and in a framed view the sector and each neighbour.
TEST_F(Checker, PictureLabelsReadOnTheCorpus) {
  std::vector<std::string> maps = testing::corpusmaps();
  maps.push_back(std::string(TORVANEL_SOURCE_DIR) + "/examples/demo.map");
  maps.push_back(std::string(TORVANEL_SOURCE_DIR) + "/examples/case1.map");
  for (const auto& name : maps) {
    // Maps with overlimit in their name are left out before they are decoded.
    if (name.find("overlimit") != std::string::npos) continue;
    Map map = decodemap(testing::readbytes(name), name);
    // Calls the checker's functions directly, so the findings' records can be compared with the
    // picture, which the printed report would not allow as easily.
    auto groups = check::checkmap(map);
    auto owners = check::wallowners(map);
    // Sector -1 asks for the whole map; a number from 0 up frames that sector.
    std::string whole = check::svgpicture(map, groups, -1, "map");
    expectreadable(map, whole, name);
    auto labelled = numbered(whole);
    for (const auto& group : groups) {
      for (const auto& finding : group.findings) {
        for (const auto& r : finding.records) {
          // Leads each record to the sector it belongs to: a sector record to itself, a wall to
          // its owner, anything else, such as a sprite, to -1. A negative result has no sector to
          // look for and is passed over.
          int s = r.table == check::Table::sectors ? r.index
                  : r.table == check::Table::walls ? owners[static_cast<size_t>(r.index)]
                                                   : -1;
          if (s >= 0) {
            EXPECT_TRUE(labelled.count(s)) << name << ": " << finding.message;
          }
        }
      }
    }
    auto words = legendof(whole);
    EXPECT_EQ(std::count(words.begin(), words.end(), "wall number"), 0) << name;
    // Sector 1 and the one in the middle: a map of 9 sectors gives 1 and 4. Each map therefore
    // needs at least two sectors.
    for (int16_t s : {int16_t{1}, int16_t(map.numsectors() / 2)}) {
      std::string framed = check::svgpicture(map, groups, s, "map");
      std::string what = name + " sector " + std::to_string(s);
      expectreadable(map, framed, what);
      auto shown = numbered(framed);
      EXPECT_TRUE(shown.count(s)) << what;
      const sectortype& sector = map.sector(s);
      // Counted in int, so the sum of the two 16-bit fields cannot wrap.
      for (int w = sector.wallptr; w < sector.wallptr + sector.wallnum; ++w) {
        int next = map.walls[static_cast<size_t>(w)].nextsector;
        // A solid wall has -1 here and so brings no neighbour into the view.
        if (next >= 0) {
          EXPECT_TRUE(shown.count(next)) << what << ": neighbour " << next;
        }
      }
      words = legendof(framed);
      // Exactly once: an entry that is missing and one that is repeated both fail.
      EXPECT_EQ(std::count(words.begin(), words.end(), "the framed sector"), 1) << what;
      EXPECT_EQ(std::count(words.begin(), words.end(), "wall number"), 1) << what;
    }
  }
}

// The picture never goes over the map it was drawn from, by its own name or a link, and it is
// written whole or not at all.
TEST_F(Checker, PictureNeverReplacesTheMap) {
  writemap(helpcase1map());
  auto old = testing::readbytes(mappath());
  // The link has another name than the map but leads to the same file, so comparing the two paths
  // as text would not be enough to protect it.
  std::filesystem::create_symlink(mappath(), path("link.svg"));
  for (const std::string& target : {mappath(), path("link.svg")}) {
    auto r = check({"--svg", target});
    // The map has errors, which alone would give 1; the refused picture raises the status to 2.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "torvanel-check: " + target + " is the map itself, not written\n");
    EXPECT_EQ(testing::readbytes(mappath()), old);
  }
  // A picture the user may not write is left as it is.
  testing::writetext(path("kept.svg"), "old picture");
  ::chmod(path("kept.svg").c_str(), 0444);
  // Run as an ordinary user, because root may write a file whatever its mode says and the
  // read-only bit would then prove nothing.
  EXPECT_EQ(checkasnobody({mappath(), "--svg", path("kept.svg")}), 2);
  EXPECT_EQ(testing::readtext(path("kept.svg")), "old picture");
}

}  // namespace
}  // namespace torvanel
