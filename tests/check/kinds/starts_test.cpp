// Doom's starts: the player starts, sector effectors without a lotag, made co-op starts; the
// deathmatch starts made the game's, the first ten of them as Doom keeps them.
#include <gtest/gtest.h>

#include "check/check.h"
#include "game/rules.h"
#include "support/checker.h"
#include "support/wads.h"

namespace torvanel {
namespace {

class Starts : public testing::FixTest {};

TEST_F(Starts, PlayerAndDeathmatchStartsBecomeTheGames) {
  std::string doom = path("doom.wad");
  testing::writebytes(
      doom, testing::wadfile("IWAD", {"PLAYPAL", "COLORMAP", "S_START", "PLAYA1", "S_END"}));
  MapBuilder b;
  sectortype room = testing::tiledroom();
  room.floorz = 16384;
  b.sector({testing::square(0, 0, 1024)}, room, testing::tiledwall());
  b.header().posx = b.header().posy = 10;
  // Sprites 0 to 3 the player starts, 4 to 15 deathmatch starts (lump 3), 16 an effector
  // with a lotag, which the game reads.
  for (int i = 0; i < 17; ++i) {
    spritetype& s = b.sprite(100 + i, 100, 0, i < 4 || i == 16 ? kSectorEffectorTile : 3);
    s.ang = static_cast<int16_t>(i * 100);
    testing::asconverted(s, room.floorz);
  }
  Map map = b.build();
  map.sprites[16].lotag = 7;
  writemap(map);
  auto c = check({"--iwad", doom});
  EXPECT_NE(c.out.find("\nDoom's starts left as WAD2MAP wrote them (starts): 2 warnings\n"
                       "  sprites 0, 1, 2 and 3, Doom's player starts, are sector effectors "
                       "without a lotag, which the game parks as lonely\n"
                       "  sprites 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 and 15, Doom's deathmatch "
                       "starts, show Doom's frame PLAYA1 as the game's tile 3\n"
                       "  note: Doom keeps the first 10 deathmatch starts: sprites 14 and 15 "
                       "become starts that no game type reads (lotag 2)\n"
                       "  mend: --fix\n"),
            std::string::npos)
      << c.out;
  auto r = fix({"--iwad", doom});
  EXPECT_EQ(r.status, 0) << r.out;
  Map mended = readmap();
  for (size_t p = 0; p < 16; ++p) {
    const spritetype& s = mended.sprites[p];
    SCOPED_TRACE(p);
    EXPECT_EQ(s.picnum, kPlayerStartTile);
    EXPECT_EQ(s.lotag, p < 4 ? kCoopStart : p < 14 ? kDeathmatchStart : kUnusedStart);
    EXPECT_EQ(s.ang, map.sprites[p].ang);
    EXPECT_EQ(s.x, map.sprites[p].x);
    EXPECT_EQ(s.z, 16384 - kStartHeight);
  }
  EXPECT_EQ(mended.sprites[16], map.sprites[16]);
  EXPECT_EQ(mended.posx, map.posx);
  EXPECT_TRUE(check::checkkind(mended, check::Kind::starts).findings.empty());
}

}  // namespace
}  // namespace torvanel
