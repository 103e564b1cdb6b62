// Doors and elevators: a four-walled door's tracks not oriented with the floor, a door or an
// elevator without a sound sprite. --fix orients the tracks and adds the sound sprite, as case
// 6 does, but only where one is missing and at a point that the sector holds.
#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/kinds/kinds.h"
#include "check/walls.h"
#include "game/moves.h"
#include "game/rules.h"
#include "map/tags.h"
#include "repair/repair.h"

namespace torvanel::check {
namespace {

// A door's tracks: the two shortest walls of a four-walled door, as case 6 takes them, or
// the only two solid walls of a door of other walls.
std::optional<std::array<int16_t, 2>> trackwalls(const Map& map, int16_t s) {
  const sectortype& sector = map.sector(s);
  if (fourwalleddoor(sector)) return doortracks(map, s).walls;
  std::vector<int16_t> solid;
  for (int w : SectorWalls(sector)) {
    if (map.wall(w).nextwall == -1) solid.push_back(static_cast<int16_t>(w));
  }
  if (solid.size() != 2) return std::nullopt;
  return std::array<int16_t, 2>{solid[0], solid[1]};
}

// The tracks of a door whose walls can be read, when one of them is not oriented.
std::optional<std::array<int16_t, 2>> unorientedtracks(MapFacts& facts, int16_t s) {
  const Map& map = facts.map();
  if (!isdoor(map.sector(s)) || !facts.index().readable(s)) return std::nullopt;
  auto tracks = trackwalls(map, s);
  if (!tracks) return std::nullopt;
  for (int16_t w : *tracks) {
    if ((map.wall(w).cstat & kFloorOriented) == 0) return tracks;
  }
  return std::nullopt;
}

// The sound sprites of each door and elevator beyond the first of their kind (the same
// lotag and hitag), by sector.
std::vector<std::pair<int16_t, std::vector<int16_t>>> extrasounds(const Map& map) {
  std::vector<std::vector<int16_t>> filed(map.sectors.size());
  for (int16_t p = 0; p < map.numsprites(); ++p) {
    const spritetype& sprite = map.sprite(p);
    if (filedsound(map, sprite)) filed[static_cast<size_t>(sprite.sectnum)].push_back(p);
  }
  std::vector<std::pair<int16_t, std::vector<int16_t>>> extra;
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    const sectortype& sector = map.sector(s);
    if (!moving(sector)) continue;
    std::vector<int16_t> more;
    const auto& sounds = filed[static_cast<size_t>(s)];
    for (size_t i = 0; i < sounds.size(); ++i) {
      const spritetype& one = map.sprite(sounds[i]);
      for (size_t j = 0; j < i; ++j) {
        const spritetype& before = map.sprite(sounds[j]);
        if (before.lotag == one.lotag && before.hitag == one.hitag) {
          more.push_back(sounds[i]);
          break;
        }
      }
    }
    if (!more.empty()) extra.emplace_back(s, std::move(more));
  }
  return extra;
}

const char* what(const sectortype& sector) {
  return isdoor(sector) ? "door" : "elevator";
}

// A door or elevator that its first use does not move, and why; for a closed floor door that
// would open as a ceiling door, the z it opens to.
struct Stuck {
  std::string why;
  std::optional<int32_t> asceiling;
};
std::optional<Stuck> stuck(MapFacts& facts, int16_t s) {
  const Map& map = facts.map();
  const sectortype& sector = map.sector(s);
  if (!moving(sector) || !facts.index().readable(s) || firstmove(map, s)) return std::nullopt;
  if (sector.lotag == kFloorDoor) {
    auto up = asceilingdoor(map, s);
    return Stuck{up ? "it is closed, and no neighbour floor lies below its ceiling"
                    : "it is closed, and no neighbour floor lies below its ceiling nor "
                      "neighbour ceiling above it",
                 up};
  }
  if (sector.lotag == kCeilingDoor)
    return Stuck{"it is closed, and no neighbour ceiling lies above its ceiling", std::nullopt};
  return Stuck{"no neighbour floor lies above or below its floor", std::nullopt};
}

std::string stuckmessage(const Map& map, int16_t s, const Stuck& found) {
  std::string text = format("%s sector %d (lotag %d) never moves: %s", what(map.sector(s)), s,
                            map.sector(s).lotag, found.why.c_str());
  if (found.asceiling)
    text += format("; as a ceiling door (lotag %d) it opens to z %d, as Doom's doors do",
                   kCeilingDoor, *found.asceiling);
  return text;
}

// The first door or elevator whose sound sprite case 6 would put outside the editor's grid.
std::optional<int16_t> soundoutsidegrid(MapFacts& facts) {
  const Map& map = facts.map();
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    const sectortype& sector = map.sector(s);
    if (!moving(sector) || !facts.index().readable(s) || sector.wallnum < 2) continue;
    SpritePlace place = soundspriteplace(map, s);
    if (!ingrid(place.x, place.y)) return s;
  }
  return std::nullopt;
}

}  // namespace

Group doors(MapFacts& facts) {
  const Map& map = facts.map();
  Group group{Kind::doors, {}, {}, {}};
  int alreadysounded = 0;
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    const sectortype& sector = map.sector(s);
    if (!moving(sector)) continue;
    if (iselevator(sector) && sector.wallnum != 4) {
      group.notes.push_back(
          format("elevator sector %d has %d walls; no mend orients its tracks", s, sector.wallnum));
    } else if (isdoor(sector) && !fourwalleddoor(sector) &&
               (!facts.index().readable(s) || !trackwalls(map, s))) {
      group.notes.push_back(format(
          "door sector %d has %d walls: case 6 orients only four-walled doors", s, sector.wallnum));
    } else if (auto tracks = unorientedtracks(facts, s)) {
      group.findings.push_back(
          {format("door sector %d: its tracks, walls %d and %d, are not oriented with the floor", s,
                  (*tracks)[0], (*tracks)[1]),
           {{Table::walls, (*tracks)[0]}, {Table::walls, (*tracks)[1]}}});
    }
    if (auto found = stuck(facts, s))
      group.findings.push_back({stuckmessage(map, s, *found), {{Table::sectors, s}}});
    if (facts.soundsprites(s) > 0) {
      ++alreadysounded;
    } else {
      group.findings.push_back(
          {format("%s sector %d has no sound sprite", what(sector), s), {{Table::sectors, s}}});
    }
  }
  for (const auto& [s, more] : extrasounds(map)) {
    std::vector<Record> records;
    std::string list;
    for (int16_t p : more) {
      records.push_back({Table::sprites, p});
      list += (list.empty() ? "" : ", ") + std::to_string(p);
    }
    group.findings.push_back(
        {format("%s sector %d has more than one sound sprite of a kind: "
                "sprite%s %s, beyond the first",
                what(map.sector(s)), s, more.size() == 1 ? "" : "s", list.c_str()),
         std::move(records)});
  }
  if (group.findings.empty()) return group;
  if (auto outside = soundoutsidegrid(facts)) {
    SpritePlace place = soundspriteplace(map, *outside);
    group.notes.push_back(
        format("no torvanel command: case 6 would put the sound sprite of %s "
               "sector %d at (%d,%d), outside the editor's grid",
               what(map.sector(*outside)), *outside, place.x, place.y));
    return group;
  }
  group.commands.push_back("6");
  if (alreadysounded > 0) {
    group.notes.push_back(
        format("warning: %d door and elevator sectors already have a sound sprite, and case 6 "
               "adds one more to each of them",
               alreadysounded));
  }
  return group;
}

namespace {

void orient(Fixing& fixing, int16_t s) {
  auto tracks = unorientedtracks(fixing.facts(), s);
  if (!tracks) return;
  for (int16_t w : *tracks) {
    walltype& wall = fixing.map().wall(w);
    wall.cstat = static_cast<int16_t>(wall.cstat | kFloorOriented);
  }
  fixing.mend(Kind::doors, {fixing.wall((*tracks)[0]), fixing.wall((*tracks)[1])},
              [s](const auto& names) {
                return format("%s and %s, the tracks of door sector %d, oriented with the floor",
                              names[0].c_str(), names[1].c_str(), s);
              });
}

// Case 6 puts the sound sprite one unit beside the middle of the sector's first two corners,
// which can be outside the sector (a first wall of length 0, corners whose sum wraps) or the
// editor's grid. The sprite goes then to the first point beside the middle of one of the
// sector's walls that the sector holds, within the grid, trying steps of 1 to 64 units to
// either side; false when none is.
bool placeinside(const Map& map, spritetype& sprite, int16_t s, const SectorIndex& index) {
  auto heldat = [&](int64_t x, int64_t y) {
    if (!ingrid(x, y)) return false;
    return index.fileunder(mappoint(static_cast<int32_t>(x), static_cast<int32_t>(y)), s) == s;
  };
  if (heldat(sprite.x, sprite.y)) return true;
  const sectortype& sector = map.sector(s);
  for (int w : SectorWalls(sector)) {
    const walltype& a = map.wall(w);
    const walltype& b = map.wall(a.point2);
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

void addsound(Fixing& fixing, int16_t s) {
  Map& map = fixing.map();
  if (map.numsprites() >= kMaxSprites) {
    fixing.leave(Kind::doors, {fixing.sector(s)},
                 format("the map has %d sprites, the most the engine takes", kMaxSprites));
    return;
  }
  int16_t p = addsoundsprite(map, s);
  if (!placeinside(map, map.sprite(p), s, fixing.facts().index())) {
    map.sprites.pop_back();
    const char* kind = what(map.sector(s));
    std::string why =
        "no point beside the middle of one of its walls lies inside it and the editor's grid";
    fixing.leave(Kind::doors, {fixing.sector(s)}, why, [kind, s, why](const auto&) {
      return format("not mended: %s sector %d has no sound sprite, and %s", kind, s, why.c_str());
    });
    return;
  }
  fixing.spriteadded();
  const char* kind = what(map.sector(s));
  fixing.mend(Kind::doors, {fixing.sprite(p)}, [kind, s](const auto& names) {
    return format("%s added: the sound sprite of %s sector %d", names[0].c_str(), kind, s);
  });
}

void removeextrasounds(Fixing& fixing) {
  Map& map = fixing.map();
  std::vector<bool> gone(map.sprites.size(), false);
  for (const auto& [sector, more] : extrasounds(map)) {
    int16_t s = sector;
    for (int16_t p : more) {
      gone[static_cast<size_t>(p)] = true;
      const char* kind = what(map.sector(s));
      fixing.mend(Kind::doors, {fixing.sprite(p)}, [kind, s](const auto& names) {
        return format("%s removed: one more sound sprite of its kind in %s sector %d",
                      names[0].c_str(), kind, s);
      });
    }
  }
  fixing.removesprites(gone);
}

}  // namespace

// A closed floor door that never opens becomes a ceiling door, which opens as Doom's doors
// do; another door or lift that never moves is left, with why.
void unstick(Fixing& fixing) {
  Map& map = fixing.map();
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    auto found = stuck(fixing.facts(), s);
    if (!found) continue;
    if (!found->asceiling) {
      fixing.leave(Kind::doors, {fixing.sector(s)}, found->why);
      continue;
    }
    map.sectors[static_cast<size_t>(s)].lotag = kCeilingDoor;
    int32_t z = *found->asceiling;
    fixing.mend(Kind::doors, {fixing.sector(s)}, [s, z](const auto&) {
      return format("door sector %d given lotag %d, a ceiling door, which opens to z %d", s,
                    kCeilingDoor, z);
    });
  }
}

bool menddoors(Fixing& fixing) {
  unstick(fixing);
  removeextrasounds(fixing);
  Map& map = fixing.map();
  std::vector<bool> sounded(map.sectors.size());
  for (int16_t s = 0; s < map.numsectors(); ++s)
    sounded[static_cast<size_t>(s)] = fixing.facts().soundsprites(s) > 0;
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    const sectortype& sector = map.sector(s);
    if (!moving(sector)) continue;
    // The sound sprite is read from the sector's first walls: never from too few.
    if (!fixing.facts().index().readable(s) || sector.wallnum < kMinSectorWalls) continue;
    orient(fixing, s);
    if (!sounded[static_cast<size_t>(s)]) addsound(fixing, s);
  }
  return false;
}

}  // namespace torvanel::check
