// Door sectors whose tracks are not oriented with the floor, and door and elevator sectors
// without a sound sprite: case 6 mends both.
#include "base/outcome.h"
#include "check/check.h"
#include "check/geometry.h"
#include "map/tags.h"
#include "repair/repair.h"

namespace torvanel::check {

// Reports door and elevator sectors that lack a sound sprite and four-walled doors whose two
// tracks are not both floor-oriented. One pass over the sprites marks the sectors that hold a
// sound sprite, then one pass over the sectors collects findings and counts those already sounded.
// A door can yield both findings, and any finding makes the group suggest case 6.
Group doorfaults(const Map& map) {
  Group group{Kind::doors, {}, {}, {}};
  std::vector<bool> sounded(map.sectors.size(), false);
  for (const spritetype& sprite : map.sprites) {
    // A sprite's sector number comes from the map and may lie outside the table, so it is checked
    // before it indexes sounded.
    if (sprite.picnum == kSoundSpriteTile && sprite.sectnum >= 0 &&
        sprite.sectnum < map.numsectors()) {
      sounded[static_cast<size_t>(sprite.sectnum)] = true;
    }
  }
  int alreadysounded = 0;
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    const sectortype& sector = map.sector(s);
    if (!isdoor(sector) && !iselevator(sector)) continue;
    if (isdoor(sector) && sector.wallnum != 4) {
      group.notes.push_back(format(
          "door sector %d has %d walls: case 6 orients only four-walled doors", s, sector.wallnum));
    } else if (isdoor(sector) && readable(map, s) && sector.wallnum == 4) {
      // One unoriented track is enough for a finding, which still names both walls.
      auto tracks = doortracks(map, s).walls;
      bool oriented = true;
      for (int16_t w : tracks) oriented = oriented && (map.wall(w).cstat & kFloorOriented) != 0;
      if (!oriented) {
        group.findings.push_back(
            {format("door sector %d: its tracks, walls %d and %d, are not oriented "
                    "with the floor",
                    s, tracks[0], tracks[1]),
             {{Table::walls, tracks[0]}, {Table::walls, tracks[1]}}});
      }
    }
    if (sounded[static_cast<size_t>(s)]) {
      ++alreadysounded;
    } else {
      group.findings.push_back(
          {format("%s sector %d has no sound sprite", isdoor(sector) ? "door" : "elevator", s),
           {{Table::sectors, s}}});
    }
  }
  if (!group.findings.empty()) {
    group.commands.push_back("6");
    // The warning matters only when case 6 is suggested: with three doors, one of them silent, it
    // tells of the two that would get a second sprite.
    if (alreadysounded > 0) {
      group.notes.push_back(
          format("warning: %d door and elevator sectors already have a sound sprite, "
                 "and case 6 adds one more to each of them",
                 alreadysounded));
    }
  }
  return group;
}

}  // namespace torvanel::check
