// torvanel-check: one small map per kind of finding, clean maps that must give none, the exit
// statuses, the picture, and the round trip on the corpus: check, run every printed command,
// check again.
#include "check/check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "examplemaps.h"
#include "map/integrity.h"
#include "support/harness.h"
#include "support/maps.h"

namespace torvanel {
namespace {

using testing::square;

struct Checked {
  int status;
  std::string out, err;
  std::vector<std::string> commands;  // the words after "torvanel MAP"
};

class Checker : public testing::ToolTest {
 protected:
  Checked check(std::vector<std::string> options = {}) {
    std::vector<std::string> words{"torvanel-check", mappath()};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<std::string_view> views(words.begin(), words.end());
    std::ostringstream out, err;
    Checked c{check::runcheck(views, out, err), out.str(), err.str(), {}};
    std::istringstream lines(c.out);
    std::string prefix = "  run: torvanel " + mappath() + " ";
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with(prefix)) c.commands.push_back(line.substr(prefix.size()));
    }
    return c;
  }
  std::vector<check::Group> groups() { return check::checkmap(readmap()); }
  // Runs the printed commands in order, answering y.
  void runcommands(const std::vector<std::string>& commands) {
    for (const std::string& command : commands) {
      std::vector<std::string> args;
      std::istringstream words(command);
      for (std::string w; words >> w;) args.push_back(w);
      auto r = runtool(args, std::string(400, 'y'));
      ASSERT_EQ(r.status, 0) << command << r.out;
    }
  }
};

std::vector<std::string> texts(const check::Group& group) {
  std::vector<std::string> t;
  for (const auto& f : group.findings) t.push_back(f.text);
  return t;
}

TEST_F(Checker, CleanMapsGiveNoFinding) {
  std::vector<Map> clean;
  {  // two rooms sharing a wall, a pillar standing in the second, walls and floors tiled
    MapBuilder b;
    sectortype room;
    room.floorpicnum = room.ceilingpicnum = 7;
    walltype w;
    w.picnum = 9;
    b.sector({square(0, 0, 1024)}, room, w);
    b.sector({square(1024, 0, 1024), hole(1280, 256, 256)}, room, w);
    b.sector({square(1280, 256, 256)}, room, w);
    b.sprite(512, 512, 0, 1);
    b.sprite(1100, 100, 1, 1);
    b.sprite(1024, 512, 0, 1);  // on the shared wall: the editor files it under sector 0
    clean.push_back(b.build());
  }
  {  // an island of sector 0 standing in sector 1, and a sector whose first loop is a hole
    MapBuilder b;
    sectortype room;
    room.floorpicnum = room.ceilingpicnum = 7;
    walltype w;
    w.picnum = 9;
    b.sector({square(0, 0, 512), square(3000, 3000, 128)}, room, w);
    b.sector({square(2000, 2000, 2048), hole(3000, 3000, 128)}, room, w);
    b.sector({hole(6100, 100, 100), square(6000, 0, 512)}, room, w);
    clean.push_back(b.build());
  }
  for (const Map& map : clean) {
    writemap(map);
    auto c = check();
    EXPECT_EQ(c.status, 0) << c.out;
    EXPECT_TRUE(c.out.ends_with("\nno findings\n")) << c.out;
    EXPECT_EQ(integrity(map), Integrity{});
  }
}

TEST_F(Checker, IntegrityFaultsNameTheRightValue) {
  MapBuilder b;
  b.sector({square(0, 0, 64)});
  b.sector({square(64, 0, 64)});
  b.sector({square(500, 0, 64)});
  Map good = b.build();  // wall 1 faces wall 7
  struct Case {
    void (*spoil)(Map&);
    const char* text;
  } cases[] = {
      {[](Map& m) { m.walls[1].nextwall = 4; },
       "wall 1: nextwall 4 is not the reverse edge; the reverse edge is wall 7 of sector 1: "
       "nextwall should be 7, nextsector 1"},
      {[](Map& m) { m.walls[7].nextwall = 2; },
       "wall 1: nextwall 7 does not point back (its nextwall is 2); the reverse edge is wall 7 of "
       "sector 1: nextwall should be 7, nextsector 1"},
      {[](Map& m) { m.walls[1].nextsector = 2; },
       "wall 1: nextsector 2, but its nextwall 7 belongs to sector 1"},
      {[](Map& m) { m.walls[0].nextsector = 1; },
       "wall 0: nextsector 1 without a nextwall; no wall runs the other way: nextwall and "
       "nextsector should be -1"},
      {[](Map& m) { m.walls[9].nextwall = 99; },
       "wall 9: nextwall 99 lies outside the 12 walls of the map; no wall runs the other way: "
       "nextwall and nextsector should be -1"},
      {[](Map& m) { m.walls[10].point2 = 3; },
       "wall 10 of sector 2: point2 3 leaves the sector's walls 8 to 11, so its loop does not "
       "close"},
      {[](Map& m) { m.walls[10].point2 = 300; },
       "wall 10: point2 300 lies outside the 12 walls of the map"},
      {[](Map& m) { m.sectors[2].wallnum = 9; },
       "sector 2: walls 8 to 16 lie outside the 12 walls of the map"},
      {[](Map& m) { m.sectors[1].wallnum = 6; }, "sectors 1 and 2 both claim walls 8 to 9"},
      {[](Map& m) { addsprite(m).sectnum = 3; },
       "sprite 0: sector 3 lies outside the 3 sectors of the map"},
  };
  for (const Case& c : cases) {
    Map map = good;
    c.spoil(map);
    auto found = texts(check::integrityfaults(map));
    EXPECT_NE(std::find(found.begin(), found.end(), c.text), found.end()) << c.text;
    writemap(map);
    EXPECT_EQ(check().status, 1);
  }
}

TEST_F(Checker, WrongLoopsInAnOrderThatCanBeRun) {
  writemap(helpcase1map());
  auto c = check();
  EXPECT_EQ(c.commands, std::vector<std::string>{"1 4 5 12 15"});
  EXPECT_NE(
      c.out.find("sector 5: the hole of walls 12 to 15 lies inside sector 4, which should own it"),
      std::string::npos);
  // Two wrong holes: the second command is numbered as the first leaves the walls.
  MapBuilder b;
  sectortype room;
  room.floorpicnum = room.ceilingpicnum = 7;
  walltype w;
  w.picnum = 9;
  b.sector({square(0, 0, 4096)}, room, w);                                                  // 0
  b.sector({square(10000, 0, 1024), hole(512, 512, 256), hole(2048, 2048, 256)}, room, w);  // 1
  b.sector({square(512, 512, 256)}, room, w);
  b.sector({square(2048, 2048, 256)}, room, w);
  writemap(b.build());
  c = check();
  ASSERT_EQ(c.commands, (std::vector<std::string>{"1 0 1 8 11", "1 0 1 12 15"}));
  runcommands(c.commands);
  c = check();
  EXPECT_EQ(c.status, 0) << c.out;
  EXPECT_EQ(integrity(readmap()), Integrity{});
}

TEST_F(Checker, DoorsAndElevators) {
  MapBuilder b;
  sectortype door, lift;
  door.lotag = 20;
  lift.lotag = 17;
  b.sector({{{0, 0}, {64, 0}, {64, 8}, {0, 8}}}, door);  // 0: tracks 1 and 3
  b.sector({{{100, 0}, {164, 0}, {100, 64}}}, door);     // 1: three walls
  b.sector({square(200, 0, 64)}, lift);                  // 2
  b.sprite(210, 10, 2, 5);                               // 2 has its sound sprite
  writemap(b.build());
  auto c = check();
  auto doors = check::doorfaults(readmap());
  EXPECT_EQ(texts(doors),
            (std::vector<std::string>{
                "door sector 0: its tracks, walls 1 and 3, are not oriented with the floor",
                "door sector 0 has no sound sprite", "door sector 1 has no sound sprite"}));
  EXPECT_EQ(doors.notes, (std::vector<std::string>{
                             "door sector 1 has 3 walls: case 6 orients only four-walled doors",
                             "warning: 1 door and elevator sectors already have a sound sprite, "
                             "and case 6 adds one more to each of them"}));
  EXPECT_EQ(c.commands, std::vector<std::string>{"6"});
  runcommands(c.commands);
  EXPECT_TRUE(check::doorfaults(readmap()).findings.empty());
}

TEST_F(Checker, SpritesOutsideTheirSector) {
  writemap(demomap());
  auto strays = check::strayprites(readmap());
  EXPECT_EQ(texts(strays),
            std::vector<std::string>{
                "sprite 3 at (3584,1536) is filed under sector 0 but stands in sector 2"});
  EXPECT_EQ(strays.commands, std::vector<std::string>{"2 3 2"});
  Map map = demomap();
  map.sprites[0].x = 99999;  // in no sector: reported, no command
  writemap(map);
  strays = check::strayprites(readmap());
  EXPECT_EQ(strays.findings.size(), 2u);
  EXPECT_EQ(strays.commands, std::vector<std::string>{"2 3 2"});
}

TEST_F(Checker, TileZeroSurfacesCountedAsCase8WouldChangeThem) {
  writemap(demomap());
  auto tiles = check::tilezero(readmap());
  // Room 0: 7 walls and the floor and ceiling; room 2: 10 walls, its ceiling; the closet: 4
  // walls, floor and ceiling; minus the walls facing the door (2) and the lift (4).
  EXPECT_EQ(texts(tiles),
            std::vector<std::string>{
                "15 walls, 2 floors and 3 ceilings of ordinary sectors are on tile 0"});
  EXPECT_EQ(tiles.commands, std::vector<std::string>{"8 1"});
}

TEST_F(Checker, ExitStatusesAndOptions) {
  writemap(helpcase1map());
  EXPECT_EQ(check().status, 1);
  struct Case {
    std::vector<std::string> words;
    const char* err;
  } cases[] = {
      {{"--colour"}, "torvanel-check: unknown option or missing value: --colour\n"},
      {{"second.map"}, "torvanel-check: one map at a time\n"},
      {{"--sector", "1"}, "torvanel-check: --sector goes with --svg\n"},
      {{"--svg", path("p.svg"), "--sector", "9"},
       "torvanel-check: no sector 9, the map has 9 sectors\n"},
  };
  for (const Case& c : cases) {
    auto r = check(c.words);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
    EXPECT_EQ(r.out, "");
  }
  std::filesystem::remove(mappath());
  auto r = check();
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "torvanel-check: cannot open <" + mappath() + ">\n");
}

TEST_F(Checker, PictureDrawsEveryWallAndHighlightsTheFindings) {
  writemap(helpcase1map());
  ASSERT_EQ(check({"--svg", path("map.svg")}).status, 1);
  std::string svg = testing::readtext(path("map.svg"));
  EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "));
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  size_t lines = 0, red = 0;
  for (size_t at = 0; (at = svg.find("<line ", at)) != std::string::npos; ++at) ++lines;
  for (size_t at = 0; (at = svg.find("stroke=\"#d01010\"", at)) != std::string::npos; ++at) ++red;
  EXPECT_EQ(lines, 46u);
  EXPECT_EQ(red, 4u);  // the wrong loop 12..15
  ASSERT_EQ(check({"--svg", path("sector.svg"), "--sector", "5"}).status, 1);
  std::string framed = testing::readtext(path("sector.svg"));
  for (int w : {8, 12, 15, 20, 30}) {  // sector 5's walls and those of its neighbours 6 and 8
    EXPECT_NE(framed.find(">" + std::to_string(w) + "</text>"), std::string::npos) << w;
  }
}

// Every corpus map: the commands printed mend every fault of kinds 2 to 5 they are for, and
// add no integrity fault.
TEST_F(Checker, CorpusRoundTrip) {
  auto maps = testing::corpusmaps();
  if (maps.empty()) GTEST_SKIP() << "no corpus at " TORVANEL_CORPUS_DIR;
  for (const auto& name : maps) {
    SCOPED_TRACE(name);
    testing::writebytes(mappath(), testing::readbytes(name));
    if (name.find("overlimit") != std::string::npos) {
      auto r = check();
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find("has 1037 sectors, limit is 1024"), std::string::npos);
      continue;
    }
    // The tile list: case 7 over the other corpus maps.
    std::filesystem::remove(tilelistpath());
    for (const auto& other : maps) {
      if (other == name || other.find("overlimit") != std::string::npos) continue;
      testing::writebytes(mappath(), testing::readbytes(other));
      runtool({"7"});
    }
    testing::writebytes(mappath(), testing::readbytes(name));
    auto before = groups();
    auto c = check();
    runcommands(c.commands);
    auto after = groups();
    std::cout << std::filesystem::path(name).filename().string() << ":";
    for (size_t g = 0; g < before.size(); ++g) {
      std::cout << " " << before[g].findings.size() << "->" << after[g].findings.size();
    }
    std::cout << "\n";
    EXPECT_EQ(texts(after[0]), texts(before[0])) << "no new integrity fault";
    EXPECT_EQ(after[1].findings.size(), 0u);
    EXPECT_EQ(after[2].findings.size(), 0u) << testing::readtext(mappath()).size();
    for (const auto& f : after[3].findings)
      EXPECT_NE(f.text.find("stands in no sector"), std::string::npos) << f.text;
    EXPECT_EQ(after[4].findings.size(), 0u);
  }
}

}  // namespace
}  // namespace torvanel
