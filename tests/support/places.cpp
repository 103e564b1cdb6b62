// The surfaces at grid points, by the checker's own inside test.
#include "support/places.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "check/geometry.h"
#include "game/rules.h"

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

}  // namespace

std::vector<std::string> placeschanged(const Map& before, const Map& after, int n) {
  if (before.walls.empty()) return {};
  auto [lowx, highx] = std::minmax_element(before.walls.begin(), before.walls.end(),
                                           [](const auto& a, const auto& b) { return a.x < b.x; });
  auto [lowy, highy] = std::minmax_element(before.walls.begin(), before.walls.end(),
                                           [](const auto& a, const auto& b) { return a.y < b.y; });
  std::vector<std::string> changed;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      auto at = [n](int32_t low, int32_t high, int k) {
        return static_cast<int32_t>(low + (double(high) - low) * (k + 0.5) / n);
      };
      int32_t x = at(lowx->x, highx->x, i), y = at(lowy->y, highy->y, j);
      if (nearawall(before, x, y) || nearawall(after, x, y)) continue;
      if (surfacesat(before, x, y) != surfacesat(after, x, y))
        changed.push_back("(" + std::to_string(x) + "," + std::to_string(y) + ")");
    }
  }
  return changed;
}

}  // namespace torvanel::testing
