// Sprites the engine drops when it loads the map: a tile it does not have, a status list it
// does not keep. --fix removes them.
#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/kinds/kinds.h"
#include "map/tags.h"

namespace torvanel::check {

// The check and the mend share this test, so exactly the sprites reported are removed. The limits
// differ: a picnum equal to kLastTile is kept, a statnum equal to kStatusLists is dropped.
bool dropped(const spritetype& sprite) {
  return sprite.picnum < 0 || sprite.picnum > kLastTile || sprite.statnum >= kStatusLists;
}

Group droppedsprites(MapFacts& facts) {
  const Map& map = facts.map();
  Group group{Kind::droppedsprites, {}, {}, {}};
  for (int16_t p = 0; p < map.numsprites(); ++p) {
    const spritetype& sprite = map.sprite(p);
    if (!dropped(sprite)) continue;
    // One finding per sprite: when both numbers are out of range, the text names the picnum alone.
    group.findings.push_back(
        {sprite.picnum < 0 || sprite.picnum > kLastTile
             ? format("sprite %d: picnum %d lies outside the tiles 0 to %d, so the engine drops it",
                      p, sprite.picnum, kLastTile)
             : format("sprite %d: statnum %d is %d or more, so the engine drops it", p,
                      sprite.statnum, kStatusLists),
         {{Table::sprites, p}}});
  }
  return group;
}

bool menddroppedsprites(Fixing& fixing) {
  const std::vector<spritetype>& sprites = fixing.map().sprites;
  // Sprites are only marked in the loop and removed together after it, so p stays a valid index
  // throughout; erasing sprite 2 at once would make sprite 5 number 4.
  std::vector<bool> gone(sprites.size(), false);
  for (size_t p = 0; p < sprites.size(); ++p) {
    const spritetype& sprite = sprites[p];
    if (!dropped(sprite)) continue;
    gone[p] = true;
    // Copied by value, so the text does not depend on a sprite about to be removed.
    int16_t pic = sprite.picnum, stat = sprite.statnum;
    fixing.mend(Kind::droppedsprites, {fixing.sprite(static_cast<int>(p))},
                [pic, stat](const auto& names) {
                  return format("%s: picnum %d, statnum %d, which the engine drops",
                                names[0].c_str(), pic, stat);
                });
  }
  fixing.removesprites(gone);
  // No wall moved, so mendall need not run earlier mends again.
  return false;
}

}  // namespace torvanel::check
