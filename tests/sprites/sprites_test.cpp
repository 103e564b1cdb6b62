// Cases 2 to 5: the sprite edits and listings.
#include <gtest/gtest.h>

#include "base/outcome.h"
#include "support/harness.h"
#include "support/maps.h"

namespace torvanel {
namespace {

using testing::kBanner;
using testing::readbytes;
using testing::square;

// Two sectors and sprites showing the given tiles, sprite i at (i, 10 i, -100 i) in sector
// i % 2 with hitag i and lotag 100 + i.
Map withsprites(const std::vector<int16_t>& tiles) {
  MapBuilder b;
  b.sector({square(0, 0, 1024)});
  b.sector({square(1024, 0, 1024)});
  for (size_t i = 0; i < tiles.size(); ++i) {
    auto n = static_cast<int16_t>(i);
    // Every sprite gets its own values in these fields, so a sprite that ends up in the wrong slot
    // or loses a field shows in a comparison.
    spritetype& s = b.sprite(n, 10 * n, static_cast<int16_t>(n % 2), tiles[i]);
    s.z = -100 * n;
    s.hitag = n;
    s.lotag = static_cast<int16_t>(100 + n);
    s.owner = static_cast<int16_t>(n + 7);
  }
  return b.build();
}

// number is the printed sprite number and i the sprite whose fields are shown. They differ in case
// 5, where earlier deletions have already moved the sprite down. The line ends in a space.
std::string report(int number, int i, const char* prefix = "") {
  return format("\n%ssprite %d (%d,%d,%d) sect %d, hi %d, lo %d ", prefix, number, i, 10 * i,
                -100 * i, i % 2, i, 100 + i);
}

class Sprites : public testing::ToolTest {};

TEST_F(Sprites, Case2FilesTheSpriteUnderAnotherSector) {
  Map before = withsprites({1, 2, 3});
  writemap(before);
  auto r = runtool({"2", "2", "1"});
  EXPECT_EQ(r.out,
            std::string(kBanner) + "\nchanging sprite 2 from sector 0 to 1\n\nWriting new map...");
  EXPECT_EQ(r.status, 0);
  // Filing the sprite under the sector it is already in is not refused. After both runs sectnum
  // must be the one field that differs from the first map.
  r = runtool({"2", "2", "1"});
  EXPECT_TRUE(r.out.starts_with(std::string(kBanner) + "\nchanging sprite 2 from sector 1 to 1"));
  Map after = readmap();
  before.sprites[2].sectnum = 1;
  EXPECT_EQ(after, before);
}

TEST_F(Sprites, Case2RefusesSpritesAndSectorsOutsideTheMap) {
  writemap(withsprites({1, 2, 3}));
  auto old = readbytes(mappath());
  // Sprite 3 and sector 2 are each one past the last valid number, since both count from 0.
  EXPECT_EQ(runtool({"2", "3", "1"}).out,
            std::string(kBanner) + "\nno sprite 3, the map has 3 sprites");
  EXPECT_EQ(runtool({"2", "-1", "1"}).out,
            std::string(kBanner) + "\nno sprite -1, the map has 3 sprites");
  EXPECT_EQ(runtool({"2", "0", "2"}).out,
            std::string(kBanner) + "\nno sector 2, the map has 2 sectors");
  EXPECT_EQ(runtool({"2", "0", "2"}).status, 1);
  EXPECT_EQ(readbytes(mappath()), old);
}

// The pauses come after the 22nd and 45th match (i = 21 and 44), also when nothing follows them.
// The heading is not counted.
TEST_F(Sprites, Case3ListsThroughThePager) {
  for (auto [matches, pauses] :
       {std::pair{0, 0}, std::pair{21, 0}, std::pair{22, 1}, std::pair{45, 2}}) {
    std::vector<int16_t> tiles;
    // Each match is followed by a sprite on another tile, so match i is sprite 2 * i and the
    // listing has to skip the ones between.
    for (int i = 0; i < matches; ++i) tiles.insert(tiles.end(), {7, 8});
    writemap(withsprites(tiles));
    auto r = runtool({"3", "7"}, "nnn");
    std::string expected = std::string(kBanner) + "\nsprites with tile 7";
    for (int i = 0; i < matches; ++i) {
      expected += report(2 * i, 2 * i);
      if (i == 21 || i == 44) expected += "\n---- More ----";
    }
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.waits.size(), static_cast<size_t>(pauses));
    EXPECT_EQ(r.status, 1);
  }
}

TEST_F(Sprites, Case4RetilesWithoutPausing) {
  // Thirty matches would be enough for a pause in case 3. The last sprite, on tile 21, must keep
  // its tile.
  std::vector<int16_t> tiles(30, 20);
  tiles.push_back(21);
  Map before = withsprites(tiles);
  writemap(before);
  // No keys are supplied: case 4 writes without a question, and a negative tile number is
  // accepted.
  auto r = runtool({"4", "20", "-5"});
  std::string expected = std::string(kBanner) + "\nsprites with tile 20 are changing to tile -5";
  for (int i = 0; i < 30; ++i) expected += report(i, i);
  EXPECT_EQ(r.out, expected + "\n\nWriting new map...");
  EXPECT_TRUE(r.waits.empty());
  Map after = readmap();
  for (int i = 0; i < 30; ++i) before.sprites[static_cast<size_t>(i)].picnum = -5;
  EXPECT_EQ(after, before);
}

// Sprites 3, 4 and 7 match. Once 3 is gone, old sprite 4 stands at 3 and is reported as 3 again;
// after two deletions old sprite 7 stands at 5. Of the seven left, old 5 ends at 3 and old 9 at 6.
TEST_F(Sprites, Case5NumbersDeletionsByTheCompactedPosition) {
  Map before = withsprites({0, 1, 2, 9, 9, 5, 6, 9, 8, 7});
  writemap(before);
  auto r = runtool({"5", "9"}, "y");
  EXPECT_EQ(r.out, std::string(kBanner) + "\ndeleting sprites with tile 9" +
                       report(3, 3, "deleting ") + report(3, 4, "deleting ") +
                       report(5, 7, "deleting ") + "\nOk? (Y/n) \n\nWriting new map...");
  Map after = readmap();
  ASSERT_EQ(after.numsprites(), 7);
  EXPECT_EQ(after.sprites[3], before.sprites[5]);
  EXPECT_EQ(after.sprites[6], before.sprites[9]);
  // The owner is checked by itself: old sprite 5 carries 5 + 7 = 12, which must move down with it.
  EXPECT_EQ(after.sprites[3].owner, before.sprites[5].owner);
}

TEST_F(Sprites, Case5AcceptsEveryKeyButN) {
  for (const char* key : {"y", "\r", "\x1b", " "}) {
    writemap(withsprites({3, 3}));
    // The key is shown as a number on failure because Enter and Escape do not print.
    EXPECT_EQ(runtool({"5", "3"}, key).status, 0) << int(key[0]);
    EXPECT_EQ(readmap().numsprites(), 0);
    // Two sectors of 40 bytes, eight walls of 32 and 26 other bytes: the file shrinks, and nothing
    // of the deleted sprites is left at its end.
    EXPECT_EQ(readbytes(mappath()).size(), 26u + 2 * 40 + 8 * 32);
  }
  // The loop's last run deleted both sprites, so the refusal needs a fresh map.
  writemap(withsprites({3, 3}));
  auto old = readbytes(mappath());
  auto r = runtool({"5", "3"}, "N");
  EXPECT_TRUE(r.out.ends_with("\nOk? (Y/n) "));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readbytes(mappath()), old);
}

// An empty result does not skip the question, and answering y writes the same bytes again.
TEST_F(Sprites, Case5WithoutMatchesStillAsks) {
  writemap(withsprites({1, 2}));
  auto old = readbytes(mappath());
  auto r = runtool({"5", "3"}, "y");
  EXPECT_EQ(r.out, std::string(kBanner) +
                       "\ndeleting sprites with tile 3\nOk? (Y/n) \n\nWriting new map...");
  EXPECT_EQ(readbytes(mappath()), old);
}

// Arguments keep their low 16 bits as a signed number: 65535 becomes -1 and finds sprite 0, and
// 65536 becomes 0 and finds sprite 1.
TEST_F(Sprites, TileArgumentsAre16Bit) {
  writemap(withsprites({-1, 0, 1}));
  EXPECT_EQ(runtool({"3", "65535"}).out,
            std::string(kBanner) + "\nsprites with tile -1" + report(0, 0));
  EXPECT_EQ(runtool({"3", "65536"}).out,
            std::string(kBanner) + "\nsprites with tile 0" + report(1, 1));
}

}  // namespace
}  // namespace torvanel
