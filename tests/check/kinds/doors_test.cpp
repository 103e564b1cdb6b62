// Doors and elevators: a four-walled door's tracks, a missing sound sprite, and sound sprites
// beyond the first of a kind, which is its lotag and hitag together, for doors and elevators
// alike.
#include <gtest/gtest.h>

#include "check/check.h"
#include "examplemaps.h"
#include "game/rules.h"
#include "support/checker.h"
#include "support/harness.h"

namespace torvanel {
namespace {

using check::Kind;
using testing::square;

class Doors : public testing::FixTest {};

TEST_F(Doors, TracksAndSoundSpritesAreFoundAndCase6MendsThem) {
  MapBuilder b;
  sectortype door = testing::tiledroom(), lift = testing::tiledroom(), low = testing::tiledroom();
  door.lotag = 20;
  door.floorz = 1024;  // open: its first use closes it
  lift.lotag = 17;
  low.floorz = 2048;
  b.sector({{{0, 0}, {64, 0}, {64, 8}, {0, 8}}}, door, testing::tiledwall());  // 0: tracks 1, 3
  b.sector({{{100, 0}, {164, 0}, {100, 64}}}, door, testing::tiledwall());     // 1: three walls
  b.sector({square(200, 0, 64)}, lift, testing::tiledwall());  // 2: lowers to sector 3's floor
  b.sector({square(264, 0, 64)}, low, testing::tiledwall());   // 3
  b.sprite(210, 10, 2, 5);                                     // 2 has its sound sprite
  writemap(b.build());
  auto c = check();
  auto doors = check::checkkind(readmap(), Kind::doors);
  EXPECT_EQ(testing::messages(doors),
            (std::vector<std::string>{
                "door sector 0: its tracks, walls 1 and 3, are not oriented with the floor",
                "door sector 0 has no sound sprite", "door sector 1 has no sound sprite"}));
  EXPECT_EQ(doors.notes, (std::vector<std::string>{
                             "door sector 1 has 3 walls: case 6 orients only four-walled doors",
                             "warning: 1 door and elevator sectors already have a sound sprite, "
                             "and case 6 adds one more to each of them"}));
  EXPECT_EQ(c.commands, std::vector<std::string>{"6"}) << c.out;
  runcommands(c.commands);
  EXPECT_TRUE(check::checkkind(readmap(), Kind::doors).findings.empty());
}

// Two sound sprites are of one kind when both their lotag and their hitag agree: a door's
// opening and closing sounds are two kinds, the same sound twice is one too many, in a door
// and in an elevator.
TEST_F(Doors, ExtraSoundSpritesAreOfTheSameLotagAndHitag) {
  sectortype door = testing::tiledroom(), lift = testing::tiledroom();
  door.lotag = 20;
  lift.lotag = 17;
  MapBuilder b;
  b.sector({square(0, 0, 64)}, door, testing::tiledwall());    // 0
  b.sector({square(100, 0, 64)}, lift, testing::tiledwall());  // 1
  auto sound = [&b](int32_t x, int16_t sector, int16_t lotag, int16_t hitag) {
    spritetype& s = b.sprite(x, 10, sector, kSoundSpriteTile);
    s.lotag = lotag;
    s.hitag = hitag;
  };
  sound(10, 0, 100, 1);   // 0: the door opens
  sound(20, 0, 100, 2);   // 1: and closes, another kind
  sound(30, 0, 100, 1);   // 2: the opening again: one too many
  sound(110, 1, 200, 7);  // 3
  sound(120, 1, 200, 7);  // 4: the elevator's one too many
  Map map = b.build();
  std::vector<std::string> extra;
  for (const std::string& m : testing::messages(check::checkkind(map, Kind::doors))) {
    if (m.find("more than one") != std::string::npos) extra.push_back(m);
  }
  EXPECT_EQ(extra, (std::vector<std::string>{
                       "door sector 0 has more than one sound sprite of a kind: sprite 2, "
                       "beyond the first",
                       "elevator sector 1 has more than one sound sprite of a kind: sprite 4, "
                       "beyond the first"}));
}

TEST_F(Doors, DoorsAndElevatorsAreMendedOnce) {
  writemap(demomap());
  auto r = fix();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(check::checkkind(readmap(), Kind::doors).findings.empty());
  size_t sprites = readmap().sprites.size();
  auto again = fix();
  EXPECT_NE(again.out.find("\nnothing to mend; nothing written\n"), std::string::npos);
  EXPECT_EQ(readmap().sprites.size(), sprites);
}

// A door of six walls whose two solid walls are its tracks, run through case 6 twice (two
// sound sprites of one kind); a loop of one wall; a sprite filed under a room it is not in,
// on that room's floor.
TEST_F(Doors, DoorsOfOtherWallsOneWallLoopsAndSpriteHeights) {
  MapBuilder b;
  sectortype door = testing::tiledroom();
  door.lotag = 20;
  door.floorz = 1024;  // open: its first use closes it
  sectortype low = testing::tiledroom();
  low.floorz = 4096;
  b.sector({{{0, 0}, {256, 0}, {256, 128}, {256, 256}, {0, 256}}, {{64, 64}}}, testing::tiledroom(),
           testing::tiledwall());
  b.sector({{{256, 0}, {288, 0}, {288, 128}, {288, 256}, {256, 256}, {256, 128}}}, door,
           testing::tiledwall());
  b.sector({{{288, 0}, {544, 0}, {544, 256}, {288, 256}, {288, 128}}}, low, testing::tiledwall());
  b.sprite(400, 100, 0, 1).z = 0;
  b.header().posx = b.header().posy = 10;
  Map map = b.build();
  writemap(map);
  for (int i = 0; i < 2; ++i) runtool({"6"}, std::string(20, 'y'));
  ASSERT_EQ(readmap().numsprites(), 3);
  auto c = check();
  EXPECT_NE(c.out.find("  door sector 1: its tracks, walls 6 and 9, are not oriented with the "
                       "floor\n  door sector 1 has more than one sound sprite of a kind: sprite "
                       "2, beyond the first\n"),
            std::string::npos)
      << c.out;
  EXPECT_NE(c.out.find("  wall 5: both its corners are (64,64), a wall of length 0\n"),
            std::string::npos);
  auto r = fix();
  EXPECT_EQ(r.status, 0) << r.out;
  Map fixed = readmap();
  EXPECT_EQ(fixed.numwalls(), map.numwalls() - 1);
  EXPECT_EQ(fixed.sector(0).wallnum, 5);
  ASSERT_EQ(fixed.numsprites(), 2);
  EXPECT_EQ(fixed.sprite(0).sectnum, 2);
  EXPECT_EQ(fixed.sprite(0).z, 4096);  // on the floor it was filed on, now the room's
  for (int16_t w : {int16_t{5}, int16_t{8}})
    EXPECT_NE(fixed.wall(w).cstat & kFloorOriented, 0) << w;
  EXPECT_TRUE(check::checkkind(fixed, Kind::doors).findings.empty());
}

// Every door and lift moves on its first use, or is told with why: a closed floor door with
// no neighbour floor below its ceiling never opens, and becomes a ceiling door where a
// neighbour ceiling lies above; a door that starts open closes, and is left.
TEST_F(Doors, EachDoorAndLiftMovesOnItsFirstUseOrIsTold) {
  MapBuilder b;
  sectortype hall = testing::tiledroom();
  hall.ceilingz = -8192;
  hall.floorz = 0;
  auto sector = [](int16_t lotag, int32_t ceilingz, int32_t floorz) {
    sectortype s;
    s.lotag = lotag;
    s.ceilingz = ceilingz;
    s.floorz = floorz;
    return s;
  };
  b.sector({square(0, 0, 1024)}, hall, testing::tiledwall());  // 0, around the others
  b.sector({square(2000, 0, 64)}, sector(21, 0, 0));           // 1: alone, closed
  b.sector({square(1024, 0, 64)}, sector(21, 0, 0));           // 2: beside the hall, closed
  b.sector({square(1024, 64, 64)}, sector(21, -4096, 0));      // 3: open
  b.sector({square(3000, 0, 64)}, sector(20, 0, 0));           // 4: alone, closed
  b.sector({square(4000, 0, 64)}, sector(17, -4096, 0));       // 5: a lift alone
  b.sector({square(5064, 0, 64)}, sector(21, 0, 0));           // 6: closed, 7's floor below it
  sectortype low = testing::tiledroom();
  low.ceilingz = -8192;
  low.floorz = 4096;
  b.sector({square(5000, 0, 64)}, low, testing::tiledwall());  // 7
  b.header().posx = b.header().posy = 10;
  for (int16_t s = 1; s <= 6; ++s) b.sprite(0, 0, s, kSoundSpriteTile);  // placed below
  Map map = b.build();
  for (int16_t s = 1; s <= 6; ++s) {
    spritetype& sound = map.sprites[static_cast<size_t>(s - 1)];
    sound.x = map.wall(map.sector(s).wallptr).x + 8;
    sound.y = map.wall(map.sector(s).wallptr).y + 8;
    sound.lotag = s == 5 ? 71 : 258;
  }
  for (walltype& w : map.walls) w.cstat = static_cast<int16_t>(w.cstat | kFloorOriented);
  writemap(map);
  auto doors = check::checkkind(map, Kind::doors);
  EXPECT_EQ(testing::messages(doors),
            (std::vector<std::string>{
                "door sector 1 (lotag 21) never moves: it is closed, and no neighbour floor lies "
                "below its ceiling nor neighbour ceiling above it",
                "door sector 2 (lotag 21) never moves: it is closed, and no neighbour floor lies "
                "below its ceiling; as a ceiling door (lotag 20) it opens to z -4096, as Doom's "
                "doors do",
                "door sector 4 (lotag 20) never moves: it is closed, and no neighbour ceiling "
                "lies above its ceiling",
                "elevator sector 5 (lotag 17) never moves: no neighbour floor lies above or below "
                "its floor"}));
  auto r = fix();
  EXPECT_NE(r.out.find("  door sector 2 given lotag 20, a ceiling door, which opens to z -4096\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  mend: none for sector 1: it is closed, and no neighbour floor lies "
                       "below its ceiling nor neighbour ceiling above it\n"),
            std::string::npos)
      << r.out;
  Map mended = readmap();
  EXPECT_EQ(mended.sectors[2].lotag, 20);
  for (size_t s : {1u, 3u, 4u, 5u, 6u})
    EXPECT_EQ(mended.sectors[s].lotag, map.sectors[s].lotag) << s;
}

}  // namespace
}  // namespace torvanel
