// The tile list file: loose reading, strict writing, and the rank lookup.
#include <gtest/gtest.h>

#include "support/harness.h"
#include "textures/textures.h"

namespace torvanel {
namespace {

using testing::ScriptedConsole;

// Checks the tile list in both directions: text to sets through readtiles, and sets to text
// through tilelisttext. The fixture's load writes the text to the list path, reads it back and
// leaves the console message in summary, which the next load replaces. The reading cases compare
// sets and message together, because the message counts a repeated tile again while the set holds
// it once.
class TileListFile : public testing::ToolTest {
 protected:
  TileList load(const std::string& text) {
    testing::writetext(tilelistpath(), text);
    ScriptedConsole console("");
    TileList tiles = readtiles(tilelistpath(), console, systemio());
    summary = console.out;
    return tiles;
  }
  std::string summary;
};

std::vector<int16_t> members(const TileSet& set) {
  return set.members();
}
using V = std::vector<int16_t>;

TEST_F(TileListFile, NoFileGivesEmptySetsAndItsMessage) {
  ScriptedConsole console("");
  TileList tiles = readtiles(path("absent.wft"), console, systemio());
  EXPECT_EQ(console.out, "\nno existing list of tiles found");
  EXPECT_EQ(members(tiles.wtiles), V{});
}

// The first line is passed over as a title, so 5 then 6 gives only 6, and numbers go to the walls
// until another heading. Headings match in lower case from the first column, and a walls line does
// not switch back from floors. Numbers wrap to 16 bits and only positive results are kept: 65537
// becomes 1, 65536 becomes 0 and is dropped, 40000 turns negative and is dropped.
TEST_F(TileListFile, ReadingRules) {
  struct Case {
    std::string text;
    V walls, floors, ceilings;
    const char* summary;
  } cases[] = {
      {"", {}, {}, {}, "\nread 0 walls, 0 floors, 0 ceilings"},
      {"5\n6\n", {6}, {}, {}, "\nread 1 walls, 0 floors, 0 ceilings"},
      {"walls\n7\n7\n", {7}, {}, {}, "\nread 2 walls, 0 floors, 0 ceilings"},
      {"t\nceilings\n12\nfloors\n13\n", {}, {13}, {12}, "\nread 0 walls, 1 floors, 1 ceilings"},
      {"t\nfloors\nwalls\n4\n", {}, {4}, {}, "\nread 0 walls, 1 floors, 0 ceilings"},
      {"t\nceiling\n4\n floors\n5\n", {}, {}, {4, 5}, "\nread 0 walls, 0 floors, 2 ceilings"},
      {"t\nFloors\n4\n", {4}, {}, {}, "\nread 1 walls, 0 floors, 0 ceilings"},
      {"t\n65537\n65536\n0\n\nabc\n", {1}, {}, {}, "\nread 1 walls, 0 floors, 0 ceilings"},
      {"t\n32767\n-3\n40000\n", {32767}, {}, {}, "\nread 1 walls, 0 floors, 0 ceilings"},
      {"t\n 9x\n+10\r\nfloors\r\n11", {9, 10}, {11}, {}, "\nread 2 walls, 1 floors, 0 ceilings"},
      // A line longer than the reader's buffer is read in pieces of 159 characters.
      {"t\n" + std::string(159, 'x') + "42\n",
       {42},
       {},
       {},
       "\nread 1 walls, 0 floors, 0 ceilings"},
      {std::string(159, 'x') + "43\n", {43}, {}, {}, "\nread 1 walls, 0 floors, 0 ceilings"},
      {"t\n99999999999\n", {}, {}, {}, "\nread 0 walls, 0 floors, 0 ceilings"},
  };
  for (const Case& c : cases) {
    TileList tiles = load(c.text);
    EXPECT_EQ(members(tiles.wtiles), c.walls) << c.text;
    EXPECT_EQ(members(tiles.ftiles), c.floors) << c.text;
    EXPECT_EQ(members(tiles.ctiles), c.ceilings) << c.text;
    EXPECT_EQ(summary, c.summary) << c.text;
  }
}

// 32766 is the highest tile written. Tiles come out in ascending order, and the floors heading
// stays although that set is empty.
TEST_F(TileListFile, WrittenFormDropsTiles0And32767) {
  TileList tiles;
  for (int16_t t : {int16_t{12}, int16_t{5}, int16_t{0}, int16_t{32767}, int16_t{32766}})
    tiles.wtiles.add(t);
  tiles.ctiles.add(3);
  EXPECT_EQ(tilelisttext(tiles), "walls\n5\n12\n32766\nfloors\nceilings\n3\n");
}

TEST_F(TileListFile, SavedListLoadsAndSavesToTheSameBytes) {
  // The shortened heading ceilin still opens the ceilings section; the writer spells it in full.
  std::string saved = tilelisttext(load("t\n9\n3\nfloors\n1\n32766\nceilin\n77\n9\n"));
  EXPECT_EQ(saved, "walls\n3\n9\nfloors\n1\n32766\nceilings\n9\n77\n");
  EXPECT_EQ(tilelisttext(load(saved)), saved);
}

TEST(Pic, RankCountsMembersInAscendingOrder) {
  TileSet set;
  for (int16_t t : {int16_t{30}, int16_t{4}, int16_t{9}}) set.add(t);
  auto m = set.members();
  // Ranks start at 1, not 0.
  EXPECT_EQ(pic(1, m), 4);
  EXPECT_EQ(pic(2, m), 9);
  EXPECT_EQ(pic(3, m), 30);
}

}  // namespace
}  // namespace torvanel
