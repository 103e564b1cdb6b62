// Sectors of fewer than 3 walls, which cannot be rooms. --fix removes them with their walls;
// what faced them becomes solid, what stood in them is filed anew.
#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/kinds/kinds.h"
#include "check/walls.h"

namespace torvanel::check {

// Reports without changing the map, one finding for each sector. With a minimum of 3, counts of 0,
// 1 and 2 are told and 3 passes.
Group smallsectors(MapFacts& facts) {
  const Map& map = facts.map();
  Group group{Kind::smallsectors, {}, {}, {}};
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    int16_t n = map.sector(s).wallnum;
    if (n >= 0 && n < kMinSectorWalls) {  // a negative count is a broken range
      group.findings.push_back(
          {format("sector %d has %d wall%s, fewer than a room needs", s, n, n == 1 ? "" : "s"),
           {{Table::sectors, s}}});
    }
  }
  return group;
}

namespace {

// What stays: each sector's and each wall's new index (-1: removed), the kept walls in their
// order, the kept sectors with their walls' new start.
struct Kept {
  // newsector and newwall go from old index to new, order from new wall index to old. So
  // newwall[order[i]] is i as long as no two kept sectors claim the same wall.
  std::vector<int16_t> newsector, newwall, order;
  std::vector<sectortype> sectors;
};

// The sector must come first in the records and its walls after it: the message takes names[0] as
// the sector and joins the names from 1 on as its walls.
void tellremoved(Fixing& fixing, int16_t s) {
  const sectortype& sector = fixing.map().sector(s);
  std::vector<Record> records{fixing.sector(s)};
  for (int w : SectorWalls(sector)) records.push_back(fixing.wall(w));
  int16_t n = sector.wallnum;
  fixing.mend(Kind::smallsectors, records, [n](const std::vector<std::string>& names) {
    std::string walls;
    for (size_t i = 1; i < names.size(); ++i) walls += (i > 1 ? ", " : "") + names[i];
    return n == 0 ? format("%s, which had no walls", names[0].c_str())
                  : format("%s, which had %d wall%s: %s", names[0].c_str(), n, n == 1 ? "" : "s",
                           walls.c_str());
  });
}

// Plans the removal and tells it, but leaves the map's sectors and walls as they are. Sectors of
// 4, 2 and 3 walls, laid end to end, give newsector 0, -1, 1 and order 0 to 3, 6 to 8; the last
// sector's wallptr goes from 6 to 4.
Kept keep(Fixing& fixing) {
  const Map& map = fixing.map();
  Kept kept{std::vector<int16_t>(map.sectors.size(), -1),
            std::vector<int16_t>(map.walls.size(), -1),
            {},
            {}};
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    sectortype sector = map.sector(s);
    if (sector.wallnum < kMinSectorWalls) {
      tellremoved(fixing, s);
      continue;
    }
    kept.newsector[static_cast<size_t>(s)] = static_cast<int16_t>(kept.sectors.size());
    sector.wallptr = static_cast<int16_t>(kept.order.size());
    // Walks the range of the map's own sector, since the copy's wallptr already holds the new
    // start.
    for (int w : SectorWalls(map.sector(s))) {
      kept.newwall[static_cast<size_t>(w)] = static_cast<int16_t>(kept.order.size());
      kept.order.push_back(static_cast<int16_t>(w));
    }
    kept.sectors.push_back(sector);
  }
  return kept;
}

// Walls that faced a removed sector or one of its walls become solid.
void facingremoved(Fixing& fixing, const Kept& kept) {
  std::vector<walltype>& walls = fixing.map().walls;
  // An index outside the table, -1 included, does not count as gone, so such a link is left as it
  // stands.
  auto gone = [](const std::vector<int16_t>& newindex, int16_t i) {
    return i >= 0 && static_cast<size_t>(i) < newindex.size() &&
           newindex[static_cast<size_t>(i)] == -1;
  };
  for (size_t w = 0; w < walls.size(); ++w) {
    walltype& wall = walls[w];
    if (kept.newwall[w] == -1) continue;
    // One gone link is enough to clear both, so no wall keeps half a connection.
    if (!gone(kept.newwall, wall.nextwall) && !gone(kept.newsector, wall.nextsector)) continue;
    int16_t was = wall.nextsector;
    wall.nextwall = wall.nextsector = -1;
    std::string look = showmask(wall);
    fixing.mend(
        Kind::smallsectors, {fixing.wall(static_cast<int>(w))}, [was, look](const auto& names) {
          return format("%s made solid: it faced a removed sector (its nextsector was %d)%s",
                        names[0].c_str(), was, look.c_str());
        });
  }
}

// The sprites of removed sectors, filed under the sector that holds them or removed.
void refilesprites(Fixing& fixing, const std::vector<int16_t>& newsector,
                   const std::vector<sectortype>& asbefore) {
  std::vector<spritetype>& sprites = fixing.map().sprites;
  std::vector<bool> gone(sprites.size(), false);
  for (size_t p = 0; p < sprites.size(); ++p) {
    spritetype& sprite = sprites[p];
    // A sector number outside the old table has no new number to look up; the sprite keeps it.
    if (sprite.sectnum < 0 || static_cast<size_t>(sprite.sectnum) >= newsector.size()) continue;
    int16_t was = sprite.sectnum;
    sprite.sectnum = newsector[static_cast<size_t>(was)];
    // The sprite's sector stays, so the new number is all it needs.
    if (sprite.sectnum != -1) continue;
    auto holder = fixing.facts().index().sectorat(mappoint(sprite.x, sprite.y));
    Record record = fixing.sprite(static_cast<int>(p));
    if (holder) {
      // The old sector comes from the copy, under its old number, because the map now holds the
      // kept sectors alone; the holder is looked up there by its new number.
      keepheight(sprite, &asbefore[static_cast<size_t>(was)], fixing.map().sector(*holder));
      sprite.sectnum = *holder;
      fixing.mend(Kind::smallsectors, {record}, [was, h = *holder](const auto& names) {
        return format("%s filed under sector %d, which holds it: its sector %d is removed",
                      names[0].c_str(), h, was);
      });
    } else {
      // Marked here and removed together after the loop, so that p keeps matching the sprite's
      // place in the table.
      gone[p] = true;
      fixing.mend(Kind::smallsectors, {record}, [was](const auto& names) {
        return format("%s: its sector %d is removed and no sector holds it", names[0].c_str(), was);
      });
    }
  }
  fixing.removesprites(gone);
}

}  // namespace

// Returns true only when sectors were removed. The steps depend on their order: links are tested
// under old numbers, then walls and sectors are renumbered, and sprites come last because their
// search needs the new sectors.
bool mendsmallsectors(Fixing& fixing) {
  Map& map = fixing.map();
  Kept kept = keep(fixing);
  // Equal counts mean that nothing was dropped, so the map is left untouched.
  if (kept.sectors.size() == map.sectors.size()) return false;
  std::vector<sectortype> asbefore = map.sectors;
  facingremoved(fixing, kept);
  fixing.renumberwalls(kept.order, kept.newwall);
  // Links to removed sectors were cut before this, so the kept walls' remaining links in range
  // find a real new number.
  for (walltype& w : map.walls) {
    if (w.nextsector >= 0 && static_cast<size_t>(w.nextsector) < kept.newsector.size())
      w.nextsector = kept.newsector[static_cast<size_t>(w.nextsector)];
  }
  fixing.keepsectors(std::move(kept.sectors), kept.newsector);
  // A start sector that is removed is named anew from the start position.
  if (map.cursectnum >= 0 && static_cast<size_t>(map.cursectnum) < kept.newsector.size())
    map.cursectnum = kept.newsector[static_cast<size_t>(map.cursectnum)];
  refilesprites(fixing, kept.newsector, asbefore);
  return true;
}

}  // namespace torvanel::check
