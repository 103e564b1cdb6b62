// Sprites filed under a sector outside the map, or under one that does not hold them, by the
// rule that a point on a wall belongs to every sector that shares the wall. --fix files each
// under the sector it belongs in, and removes those filed outside the map that no sector
// holds.
#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/kinds/kinds.h"

namespace torvanel::check {

Group spritesectors(MapFacts& facts) {
  const Map& map = facts.map();
  Group group{Kind::spritesectors, {}, {}, {}};
  for (int16_t p = 0; p < map.numsprites(); ++p) {
    const spritetype& sprite = map.sprite(p);
    if (dropped(sprite)) continue;
    bool filedinside = map.hassector(sprite.sectnum);
    if (filedinside && !facts.index().readable(sprite.sectnum)) continue;
    auto stands = facts.home(p);
    if (stands == sprite.sectnum) continue;
    if (!filedinside) {
      group.findings.push_back(
          {format("sprite %d: sector %d lies outside the %d sectors of the map; it %s", p,
                  sprite.sectnum, map.numsectors(), where(stands).c_str()),
           {{Table::sprites, p}}});
    } else if (stands) {
      group.findings.push_back({format("sprite %d at (%ld,%ld) is filed under sector %d but %s", p,
                                       static_cast<long>(sprite.x), static_cast<long>(sprite.y),
                                       sprite.sectnum, where(stands).c_str()),
                                {{Table::sprites, p}}});
    }
    if (stands) group.commands.push_back(format("2 %d %d", p, *stands));
  }
  return group;
}

bool mendspritesectors(Fixing& fixing) {
  std::vector<spritetype>& sprites = fixing.map().sprites;
  std::vector<bool> gone(sprites.size(), false);
  for (size_t p = 0; p < sprites.size(); ++p) {
    spritetype& sprite = sprites[p];
    if (dropped(sprite)) continue;  // removed by the next mend
    bool filedinside = fixing.map().hassector(sprite.sectnum);
    auto holder = fixing.facts().home(static_cast<int16_t>(p));
    if (holder == sprite.sectnum || (!holder && filedinside)) continue;
    int16_t was = sprite.sectnum;
    Record record = fixing.sprite(static_cast<int>(p));
    if (!holder) {
      gone[p] = true;
      fixing.mend(Kind::spritesectors, {record}, [was](const auto& names) {
        return format("%s: filed under sector %d outside the map, and no sector holds it",
                      names[0].c_str(), was);
      });
      continue;
    }
    const Map& map = fixing.map();
    keepheight(sprite, filedinside ? &map.sector(was) : nullptr, map.sector(*holder));
    sprite.sectnum = *holder;
    fixing.mend(Kind::spritesectors, {record}, [was, h = *holder](const auto& names) {
      return format("%s filed under sector %d, which holds it (it was filed under %d)",
                    names[0].c_str(), h, was);
    });
  }
  fixing.removesprites(gone);
  return false;
}

}  // namespace torvanel::check
