// Tile-0 surfaces: counted as case 8 would change them, and retextured with --seed from the
// map's tiles or a tile list.
#include <gtest/gtest.h>

#include <filesystem>

#include "check/check.h"
#include "examplemaps.h"
#include "game/rules.h"
#include "map/tags.h"
#include "support/checker.h"
#include "support/harness.h"

namespace torvanel {
namespace {

using check::Kind;
using testing::readbytes;
using testing::square;

class TileZero : public testing::FixTest {};

TEST_F(TileZero, TileZeroSurfacesCountedAsCase8WouldChangeThem) {
  writemap(demomap());
  auto tiles = check::checkkind(readmap(), Kind::tilezero);
  // Room 0: 7 walls and the floor and ceiling; room 2: 10 walls, its ceiling; the closet: 4
  // walls, floor and ceiling; minus the walls facing the door (2) and the lift (4), which
  // are the door's and the lift's faces, as are their own walls on tile 0.
  EXPECT_EQ(testing::messages(tiles),
            (std::vector<std::string>{
                "15 walls, 2 floors and 3 ceilings of ordinary sectors are on tile 0",
                "6 walls, 0 floors and 0 ceilings of door and lift sectors, or facing them, are "
                "on tile 0"}));
  // No tile list in the working directory: case 7 gathers one from the map first.
  auto c = check();
  std::string byhand = "  by hand, instead of --fix: torvanel " + mappath();
  EXPECT_NE(c.out.find("  mend: --fix --seed\n" + byhand + " 7\n" + byhand + " 8 1\n"),
            std::string::npos)
      << c.out;
  EXPECT_TRUE(c.out.ends_with("\nmend: torvanel-check --fix --seed 1 " + mappath() + "\n"))
      << c.out;
  testing::writetext(tilelistpath(), "walls\n5\nfloors\n6\nceilings\n7\n");
  c = check();
  EXPECT_NE(c.out.find("  mend: --fix --seed\n" + byhand + " 8 1\n"), std::string::npos) << c.out;
  EXPECT_TRUE(c.out.ends_with("\nmend: torvanel-check --fix --tiles TORVANEL.WFT --seed 1 " +
                              mappath() + "\n"))
      << c.out;
}

// From a folder with nothing but the map: the printed mend, exactly as printed, retextures
// from the map's own tiles, and a kind the map has no tile of stays and is told; the check
// after says that no mend reaches what is left, and why.
TEST_F(TileZero, ThePrintedTileMendWorksFromAFreshFolder) {
  Map map = demomap();
  for (sectortype& s : map.sectors) s.ceilingpicnum = 0;
  map.walls[0].picnum = 9;  // the one wall tile to draw from
  writemap(map);
  auto c = check();
  ASSERT_TRUE(c.out.ends_with("\nmend: torvanel-check --fix --seed 1 " + mappath() + "\n"))
      << c.out;
  auto r = checkwords({"--fix", "--seed", "1", mappath()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("  no tile other than 0 on the map's ceilings to draw from: they stay on "
                       "tile 0\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(" retextured from the map's own tiles with seed 1\n"), std::string::npos)
      << r.out;
  Map fixed = readmap();
  for (size_t w = 0; w < fixed.walls.size(); ++w) {
    if (fixed.walls[w].picnum != map.walls[w].picnum) {
      EXPECT_EQ(fixed.walls[w].picnum, 9) << w;
    }
  }
  auto after = check();
  EXPECT_NE(after.out.find("\ntile-0 surfaces (tile-zero): 1 warning\n  0 walls, 0 floors and "),
            std::string::npos)
      << after.out;
  EXPECT_NE(after.out.find("  mend: none: no tile other than 0 on the map's ceilings to draw "
                           "from\n"),
            std::string::npos)
      << after.out;
  EXPECT_EQ(check({"--fix", "--seed", "1"}).out.find("\nwritten: "), std::string::npos);
}

TEST_F(TileZero, TileZeroSurfacesWithATileListAndASeed) {
  writemap(demomap());
  auto old = readbytes(mappath());
  testing::writetext(path("tiles.wft"), "list\n100\n101\nfloors\n110\nceilings\n120\n");
  auto r = fix({"--tiles", path("tiles.wft"), "--seed", "7"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\n  21 walls, 2 floors and 3 ceilings retextured from " +
                       path("tiles.wft") + " with seed 7\n"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(check::checkkind(readmap(), Kind::tilezero).findings.empty());
  // The same list and seed give what case 8 gives.
  testing::writebytes(mappath(), old);
  std::filesystem::copy_file(path("tiles.wft"), tilelistpath());
  runtool({"6"}, "y");
  runtool({"2", "3", "2"});
  runtool({"8", "7"});
  Map bycase8 = readmap();
  testing::writebytes(mappath(), old);
  fix({"--tiles", path("tiles.wft"), "--seed", "7", "--no-backup"});
  Map byfix = readmap();
  // ... and the faces of the doors, which case 8 leaves on tile 0, one tile for each door.
  for (size_t w = 0; w < byfix.walls.size(); ++w) {
    if (bycase8.walls[w].picnum != 0) {
      EXPECT_EQ(byfix.walls[w].picnum, bycase8.walls[w].picnum) << w;
    }
    EXPECT_NE(byfix.walls[w].picnum, 0) << w;
  }
  // Every threshold that case 8 takes, the ends of 32 bits included.
  for (const char* threshold : {"2147483647", "-2147483648", "0"}) {
    testing::writebytes(mappath(), old);
    auto t = fix({"--tiles", path("tiles.wft"), "--seed", "7", "--threshold", threshold});
    EXPECT_EQ(t.status, 0) << threshold << t.err;
  }
}

TEST_F(TileZero, ATileListThatCannotServeRefusesTheRunBeforeAnyMend) {
  writemap(demomap());
  auto old = readbytes(mappath());
  testing::writetext(path("nofloors.wft"), "list\n100\nceilings\n120\n");
  struct Case {
    std::string list;
    std::string err;
  } cases[] = {
      {path("absent.wft"),
       "torvanel-check: no tile list at " + path("absent.wft") + ", nothing written\n"},
      {path("nofloors.wft"),
       "torvanel-check: no floors in the tile list to draw from, nothing "
       "written\n"},
      {path(""), "torvanel-check: cannot read the tile list " + path("") +
                     " (a regular file of at most 1048576 bytes), nothing written\n"},
      {"/dev/zero",
       "torvanel-check: cannot read the tile list /dev/zero (a regular file of at most 1048576 "
       "bytes), nothing written\n"},
  };
  for (const Case& c : cases) {
    auto r = fix({"--tiles", c.list, "--seed", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out.find("\nmends: "), std::string::npos);
    EXPECT_EQ(readbytes(mappath()), old);
    EXPECT_FALSE(std::filesystem::exists(mappath() + ".bak"));
  }
}

// A masked wall on overpicnum 0 draws tile 0 as its fence: --fix --seed gives it the masked
// tile the map uses most, else the game's first mask wall.
TEST_F(TileZero, MaskedWallsOnTileZeroGetAFence) {
  for (int16_t fence : {int16_t{500}, int16_t{0}}) {
    SCOPED_TRACE(fence);
    MapBuilder b;
    b.sector({testing::square(0, 0, 64)}, testing::tiledroom(), testing::tiledwall());
    b.header().posx = b.header().posy = 10;
    Map map = b.build();
    for (walltype& w : map.walls) w.cstat = static_cast<int16_t>(w.cstat | kMaskedWall);
    map.walls[0].overpicnum = fence;
    writemap(map);
    auto tiles = check::checkkind(map, Kind::tilezero);
    EXPECT_EQ(testing::messages(tiles),
              std::vector<std::string>{fence ? "3 masked walls show tile 0"
                                             : "4 masked walls show tile 0"});
    auto r = fix({"--seed", "1"});
    EXPECT_NE(
        r.out.find(format("masked walls given the masked tile %d", fence ? fence : kMaskWallTile)),
        std::string::npos)
        << r.out;
    for (const walltype& w : readmap().walls)
      EXPECT_EQ(w.overpicnum, fence ? fence : kMaskWallTile);
  }
}

}  // namespace
}  // namespace torvanel
