// The driver through the whole program: load, limits, dispatch, arguments, write-back.
#include <gtest/gtest.h>

#include "examplemaps.h"
#include "support/harness.h"

namespace torvanel {
namespace {

using testing::kBanner;
using testing::readbytes;
using testing::writebytes;

class Driver : public testing::ToolTest {
 protected:
  // The banner comes before every message, so the tests compare the whole output and would notice
  // extra text as well.
  std::string banner(const std::string& rest) const { return kBanner + rest; }
};

// Builds tables of the given lengths with default records. It checks no limit, so that it can also
// build the maps that the loader must refuse.
Map sized(size_t sectors, size_t walls, size_t sprites) {
  Map map;
  map.mapversion = 7;
  map.sectors.resize(sectors);
  map.walls.resize(walls);
  map.sprites.resize(sprites);
  return map;
}

TEST_F(Driver, MissingMapIsReportedBeforeTheCaseIsLookedAt) {
  // Case 12 does not exist either; the complaint about the file shows that the load comes before
  // the choice of the case.
  auto r = runtool({"12"});
  EXPECT_EQ(r.out, banner("\ncannot open <" + mappath() + ">"));
  EXPECT_EQ(r.status, 1);
}

TEST_F(Driver, EachTableAtItsLimitLoadsAndOneMoreIsRefused) {
  struct Case {
    Map map;
    std::string message;  // empty: loads
  } cases[] = {
      {sized(1024, 8192, 4096), ""},
      {sized(1025, 0, 0), "<" + mappath() + "> has 1025 sectors, limit is 1024"},
      {sized(0, 8193, 0), "<" + mappath() + "> has 8193 walls, limit is 8192"},
      {sized(0, 0, 4097), "<" + mappath() + "> has 4097 sprites, limit is 4096"},
  };
  for (const Case& c : cases) {
    writemap(c.map);
    auto before = readbytes(mappath());
    // Changing tile 1 to tile 1 alters nothing, so a map that loads must come back with the same
    // bytes although it was written again.
    auto r = runtool({"4", "1", "1"});
    if (c.message.empty()) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(readbytes(mappath()), before);
    } else {
      EXPECT_EQ(r.out, banner(c.message));
      EXPECT_EQ(r.status, 1);
    }
  }
}

TEST_F(Driver, NegativeCountsAreRefused) {
  auto bytes = encodemap(sized(0, 0, 0));
  // In an empty map the sprite count is the last field: 20 header bytes, 2 for the sector count
  // and 2 for the wall count put it at offset 24. Both bytes at 0xff read as -1 in 16 bits.
  bytes[24] = 0xff;  // numsprites -1
  bytes[25] = 0xff;
  writebytes(mappath(), bytes);
  auto r = runtool({"4", "1", "2"});
  EXPECT_EQ(r.out, banner("<" + mappath() + "> has -1 sprites, a negative count"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readbytes(mappath()), bytes);
}

TEST_F(Driver, ShortFileIsAReadError) {
  auto bytes = encodemap(demomap());
  // Nothing at all, a cut inside the header, and a cut one byte before the end of the last table.
  for (size_t size : {size_t{0}, size_t{10}, bytes.size() - 1}) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
    writebytes(mappath(), cut);
    auto r = runtool({"4", "1", "2"});
    EXPECT_EQ(r.out, banner("\nerror reading <" + mappath() + ">"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readbytes(mappath()), cut);
  }
}

TEST_F(Driver, CaseNumbers) {
  writemap(demomap());
  EXPECT_EQ(runtool({"12"}).out, banner("\nunknown case 12"));
  EXPECT_EQ(runtool({"-1"}).out, banner("\nunknown case -1"));
  // The case number is cut to 16 bits before it is looked up: 65548 - 65536 = 12, and 65537 below
  // becomes case 1.
  EXPECT_EQ(runtool({"65548"}).out, banner("\nunknown case 12"));
  EXPECT_EQ(runtool({"65537", "1", "2"}).out, banner("\ncase 1 needs 4 args"));
  // A word that is no number counts as 0, so this runs case 0 on sector 4.
  EXPECT_TRUE(
      runtool({"x", "4"})
          .out.starts_with(banner("\nsector 4, 4 walls - floor pic 0, ceiling pic 0\nwall ")));
  EXPECT_EQ(runtool({"12"}).status, 1);
}

TEST_F(Driver, MissingArgumentsAreRefusedAfterTheLoad) {
  writemap(demomap());
  auto before = readbytes(mappath());
  // The count must match exactly: case 1 is refused with three arguments and with five.
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"0"}, "\ncase 0 needs 1 arg"},
      {{"1", "1", "2", "3"}, "\ncase 1 needs 4 args"},
      {{"1", "1", "2", "3", "4", "5"}, "\ncase 1 needs 4 args"},
      {{"2", "1"}, "\ncase 2 needs 2 args"},
      {{"3"}, "\ncase 3 needs 1 arg"},
      {{"4", "1"}, "\ncase 4 needs 2 args"},
      {{"5"}, "\ncase 5 needs 1 arg"},
      {{"8"}, "\ncase 8 needs 1 arg"},
  };
  for (const Case& c : cases) {
    // The waiting "y" would accept a confirmation, so the unchanged bytes checked after the loop
    // show that no case got as far as an edit.
    auto r = runtool(c.args, "y");
    EXPECT_EQ(r.out, banner(c.message));
    EXPECT_EQ(r.status, 1);
  }
  EXPECT_EQ(readbytes(mappath()), before);
  // Two errors at once, no file and no argument: the one from the load is reported.
  EXPECT_EQ(runwords({path("absent.map"), "0"}).out,
            banner("\ncannot open <" + path("absent.map") + ">"));
}

TEST_F(Driver, ArgumentsAreCutTo16Bits) {
  writemap(demomap());
  // 70000 - 65536 = 4464, a tile no sprite has, while 67134 - 65536 = 1598 is the tile of sprite
  // 1.
  EXPECT_EQ(runtool({"3", "70000"}).out, banner("\nsprites with tile 4464"));
  EXPECT_TRUE(
      runtool({"3", "67134"})
          .out.starts_with(banner("\nsprites with tile 1598\nsprite 1 (512,512,0) sect 0")));
}

TEST_F(Driver, UnchangedEditWritesTheSameBytesAndDropsTrailingOnes) {
  auto bytes = encodemap(demomap());
  auto longer = bytes;
  // The counts in the file say where the map ends; bytes after the last sprite are neither an
  // error nor carried into the new file.
  longer.insert(longer.end(), {9, 9, 9, 9});
  writebytes(mappath(), longer);
  auto r = runtool({"4", "777", "778"});
  EXPECT_EQ(r.out,
            banner("\nsprites with tile 777 are changing to tile 778\n\nWriting new map..."));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readbytes(mappath()), bytes);
}

TEST_F(Driver, EmptyMapLoadsAndIsWrittenBack) {
  writemap(sized(0, 0, 0));
  auto r = runtool({"6"}, "y");
  EXPECT_EQ(r.out, banner("\nfix doors and elevators...\nOk? (Y/n) \n\nWriting new map..."));
  EXPECT_EQ(r.status, 0);
  // The smallest map: 20 header bytes and three counts of 2 bytes each.
  EXPECT_EQ(readbytes(mappath()).size(), 26u);
}

TEST_F(Driver, ReportsNeverWrite) {
  writemap(demomap());
  auto before = readbytes(mappath());
  for (auto args : {std::vector<std::string>{"0", "1"}, {"3", "1598"}, {"9"}, {"7"}}) {
    auto r = runtool(args);
    // Status 1 is what a report ends with even when it succeeds; 0 is kept for a run that wrote
    // the map.
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.out.find("Writing"), std::string::npos) << args[0];
    EXPECT_EQ(readbytes(mappath()), before) << args[0];
  }
}

}  // namespace
}  // namespace torvanel
