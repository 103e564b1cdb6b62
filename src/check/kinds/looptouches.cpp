// Loops that touch themselves or their outline: a loop that passes one corner twice, and a
// hole that shares a corner with an outline of its sector. The engine draws and walks such a
// sector as its inside test says, over all of its walls at once, but the BUILD editor cannot
// tell which way a loop touching itself runs, and its loop check takes the shared corner for
// a wall outside the outer loop. WAD2MAP draws some. --fix splits a loop at the corners it
// passes more than once, which the engine does not see; where a hole then touches its
// outline, it cuts an untagged sector in two along a line from the hole to the outline, open
// walls between parts of the same floors and ceilings, where the engine sees no line either.
// A tagged sector moves as one and is not cut. No mend makes a touch: the guard of --fix
// refuses a mended map with a touch that the map as read did not have.
#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/kinds/kinds.h"
#include "check/walls.h"
#include "game/rules.h"

namespace torvanel::check {
namespace {

// The wall before k in its loop.
int16_t before(const WallLoop& loop, int16_t k) {
  return k == loop.first ? loop.last : static_cast<int16_t>(k - 1);
}

// A wall of a sector by the corner it starts at and its loop.
struct CornerWall {
  uint64_t corner;
  uint32_t loop;
  int16_t wall;
  auto operator<=>(const CornerWall&) const = default;
};

// The walls of the sector's loops by the corner each starts at, sorted, in `walls`: but walls
// of length 0, whose corner the next wall starts at again, which the kind of those walls
// tells.
void cornerwalls(const Map& map, std::span<const WallLoop> loops, std::vector<CornerWall>& walls) {
  walls.clear();
  for (size_t l = 0; l < loops.size(); ++l) {
    for (int16_t k = loops[l].first; k <= loops[l].last; ++k) {
      uint64_t corner = EdgeIndex::corner(map.wall(k));
      if (corner != EdgeIndex::corner(map.wall(map.wall(k).point2)))
        walls.push_back({corner, static_cast<uint32_t>(l), k});
    }
  }
  std::sort(walls.begin(), walls.end());
}

// Each corner that a loop passes twice; returns whether two loops share a corner. A corner's
// finding names the walls that start and end there, which the mends keep whichever way they
// turn the loop.
bool cornerstwice(const Map& map, int16_t s, std::span<const WallLoop> loops,
                  const std::vector<CornerWall>& walls, Group& group) {
  bool shared = false;
  for (size_t i = 1; i < walls.size(); ++i) {
    const CornerWall &p = walls[i - 1], &q = walls[i];
    if (p.corner != q.corner) continue;
    if (p.loop != q.loop) {
      shared = true;
      continue;
    }
    const WallLoop& loop = loops[p.loop];
    group.findings.push_back(
        {format("sector %d: the loop of walls %d to %d passes the corner (%d, %d) twice, at "
                "walls %d and %d",
                s, loop.first, loop.last, map.wall(p.wall).x, map.wall(p.wall).y, p.wall, q.wall),
         {{Table::walls, p.wall},
          {Table::walls, q.wall},
          {Table::walls, before(loop, p.wall)},
          {Table::walls, before(loop, q.wall)}}});
  }
  return shared;
}

// Each hole that shares a corner with an outline of its sector, once. Outlines and holes are
// told by how they lie in each other, not by their winding, which the winding's mend may not
// have set yet.
void holestouching(MapFacts& facts, int16_t s, std::span<const WallLoop> loops, Group& group) {
  const Map& map = facts.map();
  Nesting nesting = facts.nesting(s);
  std::unordered_set<uint64_t> corners;  // of the outlines
  for (size_t l = 0; l < loops.size(); ++l) {
    if (nesting.depth[l] % 2 != 0) continue;
    for (int16_t k = loops[l].first; k <= loops[l].last; ++k)
      corners.insert(EdgeIndex::corner(map.wall(k)));
  }
  for (size_t h = 0; h < loops.size(); ++h) {
    const WallLoop& hole = loops[h];
    if (nesting.depth[h] % 2 == 0 || hole.area2 == 0) continue;
    for (int16_t k = hole.first; k <= hole.last; ++k) {
      if (!corners.contains(EdgeIndex::corner(map.wall(k)))) continue;
      group.findings.push_back(
          {format("sector %d: the hole of walls %d to %d touches its outline at the corner "
                  "(%d, %d) of wall %d",
                  s, hole.first, hole.last, map.wall(k).x, map.wall(k).y, k),
           {{Table::walls, k}, {Table::walls, before(hole, k)}}});
      break;
    }
  }
}

}  // namespace

Group looptouches(MapFacts& facts) {
  return facts.worked(Kind::looptouches, [&facts] {
    const Map& map = facts.map();
    Group group{Kind::looptouches, {}, {}, {}};
    std::vector<CornerWall> walls;
    for (int16_t s = 0; s < map.numsectors(); ++s) {
      if (!facts.index().readable(s)) continue;
      auto loops = facts.loops(s);
      cornerwalls(map, loops, walls);
      if (cornerstwice(map, s, loops, walls, group)) holestouching(facts, s, loops, group);
    }
    return group;
  });
}

namespace {

uint64_t cornerof(const DrawnWall& w) {
  return EdgeIndex::corner(w.wall);
}

// The two places where a drawn loop passes one corner, walls of length 0 left out.
std::optional<std::pair<size_t, size_t>> twiceat(const DrawnLoop& loop) {
  std::unordered_map<uint64_t, size_t> seen;
  for (size_t i = 0; i < loop.size(); ++i) {
    if (cornerof(loop[i]) == cornerof(loop[(i + 1) % loop.size()])) continue;
    auto [at, fresh] = seen.emplace(cornerof(loop[i]), i);
    if (!fresh) return std::pair(at->second, i);
  }
  return std::nullopt;
}

Point pointof(const DrawnWall& w) {
  return mappoint(w.wall.x, w.wall.y);
}

// Whether direction a comes before direction b in a turn from the x axis towards the y axis,
// in the map's own coordinates.
bool turnsbefore(Point a, Point b) {
  auto half = [](Point v) { return v.y < 0 || (v.y == 0 && v.x < 0); };
  if (half(a) != half(b)) return half(b);
  return Area{a.x} * b.y - Area{a.y} * b.x > 0;
}

Point towards(const DrawnWall& from, const DrawnWall& to) {
  return {int64_t{to.wall.x} - from.wall.x, int64_t{to.wall.y} - from.wall.y};
}

// The loops that a loop through a corner more than once falls into when every wall that
// arrives at such a corner goes on along the wall that leaves it next on the sector's side:
// turning from the way back towards the sector, the first wall that leaves, the way back
// itself first (a wall that arrives along a zero-width pair goes on along its partner, so
// that no two walls take the same one). That does not depend on where the loop starts, and splits
// lobes that meet at a corner; a loop that turns in round a hole touching it stays one. Nothing
// where that is the loop as it runs, or where its walls at a corner cross.
struct Unpinched {
  std::vector<DrawnLoop> loops;
  std::vector<std::array<int32_t, 2>> corners;  // where walls go on along others, in order
};
std::optional<Unpinched> unpinched(const DrawnLoop& loop) {
  size_t n = loop.size();
  std::unordered_map<uint64_t, std::vector<size_t>> leaving;
  for (size_t i = 0; i < n; ++i) {
    if (cornerof(loop[i]) == cornerof(loop[(i + 1) % n])) return std::nullopt;  // length 0
    leaving[cornerof(loop[i])].push_back(i);
  }
  std::vector<size_t> next(n);
  for (size_t i = 0; i < n; ++i) next[i] = (i + 1) % n;
  bool changed = false;
  for (const auto& [corner, walls] : leaving) {
    if (walls.size() < 2) continue;
    for (size_t w : walls) {
      size_t in = (w + n - 1) % n;
      const DrawnWall& at = loop[w];
      Point back = towards(at, loop[in]);
      std::optional<size_t> below, last;  // the latest before the way back, and overall
      for (size_t out : walls) {
        Point away = towards(at, loop[(out + 1) % n]);
        auto later = [&](std::optional<size_t> than) {
          return !than || turnsbefore(towards(at, loop[(*than + 1) % n]), away);
        };
        if (!turnsbefore(back, away) && later(below)) below = out;
        if (later(last)) last = out;
      }
      next[in] = below ? *below : *last;
      changed = changed || next[in] != w;
    }
  }
  if (!changed) return std::nullopt;
  std::vector<bool> taken(n);
  for (size_t i : next) {
    if (taken[i]) return std::nullopt;  // two walls went on along one: the walls cross there
    taken[i] = true;
  }
  Unpinched parts;
  for (size_t i = 0; i < n; ++i) {
    std::array<int32_t, 2> corner{loop[i].wall.x, loop[i].wall.y};
    if (next[(i + n - 1) % n] != i &&
        std::find(parts.corners.begin(), parts.corners.end(), corner) == parts.corners.end())
      parts.corners.push_back(corner);
  }
  std::fill(taken.begin(), taken.end(), false);
  for (size_t i = 0; i < n; ++i) {
    if (taken[i]) continue;
    DrawnLoop& part = parts.loops.emplace_back();
    for (size_t k = i; !taken[k]; k = next[k]) {
      taken[k] = true;
      part.push_back(loop[k]);
    }
  }
  return parts;
}

// Whether one of the loops lies in another.
bool nested(const std::vector<DrawnLoop>& loops) {
  for (size_t i = 0; i < loops.size(); ++i) {
    for (size_t j = 0; j < loops.size(); ++j) {
      if (i != j && liesin(loops[i], loops[j])) return true;
    }
  }
  return false;
}

// Splits the sector's loops that pass a corner more than once: lobes that meet at a corner
// into loops of their own (in a tagged sector too, whose pieces move together), and, in an
// untagged sector, a loop that turns in round a hole touching it into the outline and the
// hole, which the cut then parts. Returns the corners split at.
std::vector<std::array<int32_t, 2>> splitpinches(DrawnSector& sector, bool tagged) {
  std::vector<std::array<int32_t, 2>> split;
  size_t count = sector.loops.size();
  for (size_t l = 0; l < count; ++l) {
    auto parts = unpinched(sector.loops[l]);
    if (!parts || (tagged && nested(parts->loops))) continue;
    split.insert(split.end(), parts->corners.begin(), parts->corners.end());
    sector.loops[l] = std::move(parts->loops.front());
    for (size_t k = 1; k < parts->loops.size(); ++k)
      sector.loops.push_back(std::move(parts->loops[k]));
  }
  if (tagged) return split;
  for (size_t l = 0; l < sector.loops.size(); ++l) {
    for (;;) {
      DrawnLoop& loop = sector.loops[l];
      auto at = twiceat(loop);
      if (!at) break;
      auto [i, j] = *at;
      DrawnLoop first(loop.begin() + static_cast<ptrdiff_t>(i),
                      loop.begin() + static_cast<ptrdiff_t>(j));
      DrawnLoop second = rotated(loop, j);
      second.resize(loop.size() - first.size());
      split.push_back({loop[i].wall.x, loop[i].wall.y});
      loop = std::move(first);
      sector.loops.push_back(std::move(second));
    }
  }
  return split;
}

// Whether the segment from h to o meets no wall of the sector but at its ends, and lies inside
// the sector.
bool clearchord(const DrawnSector& sector, Point h, Point o) {
  bool inside = false;
  Point middle{(h.x + o.x) / 2, (h.y + o.y) / 2};
  for (const DrawnLoop& loop : sector.loops) {
    inside = inside != insidedrawn(loop, middle);
    for (size_t i = 0; i < loop.size(); ++i) {
      Point p = pointof(loop[i]), q = pointof(loop[(i + 1) % loop.size()]);
      if (!segmentsmeet(h, o, p, q)) continue;
      bool atend = p == h || p == o || q == h || q == o;
      if (!atend || (turn(h, o, p) == 0 && turn(h, o, q) == 0)) return false;
    }
  }
  return inside;
}

// A line from a corner of the hole to a corner of the outline, neither of them shared, that
// keeps clear of the sector's walls: the shortest, as places in each loop. Whether there is
// one does not depend on where the loops start.
std::optional<std::pair<size_t, size_t>> chordof(const DrawnSector& sector, size_t outline,
                                                 size_t hole) {
  const DrawnLoop &o = sector.loops[outline], &h = sector.loops[hole];
  std::unordered_set<uint64_t> ofoutline;
  for (const DrawnWall& w : o) ofoutline.insert(cornerof(w));
  std::unordered_set<uint64_t> ofhole;
  for (const DrawnWall& w : h) ofhole.insert(cornerof(w));
  std::vector<std::tuple<Area, size_t, size_t>> candidates;
  for (size_t i = 0; i < h.size(); ++i) {
    if (ofoutline.contains(cornerof(h[i]))) continue;
    for (size_t j = 0; j < o.size(); ++j) {
      if (ofhole.contains(cornerof(o[j]))) continue;
      Area dx = Area{h[i].wall.x} - o[j].wall.x, dy = Area{h[i].wall.y} - o[j].wall.y;
      candidates.emplace_back(dx * dx + dy * dy, i, j);
    }
  }
  std::sort(candidates.begin(), candidates.end());
  for (auto [distance, i, j] : candidates) {
    if (clearchord(sector, pointof(h[i]), pointof(o[j]))) return std::pair(i, j);
  }
  return std::nullopt;
}

// An open wall of the cut, from `at` to the other part, with the fields of the wall it starts
// beside.
DrawnWall cutwall(Fixing& fixing, const DrawnWall& at) {
  DrawnWall d = at;
  d.id = fixing.newwall();
  d.wall.cstat = 0;
  d.wall.overpicnum = 0;
  d.wall.lotag = d.wall.hitag = d.wall.extra = 0;
  d.follows = true;
  return d;
}

// Whether the map format holds the sector more and the two walls of a cut.
bool roomforcut(const Drawing& drawing) {
  return drawing.size() + 1 <= size_t{kMaxSectors} && drawing.wallcount() + 2 <= size_t{kMaxWalls};
}

// Cuts the sector in two along a line from its hole to its outline, where the hole touches the
// outline: the new sector, or nothing where no line keeps clear of the walls.
std::optional<int> cut(Fixing& fixing, Drawing& drawing, int16_t s, size_t outline, size_t hole,
                       uint64_t shared) {
  DrawnSector& sector = drawing[static_cast<size_t>(s)];
  // A hole wound as its outline is, which the winding's mend turns first, would cut the
  // sector along a boundary that crosses itself: this mend runs again after that one.
  if ((drawnarea(sector.loops[outline]) > 0) == (drawnarea(sector.loops[hole]) > 0))
    return std::nullopt;
  auto chord = chordof(sector, outline, hole);
  if (!chord) return std::nullopt;
  const DrawnLoop &o = sector.loops[outline], &h = sector.loops[hole];
  auto place = [&](const DrawnLoop& loop) {
    return static_cast<size_t>(
        std::find_if(loop.begin(), loop.end(),
                     [&](const DrawnWall& w) { return cornerof(w) == shared; }) -
        loop.begin());
  };
  size_t oc = place(o), hc = place(h);
  // The boundary of the sector round the shared corner: the outline from it, then the hole.
  DrawnLoop round = rotated(o, oc);
  DrawnLoop holefrom = rotated(h, hc);
  round.insert(round.end(), holefrom.begin(), holefrom.end());
  size_t at = (chord->second + o.size() - oc) % o.size();
  size_t to = o.size() + (chord->first + h.size() - hc) % h.size();
  DrawnWall fromhole = cutwall(fixing, round[to]), fromoutline = cutwall(fixing, round[at]);
  fromhole.next = fromoutline.id;
  fromoutline.next = fromhole.id;
  DrawnLoop first(round.begin() + static_cast<ptrdiff_t>(at),
                  round.begin() + static_cast<ptrdiff_t>(to));
  first.push_back(fromhole);
  DrawnLoop second(round.begin() + static_cast<ptrdiff_t>(to), round.end());
  second.insert(second.end(), round.begin(), round.begin() + static_cast<ptrdiff_t>(at));
  second.push_back(fromoutline);
  Area whole = drawnarea(o);
  if ((drawnarea(first) > 0) != (whole > 0) || (drawnarea(second) > 0) != (whole > 0))
    return std::nullopt;
  return splitdrawn(fixing, drawing, static_cast<size_t>(s), outline, hole, std::move(first),
                    std::move(second));
}

// Whether each loop of a drawn sector is an outline: inside an even number of the others. A
// loop lies in another only where the other's box holds its box.
std::vector<bool> outlines(const std::vector<DrawnLoop>& loops) {
  std::vector<Box> boxes(loops.size());
  for (size_t l = 0; l < loops.size(); ++l) {
    for (const DrawnWall& w : loops[l]) boxes[l].add(pointof(w));
  }
  auto holdsbox = [](const Box& outer, const Box& inner) {
    return outer.contains(inner.low) && outer.contains(inner.high);
  };
  std::vector<bool> outline(loops.size());
  for (size_t l = 0; l < loops.size(); ++l) {
    size_t depth = 0;
    for (size_t m = 0; m < loops.size(); ++m)
      depth += m != l && holdsbox(boxes[m], boxes[l]) && liesin(loops[l], loops[m]);
    outline[l] = depth % 2 == 0;
  }
  return outline;
}

// Each hole of a drawn sector that shares a corner with an outline, with the outline and the
// first such corner.
struct Touch {
  size_t outline, hole;
  uint64_t corner;
};
std::vector<Touch> touchesof(const DrawnSector& sector) {
  const auto& loops = sector.loops;
  std::vector<bool> outline = outlines(loops);
  std::unordered_map<uint64_t, size_t> corners;  // of the outlines, to the outline
  for (size_t l = 0; l < loops.size(); ++l) {
    if (!outline[l]) continue;
    for (const DrawnWall& w : loops[l]) corners.emplace(cornerof(w), l);
  }
  std::vector<Touch> touches;
  for (size_t h = 0; h < loops.size(); ++h) {
    if (outline[h]) continue;
    auto at = std::find_if(loops[h].begin(), loops[h].end(),
                           [&](const DrawnWall& w) { return corners.contains(cornerof(w)); });
    if (at != loops[h].end()) touches.push_back({corners.at(cornerof(*at)), h, cornerof(*at)});
  }
  return touches;
}

// The sectors that the check found touches in, once each, in order.
std::vector<int16_t> touchedsectors(MapFacts& facts) {
  std::vector<int16_t> sectors;
  for (const Finding& f : looptouches(facts).findings) {
    int16_t s = facts.owners()[static_cast<size_t>(f.records[0].index)];
    if (sectors.empty() || sectors.back() != s) sectors.push_back(s);
  }
  return sectors;
}

}  // namespace

bool mendlooptouches(Fixing& fixing) {
  auto sectors = touchedsectors(fixing.facts());
  if (sectors.empty()) return false;
  auto drawing = fixing.drawing();
  if (!drawing) return false;
  // Said of the touches that this leaves, whichever they are.
  fixing.leave(Kind::looptouches, {},
               format("a tagged sector moves as one and is not cut; elsewhere no line from the "
                      "hole to its outline keeps clear of the walls, or a sector more would pass "
                      "%d sectors or %d walls",
                      kMaxSectors, kMaxWalls));
  bool changed = false;
  // The sectors that a cut makes are split and cut again: a hole that touched its outline at
  // two corners leaves a loop through the second twice.
  std::vector<size_t> work(sectors.begin(), sectors.end());
  while (!work.empty()) {
    size_t s = work.back();
    work.pop_back();
    DrawnSector& sector = (*drawing)[s];
    bool tagged = !ordinary(sector.sector);
    for (auto corner : splitpinches(sector, tagged)) {
      fixing.mend(Kind::looptouches, {{Table::sectors, sector.id}}, [corner](const auto& names) {
        return format("the loop of %s that passed the corner (%d, %d) twice split there in two",
                      names[0].c_str(), corner[0], corner[1]);
      });
      changed = true;
    }
    if (tagged || !roomforcut(*drawing)) continue;
    int id = sector.id;  // a cut may move the sector's drawing
    std::optional<int> made;
    for (const Touch& touch : touchesof(sector)) {
      made =
          cut(fixing, *drawing, static_cast<int16_t>(s), touch.outline, touch.hole, touch.corner);
      if (made) break;
    }
    if (!made) continue;
    fixing.mend(Kind::looptouches, {{Table::sectors, id}, {Table::sectors, *made}},
                [](const auto& names) {
                  return format(
                      "%s cut in two where a hole touched its outline: %s added, "
                      "joined to it by open walls from the hole to the outline",
                      names[0].c_str(), names[1].c_str());
                });
    changed = true;
    work.push_back(s);
    work.push_back(drawing->size() - 1);
  }
  if (changed) fixing.redraw(*drawing, Kind::looptouches);
  return changed;
}

}  // namespace torvanel::check
