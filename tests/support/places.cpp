// The surfaces at grid points, by the checker's own inside test.
#include "support/places.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "base/format.h"
#include "check/geometry.h"
#include "check/walls.h"
#include "game/rules.h"
#include "map/references.h"
#include "map/tags.h"

namespace torvanel::testing {
namespace {

using Surface = std::tuple<int32_t, int32_t, int16_t, int16_t, int16_t>;

// The tile a surface shows, but a parallax sky as any sky: giving it one of the game's sky
// tiles is what a kind of the checker exists to do.
int16_t shown(int16_t picnum, int16_t stat) {
  return (stat & kParallax) != 0 ? int16_t{-1} : picnum;
}

std::multiset<Surface> surfacesat(const Map& map, int32_t x, int32_t y) {
  std::multiset<Surface> found;
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    if (!check::readable(map, s) || !check::holds(map, s, check::mappoint(x, y))) continue;
    const sectortype& sec = map.sector(s);
    // A floor door that never opens becomes a ceiling door: a door either way.
    int16_t lotag = isdoor(sec) ? kCeilingDoor : sec.lotag;
    found.insert({sec.ceilingz, sec.floorz, shown(sec.ceilingpicnum, sec.ceilingstat),
                  shown(sec.floorpicnum, sec.floorstat), lotag});
  }
  return found;
}

// Projects the point onto the segment and clamps to its ends: from (5,3) to the wall (0,0)-(10,0),
// t is 0.5 and the distance 3. A wall of no length takes t as 0, which avoids dividing by zero and
// measures to its corner.
double distance(double px, double py, const walltype& a, const walltype& b) {
  double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  double length2 = dx * dx + dy * dy;
  double t = length2 == 0 ? 0 : std::clamp(((px - a.x) * dx + (py - a.y) * dy) / length2, 0.0, 1.0);
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

bool nearawall(const Map& map, int32_t x, int32_t y) {
  for (const walltype& w : map.walls) {
    if (map.haswall(w.point2) && distance(x, y, w, map.wall(w.point2)) < 2) return true;
  }
  return false;
}

// The points of an n by n grid over the corners of `map`.
template <typename Visit>
void forgrid(const Map& map, int n, Visit&& visit) {
  auto [lowx, highx] = std::minmax_element(map.walls.begin(), map.walls.end(),
                                           [](const auto& a, const auto& b) { return a.x < b.x; });
  auto [lowy, highy] = std::minmax_element(map.walls.begin(), map.walls.end(),
                                           [](const auto& a, const auto& b) { return a.y < b.y; });
  auto at = [n](int32_t low, int32_t high, int k) {
    return static_cast<int32_t>(low + (double(high) - low) * (k + 0.5) / n);
  };
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) visit(i, j, at(lowx->x, highx->x, i), at(lowy->y, highy->y, j));
  }
}

struct Eye {
  int64_t x, y;
  double z;
};

// Whether wall w is solid, or linked both ways to a wall of its nextsector: what sight or a
// trace across a wall with a broken link does tells nothing of the map.
bool soundlink(const Map& map, const std::vector<int16_t>& owners, int w) {
  const walltype& wall = map.walls[static_cast<size_t>(w)];
  if (wall.nextsector == -1) return true;
  return map.haswall(wall.nextwall) && map.wall(wall.nextwall).nextwall == w &&
         owners[static_cast<size_t>(wall.nextwall)] == wall.nextsector;
}

int sign(__int128 v) {
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}
__int128 cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  return static_cast<__int128>(ax) * by - static_cast<__int128>(ay) * bx;
}

// Where the segment from p to q meets wall a..b, as a fraction of the way from p; none when
// they do not meet or run along one line.
std::optional<double> crossing(const Eye& p, const Eye& q, const walltype& a, const walltype& b) {
  int64_t wx = int64_t{b.x} - a.x, wy = int64_t{b.y} - a.y, dx = q.x - p.x, dy = q.y - p.y;
  int d1 = sign(cross(wx, wy, p.x - a.x, p.y - a.y)),
      d2 = sign(cross(wx, wy, q.x - a.x, q.y - a.y));
  int d3 = sign(cross(dx, dy, a.x - p.x, a.y - p.y)),
      d4 = sign(cross(dx, dy, b.x - p.x, b.y - p.y));
  if (d1 * d2 > 0 || d3 * d4 > 0 || (d1 == 0 && d2 == 0)) return std::nullopt;
  double denominator = double(cross(dx, dy, wx, wy));
  if (denominator == 0) return std::nullopt;
  return double(cross(a.x - p.x, a.y - p.y, wx, wy)) / denominator;
}

std::optional<int16_t> sectorof(const Map& map, int64_t x, int64_t y) {
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    if (check::readable(map, s) &&
        check::holds(map, s, check::mappoint(static_cast<int32_t>(x), static_cast<int32_t>(y))))
      return s;
  }
  return std::nullopt;
}

// A standing player's eye above the floor at (x, y), or nowhere when no sector holds it.
std::optional<Eye> eyeat(const Map& map, int32_t x, int32_t y) {
  std::optional<int16_t> s = sectorof(map, x, y);
  if (!s) return std::nullopt;
  const sectortype& sector = map.sector(*s);
  double z = std::max(double(sector.floorz) - 10240, (double(sector.floorz) + sector.ceilingz) / 2);
  return Eye{x, y, z};
}

struct Seen {
  bool sees;
  bool sound;  // every wall it crossed is linked both ways
};

// The sight test from p, in sector `from`, to q, in sector `to`.
Seen sight(const Map& map, const std::vector<int16_t>& owners, const Eye& p, const Eye& q,
           std::optional<int16_t> from, std::optional<int16_t> to) {
  if (!from || !to) return {false, true};
  std::vector<int16_t> reached{*from};
  bool sound = true;
  for (size_t i = 0; i < reached.size(); ++i) {
    const sectortype& here = map.sector(reached[i]);
    for (int w : SectorWalls(here)) {
      const walltype& wall = map.walls[static_cast<size_t>(w)];
      if (!map.haswall(wall.point2)) continue;
      auto t = crossing(p, q, wall, map.wall(wall.point2));
      if (!t) continue;
      sound = sound && soundlink(map, owners, w);
      if (!map.hassector(wall.nextsector) || (wall.cstat & 32) != 0) return {false, sound};
      double z = p.z + *t * (q.z - p.z);
      const sectortype& next = map.sector(wall.nextsector);
      for (const sectortype* s : {&here, &next}) {
        if (z <= s->ceilingz || z >= s->floorz) return {false, sound};
      }
      if (std::find(reached.begin(), reached.end(), wall.nextsector) == reached.end())
        reached.push_back(wall.nextsector);
    }
  }
  return {std::find(reached.begin(), reached.end(), *to) != reached.end(), sound};
}

// How far a trace from p towards q goes before a wall stops it, as a fraction of the way, 1
// where none does: from the sector holding p, across the nearest wall it crosses in each
// sector, where `stops(wall, here, next)` may stop it, as a wall without a nextsector does.
struct Traced {
  double reach;
  bool sound;        // every wall it crossed is linked both ways
  int wall = -1;     // the wall that stopped it
  double clear = 0;  // how far from that wall it stopped: the player's radius for a move
};
template <typename Stops>
Traced trace(const Map& map, const std::vector<int16_t>& owners, const Eye& p, const Eye& q,
             std::optional<int16_t> from, Stops stops) {
  if (!from) return {0, true, -1};
  int16_t s = *from;
  double at = 0;
  bool sound = true;
  for (int steps = 0; steps < map.numsectors() + 1; ++steps) {
    // The walls crossed nearest beyond `at`: several where walls run along one line, as a
    // zero-width pair's do, and the engine stops at any of them that stops it.
    std::optional<double> nearest;
    std::vector<int> hits;
    for (int w : SectorWalls(map.sector(s))) {
      const walltype& wall = map.walls[static_cast<size_t>(w)];
      if (!map.haswall(wall.point2)) continue;
      auto t = crossing(p, q, wall, map.wall(wall.point2));
      if (!t || *t <= at + 1e-12) continue;
      if (nearest && *t > *nearest + 1e-12) continue;
      if (!nearest || *t < *nearest - 1e-12) hits.clear();
      nearest = nearest ? std::min(*nearest, *t) : *t;
      hits.push_back(w);
    }
    if (!nearest) return {1, sound, -1};
    for (int hit : hits) {
      const walltype& wall = map.walls[static_cast<size_t>(hit)];
      sound = sound && soundlink(map, owners, hit);
      if (!map.hassector(wall.nextsector) ||
          stops(wall, map.sector(s), map.sector(wall.nextsector)))
        return {*nearest, sound, hit};
    }
    s = map.walls[static_cast<size_t>(hits.front())].nextsector;
    at = *nearest;
  }
  return {at, false, -1};
}

// Whether a wall stops a shot at height z: bit 6, or the next sector shut above or below it.
bool stopsshot(const walltype& wall, const sectortype& next, double z) {
  return (wall.cstat & 64) != 0 || z >= next.floorz || z <= next.ceilingz;
}

// Whether a wall stops a standing player's move with the view at z: bit 0, or the opening
// test of the engine's movement clip with the player's ceiling distance and step height.
bool stopsplayer(const walltype& wall, const sectortype& here, const sectortype& next, double z) {
  constexpr double kCeildist = 1024, kFlordist = 5120;
  double f1 = here.floorz, c1 = here.ceilingz, f2 = next.floorz, c2 = next.ceilingz;
  return (wall.cstat & 1) != 0 || f2 <= c2 || (f1 - c1 > f2 - c2 && f2 - c2 < kCeildist + 512) ||
         ((next.floorstat & kParallax) == 0 && f1 - f2 > 256 && z >= f2 - (kFlordist - 1)) ||
         ((next.ceilingstat & kParallax) == 0 && c2 - c1 > 256 && z <= c2 + (kCeildist - 1));
}

// The walls of a map with a point2, filed in square cells of kCell map units by their boxes,
// for the moves that look for the walls near their way.
class WallCells {
 public:
  static constexpr int64_t kCell = 2048;
  explicit WallCells(const Map& map) {
    for (int16_t w = 0; w < map.numwalls(); ++w) {
      if (!map.haswall(map.wall(w).point2)) continue;
      const walltype &a = map.wall(w), &b = map.wall(map.wall(w).point2);
      forcells(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y),
               [&](std::pair<int64_t, int64_t> cell) { cells_[cell].push_back(w); });
    }
    seen_.assign(map.walls.size(), 0);
  }
  // The walls whose boxes share a cell with the box of x0, y0 .. x1, y1, each once.
  std::vector<int16_t> near(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    ++stamp_;
    std::vector<int16_t> found;
    forcells(x0, y0, x1, y1, [&](std::pair<int64_t, int64_t> cell) {
      auto at = cells_.find(cell);
      if (at == cells_.end()) return;
      for (int16_t w : at->second) {
        if (seen_[static_cast<size_t>(w)] == stamp_) continue;
        seen_[static_cast<size_t>(w)] = stamp_;
        found.push_back(w);
      }
    });
    return found;
  }

 private:
  template <typename Visit>
  static void forcells(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Visit&& visit) {
    auto cell = [](int64_t v) { return v >= 0 ? v / kCell : -((-v + kCell - 1) / kCell); };
    for (int64_t cx = cell(x0); cx <= cell(x1); ++cx) {
      for (int64_t cy = cell(y0); cy <= cell(y1); ++cy) visit(std::pair(cx, cy));
    }
  }
  std::map<std::pair<int64_t, int64_t>, std::vector<int16_t>> cells_;
  std::vector<uint32_t> seen_;
  uint32_t stamp_ = 0;
};

// The player's clip radius.
constexpr double kRadius = 164;

// The first fraction of the way from p to q at which a circle of radius r about the moving
// point touches wall a..b: along the wall's line where the touch lies on the wall, else at one
// of its ends. None where it does not touch; 0 where it touches at p already, moving towards
// the wall.
std::optional<double> touch(const Eye& p, const Eye& q, const walltype& a, const walltype& b,
                            double r) {
  double wx = double(b.x) - a.x, wy = double(b.y) - a.y, length = std::hypot(wx, wy);
  double vx = double(q.x - p.x), vy = double(q.y - p.y);
  if (length == 0) return std::nullopt;
  // The distance off the wall's line at p, and how fast it shrinks.
  double side = (wx * (double(p.y) - a.y) - wy * (double(p.x) - a.x)) / length;
  double closing = -(wx * vy - wy * vx) / length * (side < 0 ? -1 : 1);
  std::optional<double> first;
  auto take = [&](double t) {
    if (t >= 0 && t <= 1 && (!first || t < *first)) first = t;
  };
  if (closing > 0) {
    double along = std::max(0.0, (std::abs(side) - r) / closing);
    double ux = double(p.x) + along * vx - a.x, uy = double(p.y) + along * vy - a.y;
    double u = (ux * wx + uy * wy) / length;
    if (u >= 0 && u <= length) take(along);
  }
  for (const walltype* end : {&a, &b}) {
    double cx = double(p.x) - end->x, cy = double(p.y) - end->y;
    double qa = vx * vx + vy * vy, qb = 2 * (cx * vx + cy * vy), qc = cx * cx + cy * cy - r * r;
    if (qc <= 0) {
      if (qb < 0) take(0);
      continue;
    }
    double disc = qb * qb - 4 * qa * qc;
    if (disc >= 0 && qa > 0) take((-qb - std::sqrt(disc)) / (2 * qa));
  }
  return first;
}

// Whether a player can stand at p: no wall that stops him lies within his clip radius and
// `margin` more, from either side (the engine's clip keeps him that far off).
template <typename Stops>
bool roomtostand(const Map& map, const std::vector<int16_t>& owners, WallCells& cells, const Eye& p,
                 double margin, Stops stops) {
  auto r = static_cast<int64_t>(std::ceil(kRadius + margin));
  for (int16_t w : cells.near(p.x - r, p.y - r, p.x + r, p.y + r)) {
    const walltype& wall = map.wall(w);
    int16_t own = owners[static_cast<size_t>(w)];
    if (own == -1 ||
        distance(double(p.x), double(p.y), wall, map.wall(wall.point2)) > kRadius + margin)
      continue;
    if (!map.hassector(wall.nextsector) ||
        stops(wall, map.sector(own), map.sector(wall.nextsector)))
      return false;
  }
  return true;
}

// How far a standing player's move from p towards q goes, as a fraction of the way, with his
// clip radius: no farther than his centre's own trace, and stopped where he first comes
// within the radius of a wall that stops him: a wall without a nextsector or with the
// blocking bit from either side, the opening test of another portal from the side its sector
// lies on (from the other, the portal facing him there is the one that may stop him).
template <typename Stops>
Traced clippedmove(const Map& map, const std::vector<int16_t>& owners, WallCells& cells,
                   const Eye& p, const Eye& q, Traced traced, Stops stops) {
  auto r = static_cast<int64_t>(kRadius);
  for (int16_t w : cells.near(std::min(p.x, q.x) - r, std::min(p.y, q.y) - r,
                              std::max(p.x, q.x) + r, std::max(p.y, q.y) + r)) {
    const walltype& wall = map.wall(w);
    int16_t own = owners[static_cast<size_t>(w)];
    if (own == -1) continue;
    auto t = touch(p, q, wall, map.wall(wall.point2), kRadius);
    if (!t || *t >= traced.reach) continue;
    // What a wall with a broken link does to a move that comes near it tells nothing.
    traced.sound = traced.sound && soundlink(map, owners, w);
    bool stopped = !map.hassector(wall.nextsector) || (wall.cstat & kBlockingWall) != 0;
    if (!stopped) {
      const walltype& end = map.wall(wall.point2);
      double x = double(p.x) + *t * double(q.x - p.x), y = double(p.y) + *t * double(q.y - p.y);
      bool right =
          (double(end.x) - wall.x) * (y - wall.y) > (double(end.y) - wall.y) * (x - wall.x);
      // The side its sector lies on, whichever way its loop runs.
      bool sectorright = check::holds(map, own, check::rightof(map, w));
      stopped = right == sectorright && stops(wall, map.sector(own), map.sector(wall.nextsector));
    }
    if (stopped) traced = {*t, traced.sound, w, kRadius};
  }
  return traced;
}

// How far the point that a trace from p towards q reaches at `reach` lies from where one
// stopped by wall w at `clear` from it would: from the wall's line for a point, from the wall
// itself for a player's radius.
double offline(const Map& map, int w, const Eye& p, const Eye& q, double reach, double clear) {
  const walltype &a = map.wall(static_cast<int16_t>(w)),
                 &b = map.wall(map.wall(static_cast<int16_t>(w)).point2);
  double x = double(p.x) + reach * double(q.x - p.x), y = double(p.y) + reach * double(q.y - p.y);
  if (clear > 0) return std::abs(distance(x, y, a, b) - clear);
  double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  return std::abs((x - a.x) * dy - (y - a.y) * dx) / std::hypot(dx, dy);
}

// The traces from each eye, and how far each goes in map units.
struct TraceKind {
  double length;
  const char* what;
};
constexpr TraceKind kTraceKinds[] = {{8192, "shot"}, {1024, "move"}};

}  // namespace

TraceChanges traceschanged(const Map& before, const Map& after, int n) {
  TraceChanges changes;
  if (before.walls.empty()) return changes;
  auto ownersbefore = check::wallowners(before), ownersafter = check::wallowners(after);
  WallCells cellsbefore(before), cellsafter(after);
  constexpr int kDirections = 8;
  forgrid(before, n, [&](int, int, int32_t x, int32_t y) {
    if (nearawall(before, x, y) || nearawall(after, x, y)) return;
    auto eye = eyeat(before, x, y);
    if (!eye) return;
    auto frombefore = sectorof(before, x, y), fromafter = sectorof(after, x, y);
    // Moves start where a player can stand before, clear of the walls that a mend may move.
    bool stands =
        roomtostand(before, ownersbefore, cellsbefore, *eye, kOffline,
                    [&](const walltype& wall, const sectortype& here, const sectortype& next) {
                      return stopsplayer(wall, here, next, eye->z);
                    });
    for (int d = 0; d < kDirections; ++d) {
      // Directions off the map's axes and diagonals, so that no trace runs through corners.
      double angle = (d + 0.37) * 6.283185307179586 / kDirections;
      for (const TraceKind& kind : kTraceKinds) {
        Eye to{eye->x + std::llround(kind.length * std::cos(angle)),
               eye->y + std::llround(kind.length * std::sin(angle)), eye->z};
        bool shot = *kind.what == 's';
        if (!shot && !stands) continue;
        auto stops = [&](const walltype& wall, const sectortype& here, const sectortype& next) {
          return shot ? stopsshot(wall, next, eye->z) : stopsplayer(wall, here, next, eye->z);
        };
        Traced was = trace(before, ownersbefore, *eye, to, frombefore, stops);
        if (!shot) was = clippedmove(before, ownersbefore, cellsbefore, *eye, to, was, stops);
        if (!was.sound) continue;
        ++changes.traced;
        changes.touched += was.clear > 0;
        Traced now = trace(after, ownersafter, *eye, to, fromafter, stops);
        if (!shot) now = clippedmove(after, ownersafter, cellsafter, *eye, to, now, stops);
        if (std::abs(was.reach - now.reach) * kind.length < 0.01) continue;
        if (was.wall != -1 && now.wall != -1 &&
            offline(before, was.wall, *eye, to, now.reach, was.clear) <= kOffline) {
          ++changes.offline;
          continue;
        }
        changes.other.push_back(format("(%ld,%ld) %s at %d: %.0f units, now %.0f", long(eye->x),
                                       long(eye->y), kind.what, d, was.reach * kind.length,
                                       now.reach * kind.length));
      }
    }
  });
  return changes;
}

SightChanges sightchanged(const Map& before, const Map& after, int n) {
  SightChanges changes;
  if (before.walls.empty()) return changes;
  auto cells = static_cast<size_t>(n * n);
  std::vector<std::optional<Eye>> eyes(cells);
  std::vector<std::optional<int16_t>> sectorsbefore(cells), sectorsafter(cells);
  forgrid(before, n, [&](int i, int j, int32_t x, int32_t y) {
    if (nearawall(before, x, y) || nearawall(after, x, y)) return;
    auto k = static_cast<size_t>(i * n + j);
    eyes[k] = eyeat(before, x, y);
    sectorsbefore[k] = sectorof(before, x, y);
    sectorsafter[k] = sectorof(after, x, y);
  });
  auto ownersbefore = check::wallowners(before), ownersafter = check::wallowners(after);
  constexpr int kReach = 2;  // grid steps to the neighbours each eye looks at
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      auto k = static_cast<size_t>(i * n + j);
      if (!eyes[k]) continue;
      for (int di = 0; di <= kReach; ++di) {
        for (int dj = -kReach; dj <= kReach; ++dj) {
          if ((di == 0 && dj <= 0) || i + di >= n || j + dj < 0 || j + dj >= n) continue;
          auto l = static_cast<size_t>((i + di) * n + j + dj);
          if (!eyes[l]) continue;
          const Eye &p = *eyes[k], &q = *eyes[l];
          Seen was = sight(before, ownersbefore, p, q, sectorsbefore[k], sectorsbefore[l]);
          if (!was.sound) continue;
          ++changes.pairs;
          if (sight(after, ownersafter, p, q, sectorsafter[k], sectorsafter[l]).sees == was.sees)
            continue;
          changes.changed.push_back("(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")-(" +
                                    std::to_string(q.x) + "," + std::to_string(q.y) + ") " +
                                    (was.sees ? "seen before" : "not seen before"));
        }
      }
    }
  }
  return changes;
}

std::vector<std::string> placeschanged(const Map& before, const Map& after, int n) {
  std::vector<std::string> changed;
  if (before.walls.empty()) return changed;
  forgrid(before, n, [&](int, int, int32_t x, int32_t y) {
    if (nearawall(before, x, y) || nearawall(after, x, y)) return;
    if (surfacesat(before, x, y) != surfacesat(after, x, y))
      changed.push_back("(" + std::to_string(x) + "," + std::to_string(y) + ")");
  });
  return changed;
}

}  // namespace torvanel::testing
