// Doors and elevators: a four-walled door's tracks, a missing sound sprite, and sound sprites
// beyond the first of a kind, which is its lotag and hitag together, for doors and elevators
// alike.
#include <gtest/gtest.h>

#include "check/check.h"
#include "game/rules.h"
#include "support/checker.h"
#include "support/harness.h"
#include "support/maps.h"

namespace torvanel {
namespace {

using check::Kind;
using testing::square;

class Doors : public testing::CheckerTest {};

TEST_F(Doors, TracksAndSoundSpritesAreFoundAndCase6MendsThem) {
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
  auto doors = check::checkkind(readmap(), Kind::doors);
  EXPECT_EQ(testing::messages(doors),
            (std::vector<std::string>{
                "door sector 0: its tracks, walls 1 and 3, are not oriented with the floor",
                "door sector 0 has no sound sprite", "door sector 1 has no sound sprite"}));
  EXPECT_EQ(doors.notes, (std::vector<std::string>{
                             "door sector 1 has 3 walls: case 6 orients only four-walled doors",
                             "warning: 1 door and elevator sectors already have a sound sprite, "
                             "and case 6 adds one more to each of them"}));
  EXPECT_EQ(c.commands, std::vector<std::string>{"6"});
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

}  // namespace
}  // namespace torvanel
