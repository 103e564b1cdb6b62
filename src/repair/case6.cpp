// Case 6: door tracks oriented with the floor, and a sound sprite in every door and elevator.
#include <array>

#include "base/integers.h"
#include "map/references.h"
#include "repair/repair.h"
#include "reports/reports.h"
#include "sprites/sprites.h"

namespace torvanel {
namespace {

// The sprite stands between the first two corners of the sector; it reads them whatever their
// point2, and its door or elevator tracks must have those two walls inside the map.
void checksoundsector(const Map& map, int16_t i) {
  const sectortype& s = map.sector(i);
  if (s.wallnum < 2 || s.wallptr < 0 || s.wallptr + 1 >= map.numwalls()) {
    stop(
        format("\nsector %d has %d walls from wall %d, too few inside the map for its sound "
               "sprite",
               i, s.wallnum, s.wallptr));
  }
  if (fourwalleddoor(s)) {
    checksectorwalls(map, i, {.point2 = true});
  }
}

// Sets the floor-oriented bit on a four-walled door's tracks.
void orienttracks(Map& map, Console& console, int16_t i, int16_t& c) {
  console.printf("\nsector %d walls ", i);
  DoorTracks tracks = doortracks(map, i);
  for (const SideLength& side : tracks.sides) reportside(side, console);
  for (int16_t track : tracks.walls) {
    walltype& wall = map.wall(track);
    wall.cstat = static_cast<int16_t>(wall.cstat | kFloorOriented);
    console.printf("%d ", track);
  }
  console.print("are now floor oriented");
  more(console, c);
}

void reportsoundsprite(Map& map, Console& console, int16_t i, int16_t& c) {
  if (map.numsprites() >= kMaxSprites) {
    console.printf("\nnot adding music sprite, max of %d sprites reached", kMaxSprites);
    return;
  }
  int16_t number = addsoundsprite(map, i);
  spritereport(console, "", number, map.sprite(number));
  more(console, c);
}

// A small marker sprite: clipping distance and size in the editor's units.
constexpr int8_t kSoundSpriteClipdist = 32;
constexpr uint8_t kSoundSpriteRepeat = 32;

}  // namespace

SpritePlace soundspriteplace(const Map& map, int16_t i) {
  const sectortype& s = map.sector(i);
  const walltype& w0 = map.wall(s.wallptr);
  const walltype& w1 = map.wall(s.wallptr + 1);
  // The midpoint truncates toward zero, then moves one unit off the wall, to the side that
  // the wall's direction gives.
  return {add32(add32(w0.x, w1.x) / 2, w0.y < w1.y ? -1 : 1),
          add32(add32(w0.y, w1.y) / 2, w0.x > w1.x ? -1 : 1)};
}

int16_t addsoundsprite(Map& map, int16_t i) {
  SpritePlace place = soundspriteplace(map, i);
  const sectortype& s = map.sector(i);
  int16_t number = map.numsprites();
  spritetype& sprite = addsprite(map);
  sprite.x = place.x;
  sprite.y = place.y;
  sprite.z = s.floorz;
  sprite.picnum = kSoundSpriteTile;
  sprite.clipdist = kSoundSpriteClipdist;
  sprite.xrepeat = kSoundSpriteRepeat;
  sprite.yrepeat = kSoundSpriteRepeat;
  sprite.sectnum = i;
  sprite.lotag = isdoor(s) ? kDoorSound : kElevatorSound;
  sprite.hitag = isdoor(s) ? int16_t{0} : kElevatorStopSound;
  return number;
}

DoorTracks doortracks(const Map& map, int16_t sector) {
  const sectortype& s = map.sector(sector);
  DoorTracks tracks{};
  std::array<int32_t, 4> len{};
  for (size_t k = 0; k < 4; ++k) {
    tracks.sides[k] = sidelength(map, add16(s.wallptr, static_cast<int16_t>(k)));
    len[k] = tracks.sides[k].length;
  }
  for (int16_t& track : tracks.walls) {
    size_t p = 0;
    for (size_t k = 1; k < 4; ++k) {
      if (len[k] < len[p]) p = k;
    }
    len[p] = INT32_MAX;  // so that the second pick takes another wall
    track = add16(s.wallptr, static_cast<int16_t>(p));
  }
  return tracks;
}

Outcome case6(Map& map, Console& console) {
  for (int16_t i = 0; i < map.numsectors(); ++i) {
    const sectortype& s = map.sector(i);
    if (moving(s)) checksoundsector(map, i);
  }
  console.print("\nfix doors and elevators...");
  int16_t c = 2;  // one pager count for all three kinds of line
  for (int16_t i = 0; i < map.numsectors(); ++i) {
    const sectortype& s = map.sector(i);
    if (isdoor(s)) {
      if (fourwalleddoor(s)) {
        orienttracks(map, console, i, c);
      } else {
        console.printf("\nsector %d has %d walls, only 4 wall sectors operated on...", i,
                       s.wallnum);
        more(console, c);
      }
    }
    if (moving(s)) reportsoundsprite(map, console, i, c);
  }
  console.print("\nOk? (Y/n) ");
  confirm(console);
  return Outcome::writeback;
}

}  // namespace torvanel
