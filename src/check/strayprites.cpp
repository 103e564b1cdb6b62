// Sprites that stand outside the sector they are filed under.
#include "check/check.h"
#include "check/geometry.h"
#include "driver/outcome.h"

namespace torvanel::check {

// Judges only sprites whose sectnum names a readable sector of the map; the rest are skipped
// without a finding.
Group strayprites(const Map& map) {
  Group group;
  group.title = "sprites outside their sector";
  for (int16_t p = 0; p < map.numsprites(); ++p) {
    const spritetype& sprite = map.sprites[static_cast<size_t>(p)];
    // The range tests must stay ahead of readable, so that it is never asked about a sector number
    // outside the map.
    if (sprite.sectnum < 0 || sprite.sectnum >= map.numsectors() || !readable(map, sprite.sectnum))
      continue;
    Point at{double(sprite.x), double(sprite.y)};
    // The sprite's own sector is tried first, so a point that counts as inside it is accepted even
    // if another sector holds it too.
    if (inside(map, sprite.sectnum, at)) continue;
    if (auto stands = sectorat(map, at, sprite.sectnum)) {
      group.findings.push_back(
          {format("sprite %d at (%ld,%ld) is filed under sector %d but stands in sector %d", p,
                  static_cast<long>(sprite.x), static_cast<long>(sprite.y), sprite.sectnum,
                  *stands),
           {},
           {p}});
      // Only a sprite with a sector to move to gets a command.
      group.commands.push_back(format("2 %d %d", p, *stands));
    } else {
      group.findings.push_back(
          {format("sprite %d at (%ld,%ld) is filed under sector %d but stands in no sector", p,
                  static_cast<long>(sprite.x), static_cast<long>(sprite.y), sprite.sectnum),
           {},
           {p}});
    }
  }
  return group;
}

}  // namespace torvanel::check
