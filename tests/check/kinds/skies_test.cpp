// Parallax surfaces on no sky of the game: told by tile, given CLOUDYOCEAN or the sky --sky
// names; a sky tile and a surface that is no parallax are left.
#include <gtest/gtest.h>

#include "check/check.h"
#include "game/rules.h"
#include "support/checker.h"

namespace torvanel {
namespace {

class Skies : public testing::FixTest {
 protected:
  // Sector 0 a parallax ceiling on tile 114, 1 a parallax floor on 114, 2 a plain ceiling on
  // 114, 3 a parallax ceiling on BIGORBIT1.
  Map rooms() {
    MapBuilder b;
    for (int i = 0; i < 4; ++i) {
      sectortype room = testing::tiledroom();
      room.ceilingpicnum = i == 3 ? 84 : 114;
      if (i == 1) room.floorpicnum = 114;
      (i == 1 ? room.floorstat : room.ceilingstat) = i == 2 ? 0 : kParallax;
      b.sector({testing::square(i * 100, 0, 64)}, room, testing::tiledwall());
    }
    b.header().posx = b.header().posy = 10;
    return b.build();
  }
};

TEST_F(Skies, ParallaxSurfacesOnNoSkyAreGivenOne) {
  Map map = rooms();
  writemap(map);
  auto c = check();
  EXPECT_NE(c.out.find("\nparallax surfaces on WAD2MAP's sky tile (skies): 2 warnings\n"
                       "  1 parallax ceiling on tile 114, which is no sky of the game\n"
                       "  1 parallax floor on tile 114, which is no sky of the game\n"
                       "  mend: --fix\n"),
            std::string::npos)
      << c.out;
  auto r = fix();
  EXPECT_EQ(r.status, 0) << r.out;
  Map mended = readmap();
  EXPECT_EQ(mended.sectors[0].ceilingpicnum, kDefaultSky);
  EXPECT_EQ(mended.sectors[1].floorpicnum, kDefaultSky);
  EXPECT_EQ(mended.sectors[1].ceilingpicnum, 114);  // not parallax
  EXPECT_EQ(mended.sectors[2].ceilingpicnum, 114);
  EXPECT_EQ(mended.sectors[3].ceilingpicnum, 84);
  auto bytes = testing::readbytes(mappath());
  fix();
  EXPECT_EQ(testing::readbytes(mappath()), bytes);
  writemap(map);
  fix({"--sky", "89"});
  EXPECT_EQ(readmap().sectors[0].ceilingpicnum, 89);
  auto refused = check({"--fix", "--sky", "114"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(refused.err.starts_with(
      "torvanel-check: --sky takes one of the game's sky tiles: 78, 79, 80, 84, 89, 98 or 99\n"))
      << refused.err;
}

}  // namespace
}  // namespace torvanel
