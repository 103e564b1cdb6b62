// The mends of --fix, made in memory in their order, each on the map that the one before left.
// Records keep an identity through every renumbering, so that each mend can name the records
// it changed by their number in the map as written, and removed ones by their number as read.
#include <algorithm>
#include <filesystem>
#include <numeric>
#include <set>

#include "base/integers.h"
#include "base/outcome.h"
#include "check/check.h"
#include "check/geometry.h"
#include "check/walls.h"
#include "io/console.h"
#include "io/fileio.h"
#include "map/tags.h"
#include "repair/repair.h"
#include "textures/textures.h"

namespace torvanel::check {
namespace {

// A record's identity: its index in the map as read (sprites added later count on from the
// table's end) and whether it has been removed.
struct Identities {
  std::vector<int> sectors, walls, sprites;  // the identity of each record as it stands
  int nextsprite = 0;

  explicit Identities(const Map& map)
      : sectors(map.sectors.size()), walls(map.walls.size()), sprites(map.sprites.size()) {
    std::iota(sectors.begin(), sectors.end(), 0);
    std::iota(walls.begin(), walls.end(), 0);
    std::iota(sprites.begin(), sprites.end(), 0);
    nextsprite = static_cast<int>(map.sprites.size());
  }
  std::vector<int>& of(Table table) {
    return table == Table::sectors ? sectors : table == Table::walls ? walls : sprites;
  }
};

// A mend line waiting for the final numbers: its text is made once every record has them.
struct Pending {
  Kind kind;
  std::vector<Record> records;  // by identity; header records as they are
  std::function<std::string(const std::vector<std::string>&)> text;  // from the records' names
};

class Fixer {
 public:
  Fixer(Map& map, const FixOptions& options) : map_(map), options_(options), ids_(map) {}

  std::vector<Mend> run() {
    wallorder();
    smallsectors();
    links();
    // A moved loop takes its walls' links along; they are rebuilt for the walls' new sectors.
    if (wrongloops()) links();
    {
      // Sprites are filed before the doors count their sound sprites, and a new sound sprite
      // is placed where the door's sector holds it, so that a second run finds nothing to do.
      SectorIndex index(map_);
      sprites(index);
      doors(index);
      startsector(index);
    }
    tiles();
    return finish();
  }

  // The identity (index as read) of a record of the mended map; added sprites count on from
  // the end of the table as read.
  Record asread(const Record& record) {
    if (record.table == Table::header) return record;
    return {record.table, id(record.table, record.index)};
  }

 private:
  int id(Table table, int index) { return ids_.of(table)[static_cast<size_t>(index)]; }
  Record wallid(int w) { return {Table::walls, id(Table::walls, w)}; }
  Record spriteid(int p) { return {Table::sprites, id(Table::sprites, p)}; }
  Record sectorid(int s) { return {Table::sectors, id(Table::sectors, s)}; }
  void mend(Kind kind, std::vector<Record> records,
            std::function<std::string(const std::vector<std::string>&)> text) {
    pending_.push_back({kind, std::move(records), std::move(text)});
  }

  // Walls renumbered so that each sector's walls follow the previous sector's.
  void wallorder() {
    std::vector<int16_t> order;  // the old index of each new position
    std::vector<int16_t> ptr(map_.sectors.size());
    for (size_t s = 0; s < map_.sectors.size(); ++s) {
      const sectortype& sector = map_.sectors[s];
      ptr[s] = static_cast<int16_t>(order.size());
      for (int w = sector.wallptr; w < sector.wallptr + sector.wallnum; ++w)
        order.push_back(static_cast<int16_t>(w));
    }
    int moved = 0;
    for (size_t i = 0; i < order.size(); ++i) moved += order[i] != static_cast<int16_t>(i);
    bool startsmoved = false;
    for (size_t s = 0; s < map_.sectors.size(); ++s)
      startsmoved = startsmoved || map_.sectors[s].wallptr != ptr[s];
    if (moved == 0 && !startsmoved) return;
    std::vector<int16_t> newindex(order.size());
    for (size_t i = 0; i < order.size(); ++i)
      newindex[static_cast<size_t>(order[i])] = static_cast<int16_t>(i);
    renumberwalls(order, newindex);
    for (size_t s = 0; s < map_.sectors.size(); ++s) map_.sectors[s].wallptr = ptr[s];
    int total = map_.numwalls();
    mend(Kind::wallorder, {}, [moved, total](const auto&) {
      return format("walls renumbered into sector order: %d of the %d walls moved", moved, total);
    });
  }

  // Puts the walls in `order` (old indices, one per kept wall) and renumbers every point2 and
  // nextwall by `newindex` (-1: the wall is gone).
  void renumberwalls(const std::vector<int16_t>& order, const std::vector<int16_t>& newindex) {
    std::vector<walltype> walls;
    std::vector<int> wallids;
    walls.reserve(order.size());
    for (int16_t old : order) {
      walls.push_back(map_.wall(old));
      wallids.push_back(ids_.walls[static_cast<size_t>(old)]);
    }
    auto inwalls = [&](int16_t w) { return w >= 0 && static_cast<size_t>(w) < newindex.size(); };
    for (walltype& w : walls) {
      w.point2 = newindex[static_cast<size_t>(w.point2)];
      if (inwalls(w.nextwall) && newindex[static_cast<size_t>(w.nextwall)] != -1)
        w.nextwall = newindex[static_cast<size_t>(w.nextwall)];
    }
    map_.walls = std::move(walls);
    ids_.walls = std::move(wallids);
  }

  // Sectors of fewer than 3 walls go with their walls; what faced them becomes solid, what
  // stood in them is filed anew.
  void smallsectors() {
    std::vector<int16_t> newsector(map_.sectors.size(), -1);
    std::vector<int16_t> newwall(map_.walls.size(), -1);
    std::vector<int16_t> order;
    std::vector<sectortype> kept;
    std::vector<int> keptids;
    for (size_t s = 0; s < map_.sectors.size(); ++s) {
      sectortype sector = map_.sectors[s];
      if (sector.wallnum < 3) {
        std::string range = sector.wallnum == 0 ? std::string("no walls")
                                                : format("its walls %d to %d", sector.wallptr,
                                                         sector.wallptr + sector.wallnum - 1);
        std::vector<Record> records{sectorid(static_cast<int>(s))};
        for (int w = sector.wallptr; w < sector.wallptr + sector.wallnum; ++w)
          records.push_back(wallid(w));
        int16_t n = sector.wallnum;
        mend(Kind::smallsectors, records, [n](const std::vector<std::string>& names) {
          std::string walls;
          for (size_t i = 1; i < names.size(); ++i) walls += (i > 1 ? ", " : "") + names[i];
          return n == 0 ? format("%s, which had no walls", names[0].c_str())
                        : format("%s, which had %d wall%s: %s", names[0].c_str(), n,
                                 n == 1 ? "" : "s", walls.c_str());
        });
        continue;
      }
      newsector[s] = static_cast<int16_t>(kept.size());
      sector.wallptr = static_cast<int16_t>(order.size());
      for (int w = map_.sectors[s].wallptr; w < map_.sectors[s].wallptr + sector.wallnum; ++w) {
        newwall[static_cast<size_t>(w)] = static_cast<int16_t>(order.size());
        order.push_back(static_cast<int16_t>(w));
      }
      kept.push_back(sector);
      keptids.push_back(ids_.sectors[s]);
    }
    if (kept.size() == map_.sectors.size()) return;
    facingremoved(newsector, newwall);
    renumberwalls(order, newwall);
    for (walltype& w : map_.walls) {
      if (w.nextsector >= 0 && static_cast<size_t>(w.nextsector) < newsector.size())
        w.nextsector = newsector[static_cast<size_t>(w.nextsector)];
    }
    map_.sectors = std::move(kept);
    ids_.sectors = std::move(keptids);
    if (map_.cursectnum >= 0 && static_cast<size_t>(map_.cursectnum) < newsector.size()) {
      // A start sector that is removed is named anew from the start position.
      if (newsector[static_cast<size_t>(map_.cursectnum)] == -1) startwas_ = map_.cursectnum;
      map_.cursectnum = newsector[static_cast<size_t>(map_.cursectnum)];
    }
    refilesprites(newsector);
  }

  // Walls that faced a removed sector or one of its walls become solid.
  void facingremoved(const std::vector<int16_t>& newsector, const std::vector<int16_t>& newwall) {
    for (size_t w = 0; w < map_.walls.size(); ++w) {
      walltype& wall = map_.walls[w];
      if (newwall[w] == -1) continue;
      bool facesgone =
          (wall.nextwall >= 0 && static_cast<size_t>(wall.nextwall) < newwall.size() &&
           newwall[static_cast<size_t>(wall.nextwall)] == -1) ||
          (wall.nextsector >= 0 && static_cast<size_t>(wall.nextsector) < newsector.size() &&
           newsector[static_cast<size_t>(wall.nextsector)] == -1);
      if (!facesgone) continue;
      int16_t was = wall.nextsector;
      wall.nextwall = wall.nextsector = -1;
      mend(Kind::smallsectors, {wallid(static_cast<int>(w))}, [was](const auto& names) {
        return format("%s made solid: it faced a removed sector (its nextsector was %d)",
                      names[0].c_str(), was);
      });
    }
  }

  // The sprites of removed sectors, filed under the sector that holds them or removed.
  void refilesprites(const std::vector<int16_t>& newsector) {
    SectorIndex index(map_);
    std::vector<bool> gone(map_.sprites.size(), false);
    for (size_t p = 0; p < map_.sprites.size(); ++p) {
      spritetype& sprite = map_.sprites[p];
      if (sprite.sectnum < 0 || static_cast<size_t>(sprite.sectnum) >= newsector.size()) continue;
      int16_t was = sprite.sectnum;
      sprite.sectnum = newsector[static_cast<size_t>(was)];
      if (sprite.sectnum != -1) continue;
      auto holder = index.sectorat(mappoint(sprite.x, sprite.y));
      Record record = spriteid(static_cast<int>(p));
      if (holder) {
        sprite.sectnum = *holder;
        mend(Kind::smallsectors, {record}, [was, h = *holder](const auto& names) {
          return format("%s filed under sector %d, which holds it: its sector %d is removed",
                        names[0].c_str(), h, was);
        });
      } else {
        gone[p] = true;
        mend(Kind::smallsectors, {record}, [was](const auto& names) {
          return format("%s: its sector %d is removed and no sector holds it", names[0].c_str(),
                        was);
        });
      }
    }
    removesprites(gone);
  }

  void removesprites(const std::vector<bool>& gone) {
    size_t kept = 0;
    for (size_t p = 0; p < map_.sprites.size(); ++p) {
      if (gone[p]) continue;
      map_.sprites[kept] = map_.sprites[p];
      ids_.sprites[kept] = ids_.sprites[p];
      ++kept;
    }
    map_.sprites.resize(kept);
    ids_.sprites.resize(kept);
  }

  // Links rebuilt from the geometry: a wall pairs with its only reverse edge in another sector
  // when that wall's only reverse edge is this one; the other linked walls become solid.
  void links() {
    auto owners = wallowners(map_);
    EdgeIndex edges(map_);
    size_t n = map_.walls.size();
    std::vector<bool> inscope(n, false);
    std::vector<int16_t> only(n);  // each wall's one reverse edge in another sector, or -1
    for (size_t w = 0; w < n; ++w) {
      const walltype& wall = map_.walls[w];
      if (wall.nextwall != -1 || wall.nextsector != -1) inscope[w] = true;
      if (wall.nextwall >= 0 && static_cast<size_t>(wall.nextwall) < n)
        inscope[static_cast<size_t>(wall.nextwall)] = true;
      only[w] = onlyotherreverse(edges, owners, static_cast<int16_t>(w));
    }
    auto partner = [&](size_t w) -> int16_t {
      int16_t r = only[w];
      return r != -1 && only[static_cast<size_t>(r)] == static_cast<int16_t>(w) ? r : int16_t{-1};
    };
    std::vector<std::pair<int16_t, int16_t>> links(n);
    for (size_t w = 0; w < n; ++w) {
      const walltype& wall = map_.walls[w];
      links[w] = {wall.nextwall, wall.nextsector};
      int16_t p = partner(w);
      if (p != -1 && (inscope[w] || inscope[static_cast<size_t>(p)])) {
        links[w] = {p, owners[static_cast<size_t>(p)]};
      } else if (inscope[w] && !keepsoverlap(w, edges, owners)) {
        links[w] = {-1, -1};
      }
    }
    for (size_t w = 0; w < n; ++w) relink(w, links[w], owners);
  }

  // Overlapping sectors: a mutual link to one of several reverse edges in other sectors stays.
  bool keepsoverlap(size_t w, const EdgeIndex& edges, const std::vector<int16_t>& owners) const {
    int16_t next = map_.walls[w].nextwall;
    if (!map_.haswall(next) || map_.wall(next).nextwall != static_cast<int16_t>(w)) return false;
    return owners[static_cast<size_t>(next)] != owners[w] &&
           edges.isreverse(static_cast<int16_t>(w), next);
  }

  void relink(size_t w, std::pair<int16_t, int16_t> link, const std::vector<int16_t>& owners) {
    walltype& wall = map_.walls[w];
    if (link == std::pair(wall.nextwall, wall.nextsector)) return;
    int16_t oldwall = wall.nextwall, oldsector = wall.nextsector;
    wall.nextwall = link.first;
    wall.nextsector = link.second;
    if (link.first == -1) {
      mend(Kind::walllinks, {wallid(static_cast<int>(w))}, [oldwall, oldsector](const auto& names) {
        return format(
            "%s made solid: no one wall of another sector runs the other way (it had nextwall "
            "%d, nextsector %d)",
            names[0].c_str(), oldwall, oldsector);
      });
      return;
    }
    int16_t owner = owners[static_cast<size_t>(link.first)];
    mend(Kind::walllinks, {wallid(static_cast<int>(w)), wallid(link.first)},
         [owner, oldwall, oldsector](const auto& names) {
           return format(
               "%s linked to %s of sector %d, its reverse edge (it had nextwall %d, "
               "nextsector %d)",
               names[0].c_str(), names[1].c_str(), owner, oldwall, oldsector);
         });
  }

  // Wall loops given to the wrong sector, moved as case 1 moves them. True when one moved.
  bool wrongloops() {
    std::vector<std::pair<Record, Record>> movedwalls;  // the first and last of each moved loop
    auto follow = [&](const WallMove& move) {
      std::vector<int> moved(ids_.walls.size());
      for (size_t v = 0; v < ids_.walls.size(); ++v)
        moved[static_cast<size_t>(move.remap(static_cast<int16_t>(v)))] = ids_.walls[v];
      ids_.walls = std::move(moved);
      movedwalls.emplace_back(wallid(move.remap(move.sswp)),
                              wallid(move.remap(narrow16(move.sswp + move.ssnm - 1))));
    };
    size_t next = 0;
    for (const LoopMove& move : movewrongloops(map_, follow)) {
      if (!move.refusal.empty()) {
        std::string why = move.refusal;
        int16_t ss = move.ss;
        mend(Kind::wrongloops, {wallid(move.fw), wallid(move.lw)}, [why, ss](const auto& names) {
          return format("not mended: %s to %s of sector %d: %s", names[0].c_str(), names[1].c_str(),
                        ss, why.c_str());
        });
        continue;
      }
      auto [first, last] = movedwalls[next++];
      int16_t os = move.os, ss = move.ss;
      mend(Kind::wrongloops, {first, last}, [os, ss](const auto& names) {
        return format("%s to %s moved from sector %d to sector %d, which holds them",
                      names[0].c_str(), names[1].c_str(), ss, os);
      });
    }
    return next > 0;
  }

  void doors(const SectorIndex& index) {
    std::vector<bool> sounded(map_.sectors.size(), false);
    for (const spritetype& sprite : map_.sprites) {
      if (sprite.picnum == kSoundSpriteTile && sprite.sectnum >= 0 &&
          sprite.sectnum < map_.numsectors())
        sounded[static_cast<size_t>(sprite.sectnum)] = true;
    }
    for (int16_t s = 0; s < map_.numsectors(); ++s) {
      const sectortype& sector = map_.sector(s);
      if (!isdoor(sector) && !iselevator(sector)) continue;
      if (!index.readable(s) || sector.wallnum < 3) continue;
      if (isdoor(sector) && sector.wallnum == 4) orient(s);
      if (sounded[static_cast<size_t>(s)] || map_.numsprites() >= kMaxSprites) continue;
      int16_t p = addsoundsprite(map_, s);
      if (!placeinside(map_.sprite(p), s, index)) {
        map_.sprites.pop_back();
        continue;
      }
      ids_.sprites.push_back(ids_.nextsprite++);
      const char* what = isdoor(sector) ? "door" : "elevator";
      mend(Kind::doors, {spriteid(p)}, [what, s](const auto& names) {
        return format("%s added: the sound sprite of %s sector %d", names[0].c_str(), what, s);
      });
    }
  }

  // Case 6 puts the sound sprite one unit beside the middle of the sector's first two corners,
  // which can be outside the sector (a first wall of length 0, corners whose sum wraps). The
  // sprite goes then to the first point beside the middle of one of the sector's walls that
  // the sector holds, trying steps of 1 to 64 units to either side; false when none is.
  bool placeinside(spritetype& sprite, int16_t s, const SectorIndex& index) const {
    auto heldat = [&](int64_t x, int64_t y) {
      if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return false;
      return index.fileunder(mappoint(static_cast<int32_t>(x), static_cast<int32_t>(y)), s) == s;
    };
    if (heldat(sprite.x, sprite.y)) return true;
    const sectortype& sector = map_.sector(s);
    for (int w = sector.wallptr; w < sector.wallptr + sector.wallnum; ++w) {
      const walltype& a = map_.wall(w);
      const walltype& b = map_.wall(a.point2);
      int64_t mx = (int64_t{a.x} + b.x) / 2, my = (int64_t{a.y} + b.y) / 2;
      int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
      int64_t nx = (dy > 0) - (dy < 0), ny = (dx < 0) - (dx > 0);  // across the wall
      for (int64_t step = 1; step <= 64; step *= 2) {
        for (int64_t side : {-1, 1}) {
          int64_t x = mx + side * step * nx, y = my + side * step * ny;
          if (!heldat(x, y)) continue;
          sprite.x = static_cast<int32_t>(x);
          sprite.y = static_cast<int32_t>(y);
          return true;
        }
      }
    }
    return false;
  }

  void orient(int16_t s) {
    auto tracks = doortracks(map_, s).walls;
    bool changed = false;
    for (int16_t w : tracks) {
      walltype& wall = map_.wall(w);
      changed = changed || (wall.cstat & kFloorOriented) == 0;
      wall.cstat = static_cast<int16_t>(wall.cstat | kFloorOriented);
    }
    if (!changed) return;
    mend(Kind::doors, {wallid(tracks[0]), wallid(tracks[1])}, [s](const auto& names) {
      return format("%s and %s, the tracks of door sector %d, oriented with the floor",
                    names[0].c_str(), names[1].c_str(), s);
    });
  }

  // Sprites filed under the sector that holds them; those the engine drops, and those filed
  // outside the sectors that no sector holds, removed.
  void sprites(const SectorIndex& index) {
    std::vector<bool> gone(map_.sprites.size(), false);
    for (size_t p = 0; p < map_.sprites.size(); ++p) {
      spritetype& sprite = map_.sprites[p];
      Record record = spriteid(static_cast<int>(p));
      if (dropped(sprite)) {
        gone[p] = true;
        int16_t pic = sprite.picnum, stat = sprite.statnum;
        mend(Kind::droppedsprites, {record}, [pic, stat](const auto& names) {
          return format("%s: picnum %d, statnum %d, which the engine drops", names[0].c_str(), pic,
                        stat);
        });
        continue;
      }
      bool filedinside = map_.hassector(sprite.sectnum);
      auto holder =
          index.fileunder(mappoint(sprite.x, sprite.y), filedinside ? sprite.sectnum : int16_t{-1});
      if (holder == sprite.sectnum || (!holder && filedinside)) continue;
      int16_t was = sprite.sectnum;
      if (!holder) {
        gone[p] = true;
        mend(Kind::spritesectors, {record}, [was](const auto& names) {
          return format("%s: filed under sector %d outside the map, and no sector holds it",
                        names[0].c_str(), was);
        });
        continue;
      }
      sprite.sectnum = *holder;
      mend(Kind::spritesectors, {record}, [was, h = *holder](const auto& names) {
        return format("%s filed under sector %d, which holds it (it was filed under %d)",
                      names[0].c_str(), h, was);
      });
    }
    removesprites(gone);
  }

  void startsector(const SectorIndex& index) {
    bool filedinside = map_.hassector(map_.cursectnum);
    auto holder = index.fileunder(mappoint(map_.posx, map_.posy),
                                  filedinside ? map_.cursectnum : int16_t{-1});
    if (!holder || holder == map_.cursectnum) return;
    int16_t was = startwas_.value_or(map_.cursectnum);
    map_.cursectnum = *holder;
    mend(Kind::start, {{Table::header, 0}}, [was, h = *holder](const auto&) {
      return format("cursectnum set to %d, the sector that holds the start position (it was %d)", h,
                    was);
    });
  }

  void tiles() {
    if (!options_.tiles) return;
    Map before = map_;
    SilentConsole quiet;
    case8(map_, quiet, *options_.tiles, systemio(), options_.seed, options_.threshold, 0);
    int walls = 0, floors = 0, ceilings = 0;
    for (size_t w = 0; w < map_.walls.size(); ++w)
      walls += map_.walls[w].picnum != before.walls[w].picnum;
    for (size_t s = 0; s < map_.sectors.size(); ++s) {
      floors += map_.sectors[s].floorpicnum != before.sectors[s].floorpicnum;
      ceilings += map_.sectors[s].ceilingpicnum != before.sectors[s].ceilingpicnum;
    }
    if (walls + floors + ceilings == 0) return;
    std::string list = *options_.tiles;
    int16_t seed = options_.seed;
    mend(Kind::tilezero, {}, [=](const auto&) {
      return format("%d walls, %d floors and %d ceilings retextured from %s with seed %d", walls,
                    floors, ceilings, list.c_str(), seed);
    });
  }

  // The mend lines, each record named by its number in the map as written, or as read and
  // marked removed.
  std::vector<Mend> finish() {
    // For each table, the final index of each identity, -1 for the removed.
    std::vector<std::vector<int>> numbers(3);
    for (Table table : {Table::sectors, Table::walls, Table::sprites}) {
      const auto& ids = ids_.of(table);
      auto& number = numbers[static_cast<size_t>(table)];
      number.assign(static_cast<size_t>(std::max(ids_.nextsprite, int{kMaxWalls})), -1);
      for (size_t i = 0; i < ids.size(); ++i)
        number[static_cast<size_t>(ids[i])] = static_cast<int>(i);
    }
    std::vector<Mend> mends;
    for (const Pending& p : pending_) {
      Mend m{p.kind, {}, {}};
      std::vector<std::string> names;
      for (const Record& r : p.records) {
        int found = r.table == Table::header
                        ? r.index
                        : numbers[static_cast<size_t>(r.table)][static_cast<size_t>(r.index)];
        bool gone = found == -1;
        int index = gone ? r.index : found;
        names.push_back(name(r.table, index, gone));
        m.records.push_back({r.table, index, gone});
      }
      m.message = p.text(names);
      mends.push_back(std::move(m));
    }
    return mends;
  }

  static std::string name(Table table, int index, bool removed) {
    const char* what = table == Table::sectors ? "sector"
                       : table == Table::walls ? "wall"
                                               : "sprite";
    std::string text = what;
    text += ' ';
    text += std::to_string(index);
    if (removed) text += " (removed)";
    return text;
  }

  Map& map_;
  const FixOptions& options_;
  Identities ids_;
  std::vector<Pending> pending_;
  std::optional<int16_t> startwas_;  // a start sector removed with the small sectors
};

// The errors that no mend reaches.
bool mendable(const Map& map) {
  return sectorranges(map).findings.empty() && wallloops(map).findings.empty();
}

// A finding's kind and records, the records by their identity as read.
using FindingKey = std::pair<Kind, std::vector<std::pair<Table, int>>>;

FindingKey key(Kind kind, const std::vector<Record>& records) {
  std::vector<std::pair<Table, int>> named;
  for (const Record& r : records) named.emplace_back(r.table, r.index);
  std::sort(named.begin(), named.end());
  return {kind, std::move(named)};
}

// The errors of the mended map that the map as read did not have: the same kind naming the
// same records, followed through the mends' renumbering, counts as had.
std::vector<Group> newerrors(const std::vector<Group>& before, const std::vector<Group>& after,
                             Fixer& fixer) {
  std::set<FindingKey> had;
  for (const Group& group : before) {
    for (const Finding& f : group.findings) had.insert(key(group.kind, f.records));
  }
  std::vector<Group> found;
  for (const Group& group : after) {
    if (info(group.kind).severity != Severity::error) continue;
    Group fresh{group.kind, {}, {}, {}};
    for (const Finding& f : group.findings) {
      std::vector<Record> records;
      for (const Record& r : f.records) records.push_back(fixer.asread(r));
      if (!had.contains(key(group.kind, records))) fresh.findings.push_back(f);
    }
    if (!fresh.findings.empty()) found.push_back(std::move(fresh));
  }
  return found;
}

}  // namespace

void usabletilelist(const std::string& path) {
  if (!std::filesystem::exists(path)) stop(format("no tile list at %s", path.c_str()));
  SilentConsole quiet;
  try {
    readtiles(path, quiet, systemio());
  } catch (const Stop&) {
    stop(format("cannot read the tile list %s (a regular file of at most %zu bytes)", path.c_str(),
                kMaxTileListSize));
  }
}

std::optional<FixResult> fixmap(Map& map, const FixOptions& options,
                                const std::vector<Group>& before) {
  if (!mendable(map)) return std::nullopt;
  Fixer fixer(map, options);
  FixResult result{fixer.run(), checkmap(map), {}};
  result.newerrors = newerrors(before, result.after, fixer);
  return result;
}

}  // namespace torvanel::check
