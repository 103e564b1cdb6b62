// Sprites filed under a sector of the map that no sector holds. No mend: where such a sprite
// belongs is for the map's maker to say.
#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/kinds/kinds.h"

namespace torvanel::check {

Group lostsprites(MapFacts& facts) {
  const Map& map = facts.map();
  Group group{Kind::lostsprites, {}, {}, {}};
  for (int16_t p = 0; p < map.numsprites(); ++p) {
    const spritetype& sprite = map.sprite(p);
    if (dropped(sprite) || !map.hassector(sprite.sectnum)) continue;
    if (!facts.index().readable(sprite.sectnum) || facts.home(p)) continue;
    group.findings.push_back({format("sprite %d at (%ld,%ld) is filed under sector %d but %s", p,
                                     static_cast<long>(sprite.x), static_cast<long>(sprite.y),
                                     sprite.sectnum, where(std::nullopt).c_str()),
                              {{Table::sprites, p}}});
  }
  return group;
}

}  // namespace torvanel::check
