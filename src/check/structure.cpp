// The findings about the map's structure: sector ranges, the order of the walls, sectors too
// small to be rooms, wall loops, the links between walls, and walls of length 0.
#include <algorithm>
#include <map>

#include "base/integers.h"
#include "base/outcome.h"
#include "check/check.h"
#include "check/walls.h"
#include "map/references.h"

namespace torvanel::check {
namespace {

Record sectorrecord(int s) {
  return {Table::sectors, s};
}
Record wallrecord(int w) {
  return {Table::walls, w};
}

void add(Group& group, std::string message, std::vector<Record> records) {
  group.findings.push_back({std::move(message), std::move(records)});
}

// A list of walls as the report names them: the first few, then how many more, so that no
// wall is named in a number of lines that grows with the map.
constexpr size_t kListed = 4;
// Six walls 1 to 6 read "1, 2, 3, 4 and 2 more"; four or fewer are named in full, and an empty
// list gives an empty text.
std::string walllist(const std::vector<int16_t>& walls) {
  std::string list;
  for (size_t i = 0; i < walls.size() && i < kListed; ++i)
    list += (i == 0 ? "" : ", ") + std::to_string(walls[i]);
  if (walls.size() > kListed) list += format(" and %zu more", walls.size() - kListed);
  return list;
}

// What a wall's link should be, from the walls of other sectors that run the other way.
std::string rightlink(const EdgeIndex& edges, const std::vector<int16_t>& owners, int16_t w) {
  auto others = otherreverse(edges, owners, w);
  if (others.empty()) {
    return "no wall of another sector runs the other way: nextwall and nextsector should be -1";
  }
  // Only a single candidate lets the text name exact values. With several, nothing here can choose
  // between them, so they are just listed.
  if (others.size() == 1) {
    int16_t r = others[0];
    int16_t owner = owners[static_cast<size_t>(r)];
    return format("the reverse edge is wall %d of sector %d: nextwall should be %d, nextsector %d",
                  r, owner, r, owner);
  }
  return "walls " + walllist(others) + " of other sectors all run the other way";
}

// The first rule that wall w's link breaks, or an empty text.
std::string linkfault(const Map& map, const EdgeIndex& edges, const std::vector<int16_t>& owners,
                      int16_t w) {
  // The caller must already have passed over walls whose nextwall and nextsector are both -1,
  // because such a wall would be reported here as a fault. The order of the tests matters: the
  // range and -1 tests come first because the later ones use nextwall as an index into the owners
  // and the walls.
  const walltype& a = map.wall(w);
  int16_t own = owners[static_cast<size_t>(w)];
  if (a.nextwall != -1 && !map.haswall(a.nextwall))
    return format("nextwall %d lies outside the %d walls of the map", a.nextwall, map.numwalls());
  if (a.nextsector != -1 && !map.hassector(a.nextsector))
    return format("nextsector %d lies outside the %d sectors of the map", a.nextsector,
                  map.numsectors());
  if (a.nextwall == -1) return format("nextsector %d without a nextwall", a.nextsector);
  if (a.nextsector == -1) return format("nextwall %d without a nextsector", a.nextwall);
  // An owner of -1 is excluded because two walls without an owner would otherwise compare as walls
  // of one sector. The next test needs no such guard, since nextsector can't be -1 by then.
  if (own != -1 && owners[static_cast<size_t>(a.nextwall)] == own)
    return format("nextwall %d is a wall of its own sector %d", a.nextwall, own);
  if (a.nextsector == own) return format("nextsector %d is its own sector", a.nextsector);
  const walltype& b = map.wall(a.nextwall);
  if (b.nextwall != w)
    return format("nextwall %d does not point back (its nextwall is %d)", a.nextwall, b.nextwall);
  if (!edges.isreverse(w, a.nextwall))
    return format("nextwall %d is not the reverse edge", a.nextwall);
  int16_t facing = owners[static_cast<size_t>(a.nextwall)];
  if (a.nextsector != facing)
    return format("nextsector %d, but its nextwall %d belongs to sector %d", a.nextsector,
                  a.nextwall, facing);
  return {};
}

// A loop is walked as the walls first..last that its last wall closes: a wall whose point2
// jumps into another loop of the sector leaves its own loop open, whatever the walls after it
// do, and moving that other loop would leave the point2 outside the sector.
void strayloopwalls(const Map& map, Group& group, int16_t s, int first, int last) {
  // Take a sector with the loops 0 to 3 and 4 to 7. If wall 1 has point2 5, wall 3 still closes
  // the first loop by pointing to 0, and only this check notices wall 1. The last wall is left out
  // because its point2 is known to be the loop's first, and a point2 outside the sector is left to
  // the caller.
  const sectortype& sec = map.sector(s);
  int end = sec.wallptr + sec.wallnum;
  for (int w = first; w < last; ++w) {
    int16_t p2 = map.wall(w).point2;
    bool insector = p2 >= sec.wallptr && p2 < end;
    if (insector && (p2 < first || p2 > last)) {
      add(group,
          format("wall %d of sector %d: point2 %d leaves its loop, walls %d to %d", w, s, p2, first,
                 last),
          {wallrecord(w)});
    }
  }
}

}  // namespace

// True only if every wall is claimed by exactly one sector. The order of the ranges plays no part,
// and a sector with 0 walls passes whatever its wallptr is.
bool soundranges(const Map& map) {
  std::vector<uint8_t> claimed(map.walls.size(), 0);
  for (const sectortype& sec : map.sectors) {
    if (sec.wallnum < 0) return false;
    if (sec.wallnum == 0) continue;
    // This has to come before the loop, which uses the sector's wall numbers as indexes into the
    // claims.
    if (!wholeinside(map, sec)) return false;
    for (int w = sec.wallptr; w < sec.wallptr + sec.wallnum; ++w) {
      // The old count is tested, so the second claim on a wall already fails.
      if (claimed[static_cast<size_t>(w)]++ != 0) return false;
    }
  }
  return std::find(claimed.begin(), claimed.end(), 0) == claimed.end();
}

Group sectorranges(const Map& map) {
  Group group{Kind::sectorranges, {}, {}, {}};
  // Holds the first sector to claim each wall; later claimants never replace it. If sectors 1, 2
  // and 3 all claim a wall, the findings pair 1 with 2 and 1 with 3, but not 2 with 3.
  std::vector<int16_t> owner(map.walls.size(), -1);
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    const sectortype& sec = map.sector(s);
    if (sec.wallnum < 0) {
      add(group, format("sector %d has %d walls, a negative count", s, sec.wallnum),
          {sectorrecord(s)});
      continue;
    }
    if (sec.wallnum == 0) continue;
    if (!wholeinside(map, sec)) {
      // The count is above 0 here, so the 16-bit sum can be below the start only by wrapping:
      // 32000 + 1000 gives -32536. The message adds in int and shows the true last wall, 32999.
      bool wraps = add16(sec.wallptr, sec.wallnum) < sec.wallptr;
      add(group,
          format("sector %d: walls %d to %d lie outside the %d walls of the map%s", s, sec.wallptr,
                 sec.wallptr + sec.wallnum - 1, map.numwalls(),
                 wraps ? " (its 16-bit end wraps)" : ""),
          {sectorrecord(s)});
      // A sector rejected here claims nothing, so walls of its range that do exist can still be
      // listed below as belonging to no sector.
      continue;
    }
    std::map<int16_t, std::pair<int, int>> shared;  // the other sector: first, last wall
    for (int w = sec.wallptr; w < sec.wallptr + sec.wallnum; ++w) {
      int16_t& first = owner[static_cast<size_t>(w)];
      if (first == -1) {
        first = s;
      } else {
        // The entry is made at the first shared wall, and after that only its end moves. Both
        // sectors' ranges are unbroken, so every wall between the two ends is shared as well.
        auto [it, fresh] = shared.try_emplace(first, w, w);
        it->second.second = w;
      }
    }
    for (const auto& [other, range] : shared) {
      add(group,
          format("sectors %d and %d both claim walls %d to %d", other, s, range.first,
                 range.second),
          {sectorrecord(other), sectorrecord(s)});
    }
  }
  // The header has no step because the body moves w itself, past one owned wall or past a whole
  // run without an owner. A run such as 3 to 5 becomes one finding, whose record is wall 3.
  for (int w = 0; w < map.numwalls();) {
    if (owner[static_cast<size_t>(w)] != -1) {
      ++w;
      continue;
    }
    int last = w;
    while (last + 1 < map.numwalls() && owner[static_cast<size_t>(last) + 1] == -1) ++last;
    add(group, format("walls %d to %d belong to no sector", w, last), {wallrecord(w)});
    w = last + 1;
  }
  return group;
}

Group wallorder(const Map& map) {
  Group group{Kind::wallorder, {}, {}, {}};
  // Order is judged only once each wall has exactly one owner. Otherwise the group stays empty,
  // which says nothing about the order.
  if (!soundranges(map)) return group;
  int end = 0;  // where the previous sector's walls end
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    const sectortype& sec = map.sector(s);
    if (sec.wallptr != end) {
      add(group,
          s == 0 ? format("sector 0: its walls start at %d, not at 0", sec.wallptr)
                 : format("sector %d: its walls start at %d, not at %d where sector %d's end", s,
                          sec.wallptr, end, s - 1),
          {sectorrecord(s)});
    }
    // The next sector is measured against where this one really ends, not where it should have
    // ended, so a single shift is not repeated for every sector after it. With ranges starting at
    // 0, 8 and 4, each of 4 walls, sector 1 is reported for 8 against 4 and sector 2 for 4 against
    // 12.
    end = sec.wallptr + sec.wallnum;
  }
  return group;
}

Group smallsectors(const Map& map) {
  Group group{Kind::smallsectors, {}, {}, {}};
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    int16_t n = map.sector(s).wallnum;
    // Negative counts are left to sectorranges, so this reports 0, 1 or 2 walls.
    if (n >= 0 && n < 3) {
      add(group,
          format("sector %d has %d wall%s, fewer than a room needs", s, n, n == 1 ? "" : "s"),
          {sectorrecord(s)});
    }
  }
  return group;
}

// The first pass checks every wall's point2 against the map, even for walls no sector owns. The
// second walks the loops of each sector whose range fits in the map.
Group wallloops(const Map& map) {
  Group group{Kind::wallloops, {}, {}, {}};
  for (int16_t w = 0; w < map.numwalls(); ++w) {
    int16_t p2 = map.wall(w).point2;
    if (!map.haswall(p2)) {
      add(group,
          format("wall %d: point2 %d lies outside the %d walls of the map", w, p2, map.numwalls()),
          {wallrecord(w)});
    }
  }
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    const sectortype& sec = map.sector(s);
    if (!wholeinside(map, sec)) continue;
    int end = sec.wallptr + sec.wallnum;
    int first = sec.wallptr;  // of the loop being walked
    // Set once a wall has been reported for pointing out of the sector or the map. The loop may
    // then fail to close for that reason alone, so the finding about an open loop is held back.
    bool leaves = false;
    for (int w = sec.wallptr; w < end; ++w) {
      int16_t p2 = map.wall(w).point2;
      if (!map.haswall(p2)) {
        leaves = true;
      } else if (p2 < sec.wallptr || p2 >= end) {
        add(group,
            format("wall %d of sector %d: point2 %d leaves the sector's walls %d to %d", w, s, p2,
                   sec.wallptr, end - 1),
            {wallrecord(w)});
        leaves = true;
      } else if (p2 == first) {
        // With walls 10 to 16, wall 13 pointing to 10 closes the loop 10 to 13, and the next one
        // starts at 14. If wall 16 points to 14, first becomes 17, which equals end, and nothing
        // is left open.
        strayloopwalls(map, group, s, first, w);
        first = w + 1;
      }
    }
    if (!leaves && first != end) {
      add(group, format("sector %d: the loop of walls %d to %d does not close", s, first, end - 1),
          {wallrecord(first)});
    }
  }
  return group;
}

Group walllinks(const Map& map) {
  Group group{Kind::walllinks, {}, {}, {}};
  auto owners = wallowners(map);
  EdgeIndex edges(map);
  std::vector<std::vector<int16_t>> claims(map.walls.size());  // the walls naming each one
  for (int16_t w = 0; w < map.numwalls(); ++w) {
    const walltype& a = map.wall(w);
    if (a.nextwall == -1 && a.nextsector == -1) continue;
    // Noted before the link is judged, so walls with a sound link also count when several name the
    // same nextwall.
    if (map.haswall(a.nextwall)) claims[static_cast<size_t>(a.nextwall)].push_back(w);
    std::string fault = linkfault(map, edges, owners, w);
    if (fault.empty()) continue;
    std::vector<Record> records{wallrecord(w)};
    if (map.haswall(a.nextwall)) records.push_back(wallrecord(a.nextwall));
    add(group, format("wall %d: %s; %s", w, fault.c_str(), rightlink(edges, owners, w).c_str()),
        records);
  }
  for (int16_t w = 0; w < map.numwalls(); ++w) {
    const auto& claimers = claims[static_cast<size_t>(w)];
    // One claimer is the normal case. From two on, the records hold the claimed wall and then
    // every claimer, though the message names only the first few.
    if (claimers.size() < 2) continue;
    std::vector<Record> records{wallrecord(w)};
    for (int16_t c : claimers) records.push_back(wallrecord(c));
    add(group, format("walls %s all have nextwall %d", walllist(claimers).c_str(), w), records);
  }
  return group;
}

Group zerowalls(const Map& map) {
  Group group{Kind::zerowalls, {}, {}, {}};
  for (int16_t w = 0; w < map.numwalls(); ++w) {
    const walltype& a = map.wall(w);
    // There is no second corner to compare with here; wallloops reports such a point2.
    if (!map.haswall(a.point2)) continue;
    const walltype& b = map.wall(a.point2);
    // A wall whose point2 is its own number is compared with itself and so counts as length 0.
    if (a.x == b.x && a.y == b.y) {
      add(group,
          format("wall %d: both its corners are (%ld,%ld), a wall of length 0", w,
                 static_cast<long>(a.x), static_cast<long>(a.y)),
          {wallrecord(w)});
    }
  }
  return group;
}

}  // namespace torvanel::check
