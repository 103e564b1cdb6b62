// The things table: the one built in holds each class to the game's tiles of that class, and
// a table that is not one is refused naming its line.
#include "game/things.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "base/outcome.h"
#include "support/maps.h"

namespace torvanel {
namespace {

// The game's enemy and pickup tiles, as its spawn code lists them.
const std::set<int16_t> kEnemies = {
    1680, 1681, 1682, 1715, 1725, 1741, 1742, 1744, 2000, 2001, 2045, 2120, 2121, 2150, 2160, 2165,
    1820, 1821, 1880, 1920, 1921, 1960, 2360, 2370, 2371, 2372, 2373, 2374, 2375, 2376, 2377, 675,
    1550, 1267, 2420, 2630, 2631, 2710, 2760, 4740, 4741, 1975, 4610, 4611, 4690, 4670};
const std::set<int16_t> kPickups = {21,  22, 23, 24, 25, 26, 27, 28, 29,  32, 40,
                                    41,  42, 37, 44, 45, 46, 47, 48, 49,  51, 52,
                                    100, 54, 53, 55, 56, 57, 59, 61, 1348};
// One tile serves all the key rows; they differ by pal, which the key case below limits to 0, 21
// or 23.
constexpr int16_t kAccessCard = 60;

TEST(ThingTable, EachClassStandsOnTheGamesTilesOfThatClass) {
  ThingTable table = readthings(builtinthings(), "things.txt");
  // An assertion that ends the test, since the loop below would pass without checking anything if
  // the table came back empty.
  ASSERT_GE(table.rows.size(), 100u);
  for (const ThingRow& row : table.rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(row.why.empty());
    switch (row.kind) {
      case ThingClass::monster:
        EXPECT_TRUE(kEnemies.contains(row.tile));
        EXPECT_EQ(row.cstat, 257);
        break;
      case ThingClass::key:
        EXPECT_EQ(row.tile, kAccessCard);
        EXPECT_TRUE(row.pal == 0 || row.pal == 21 || row.pal == 23);
        break;
      case ThingClass::decoration:
        EXPECT_FALSE(kEnemies.contains(row.tile) || kPickups.contains(row.tile));
        break;
      // Every class without a case of its own lands here, so a class added to ThingClass is held
      // to the pickup tiles and this shade until it gets a case.
      default:  // the pickups
        EXPECT_TRUE(kPickups.contains(row.tile));
        EXPECT_EQ(row.shade, -17);
    }
  }
  // Lookup ignores the case of letters. A name without a row gives a null pointer, so a lost row
  // would crash these dereferences rather than fail an expectation.
  EXPECT_EQ(table.find("possa1")->tile, 1680);
  // The table takes a clipdist from 0 to 255 but the row holds it in a signed byte: 164 is kept as
  // 164 - 256 = -92, and a comparison with plain 164 would fail.
  EXPECT_EQ(table.find("CYBRA1")->clipdist, static_cast<int8_t>(164));
  EXPECT_EQ(table.find("PLAYA1"), nullptr);  // the starts have a kind of their own
  // Every frame WAD2MAP writes has a row.
  for (std::string_view frame : kWad2mapFrames) {
    // The deathmatch frame is the one frame allowed to have no row.
    EXPECT_TRUE(frame == kDeathmatchFrame || table.find(frame) != nullptr) << frame;
  }
  // A frame added to the list has to go in at its sorted place.
  EXPECT_TRUE(std::is_sorted(kWad2mapFrames.begin(), kWad2mapFrames.end()));
  EXPECT_TRUE(wad2mapframe("bar1a0"));
  // One letter away from the frame accepted above: the whole name has to match, not its beginning.
  EXPECT_FALSE(wad2mapframe("BAR1B0"));
}

TEST(ThingTable, ATableThatIsNotOneIsRefusedNamingItsLine) {
  struct Case {
    const char* text;
    const char* refusal;
  } cases[] = {
      {"# only a comment\n\nPOSSA1 monster 1680 0 0 257 0 40 40 80 # why\n", ""},
      {"POSSA1 monsters 1680 0 0 257 0 40 40 80", "t.txt, line 1: monsters is no class of thing"},
      {"\nPOSSA1 monster 30720 0 0 257 0 40 40 80",
       "t.txt, line 2: the tile takes a number from 0 to 30719"},
      {"POSSA1 monster 1680 0 256 257 0 40 40 80",
       "t.txt, line 1: the pal takes a number from 0 to 255"},
      {"POSSA1 monster 1680 0 0 257 0 40 40",
       "t.txt, line 1: the clipdist takes a number from 0 to 255"},
      {"POSSA1 monster 1680 0 0 257 0 40 40 80 9", "t.txt, line 1: 9 is one field too many"},
      {"POSSA1 monster 1680 0 0 257 0 40 4x 80",
       "t.txt, line 1: the yrepeat takes a number from 0 to 255"},
      {"possa1 monster 1680 0 0 257 0 40 40 80\nPOSSA1 ammo 40 0 0 0 -17 16 16 32",
       "t.txt, line 2: POSSA1 has a row already"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Stays empty when readthings returns, so the one comparison below also catches a bad table
    // that was accepted.
    std::string refusal;
    try {
      readthings(c.text, "t.txt");
    } catch (const Stop& stopped) {
      refusal = stopped.line();
    }
    EXPECT_EQ(refusal, c.refusal);
  }
}

TEST(ThingTable, ASpriteOfWad2mapAndWhatItBecomes) {
  Map map;
  sectortype room;
  room.floorz = 4096;
  map.sectors.push_back(room);
  spritetype made;
  made.picnum = 1598;
  testing::asconverted(made, 4096);
  EXPECT_TRUE(wad2mapsprite(map, made));
  // Each copy changes a single field of the accepted sprite, so the refusal can only come from
  // that field.
  spritetype byeditor = made;
  byeditor.owner = -1;
  EXPECT_FALSE(wad2mapsprite(map, byeditor));
  spritetype lifted = made;
  // The room's floor is at 4096, so at 0 the sprite no longer stands on it.
  lifted.z = 0;
  EXPECT_FALSE(wad2mapsprite(map, lifted));
  ThingTable table = readthings(builtinthings(), "things.txt");
  spritetype mended = made;
  becomething(mended, *table.find("RKEYA0"));
  EXPECT_EQ(mended.picnum, 60);
  EXPECT_EQ(mended.pal, 21);
  EXPECT_EQ(mended.shade, -17);
  // Once mended, the sprite no longer counts as a converted one, so the same test would not pick
  // it again.
  EXPECT_FALSE(wad2mapsprite(map, mended));
  // Position and angle come from the sprite, not from the row.
  EXPECT_EQ(mended.x, made.x);
  EXPECT_EQ(mended.ang, made.ang);
}

}  // namespace
}  // namespace torvanel
