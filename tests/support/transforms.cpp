// The map's loops laid out again in another order, and its corners moved.
#include "support/transforms.h"

#include <algorithm>
#include <climits>
#include <tuple>
#include <utility>

namespace torvanel::testing {
namespace {

// A loop as the walls it is drawn from, each wall's record and the corner it starts at.
struct Edge {
  int16_t from;  // the wall of the map it comes from
  int32_t x, y;
};
using Laid = std::vector<Edge>;

// Each sector's loops, in wall order; empty when the sector ranges or loops are not whole.
std::vector<std::vector<Laid>> loopsof(const Map& map) {
  std::vector<std::vector<Laid>> sectors;
  int expected = 0;
  for (const sectortype& s : map.sectors) {
    if (s.wallptr != expected || s.wallnum < 0 || s.wallptr + s.wallnum > map.numwalls()) return {};
    std::vector<Laid>& loops = sectors.emplace_back();
    int first = s.wallptr;
    for (int w = s.wallptr; w < s.wallptr + s.wallnum; ++w) {
      if (w == first) loops.emplace_back();
      const walltype& wall = map.wall(w);
      loops.back().push_back({static_cast<int16_t>(w), wall.x, wall.y});
      if (wall.point2 == first) {
        first = w + 1;
      } else if (wall.point2 != w + 1 || w + 1 == s.wallptr + s.wallnum) {
        return {};
      }
    }
    expected = s.wallptr + s.wallnum;
  }
  if (expected != map.numwalls()) return {};
  return sectors;
}

// The loop the other way round: each wall now runs from its old end to its old start.
Laid reversed(const Laid& loop) {
  Laid r;
  for (size_t k = loop.size(); k-- > 0;) {
    const Edge& end = loop[(k + 1) % loop.size()];
    r.push_back({loop[k].from, end.x, end.y});
  }
  return r;
}

// The map laid out from `sectors` (in the new order, each naming the sector it was by
// `from`): walls renumbered, every index that names a wall or a sector followed.
Map relaid(const Map& map, const std::vector<std::pair<int16_t, std::vector<Laid>>>& sectors) {
  Map out = map;
  out.sectors.clear();
  out.walls.clear();
  std::vector<int16_t> newwall(map.walls.size(), -1), newsector(map.sectors.size(), -1);
  for (const auto& [from, loops] : sectors) {
    newsector[static_cast<size_t>(from)] = out.numsectors();
    sectortype s = map.sector(from);
    s.wallptr = out.numwalls();
    for (const Laid& loop : loops) {
      auto first = out.numwalls();
      for (size_t k = 0; k < loop.size(); ++k) {
        walltype w = map.wall(loop[k].from);
        w.x = loop[k].x;
        w.y = loop[k].y;
        w.point2 = static_cast<int16_t>(k + 1 == loop.size() ? first : out.numwalls() + 1);
        newwall[static_cast<size_t>(loop[k].from)] = out.numwalls();
        out.walls.push_back(w);
      }
    }
    s.wallnum = static_cast<int16_t>(out.numwalls() - s.wallptr);
    out.sectors.push_back(s);
  }
  auto follow = [](const std::vector<int16_t>& to, int16_t i) {
    return i >= 0 && static_cast<size_t>(i) < to.size() ? to[static_cast<size_t>(i)] : i;
  };
  for (walltype& w : out.walls) {
    w.nextwall = follow(newwall, w.nextwall);
    w.nextsector = follow(newsector, w.nextsector);
  }
  for (spritetype& p : out.sprites) p.sectnum = follow(newsector, p.sectnum);
  out.cursectnum = follow(newsector, out.cursectnum);
  return out;
}

template <typename Change>
Map relaid(const Map& map, Change change) {
  auto sectors = loopsof(map);
  std::vector<std::pair<int16_t, std::vector<Laid>>> laid;
  for (size_t s = 0; s < sectors.size(); ++s)
    laid.emplace_back(static_cast<int16_t>(s), sectors[s]);
  change(laid);
  return relaid(map, laid);
}

// Every corner and sprite moved by `move`, sprites turned by `turn` (in the engine's 2048ths
// of a full turn), mirrored first when `mirror`.
template <typename Move>
Map moved(Map map, Move move, int turn, bool mirror) {
  for (walltype& w : map.walls) std::tie(w.x, w.y) = move(w.x, w.y);
  for (spritetype& p : map.sprites) {
    std::tie(p.x, p.y) = move(p.x, p.y);
    int ang = mirror ? 1024 - p.ang : p.ang;
    p.ang = static_cast<int16_t>(((ang + turn) % 2048 + 2048) % 2048);
  }
  std::tie(map.posx, map.posy) = move(map.posx, map.posy);
  int ang = mirror ? 1024 - map.ang : map.ang;
  map.ang = static_cast<int16_t>(((ang + turn) % 2048 + 2048) % 2048);
  return map;
}

bool negatable(const Map& map) {
  auto fits = [](int32_t v) { return v != INT32_MIN; };
  for (const walltype& w : map.walls) {
    if (!fits(w.x) || !fits(w.y)) return false;
  }
  for (const spritetype& p : map.sprites) {
    if (!fits(p.x) || !fits(p.y)) return false;
  }
  return fits(map.posx) && fits(map.posy);
}

}  // namespace

std::string name(Transform t) {
  switch (t) {
    case Transform::mirror:
      return "mirrored";
    case Transform::turn90:
      return "turned 90";
    case Transform::turn180:
      return "turned 180";
    case Transform::turn270:
      return "turned 270";
    case Transform::loopstarts:
      return "loop starts moved";
    case Transform::looporder:
      return "loops reordered";
    case Transform::sectororder:
      return "sectors reordered";
    case Transform::spriteorder:
      return "sprites reordered";
  }
  return "";
}

bool applies(const Map& map, Transform t) {
  switch (t) {
    case Transform::mirror:
      return negatable(map) && !loopsof(map).empty();
    case Transform::turn90:
    case Transform::turn180:
    case Transform::turn270:
      return negatable(map);
    case Transform::loopstarts:
    case Transform::looporder:
    case Transform::sectororder:
      return !loopsof(map).empty();
    case Transform::spriteorder:
      return true;
  }
  return false;
}

Map transformed(const Map& map, Transform t) {
  using Sectors = std::vector<std::pair<int16_t, std::vector<Laid>>>;
  switch (t) {
    case Transform::mirror: {
      Map flipped = moved(
          map, [](int32_t x, int32_t y) { return std::pair(-x, y); }, 0, true);
      return relaid(flipped, [](Sectors& sectors) {
        for (auto& [from, loops] : sectors) {
          for (Laid& loop : loops) loop = reversed(loop);
        }
      });
    }
    case Transform::turn90:
      return moved(
          map, [](int32_t x, int32_t y) { return std::pair(-y, x); }, 512, false);
    case Transform::turn180:
      return moved(
          map, [](int32_t x, int32_t y) { return std::pair(-x, -y); }, 1024, false);
    case Transform::turn270:
      return moved(
          map, [](int32_t x, int32_t y) { return std::pair(y, -x); }, 1536, false);
    case Transform::loopstarts:
      return relaid(map, [](Sectors& sectors) {
        for (auto& [from, loops] : sectors) {
          for (Laid& loop : loops) std::rotate(loop.begin(), loop.begin() + 1, loop.end());
        }
      });
    case Transform::looporder:
      return relaid(map, [](Sectors& sectors) {
        for (auto& [from, loops] : sectors) std::reverse(loops.begin(), loops.end());
      });
    case Transform::sectororder:
      return relaid(map, [](Sectors& sectors) { std::reverse(sectors.begin(), sectors.end()); });
    case Transform::spriteorder: {
      Map out = map;
      std::reverse(out.sprites.begin(), out.sprites.end());
      return out;
    }
  }
  return map;
}

}  // namespace torvanel::testing
