// Loops that touch themselves or their outline: a loop that passes one corner twice, and a
// hole of a sector of one outline that shares a corner with the outline. The engine draws and
// walks such a sector as its inside test says, but the BUILD editor cannot tell which way a
// loop touching itself runs, and its loop check takes the shared corner for a wall outside the
// outer loop. WAD2MAP draws some; no mend makes one, as the guard of --fix refuses a mended
// map with a touch that the map as read did not have. No mend: where the touch goes is the
// mapper's call.
#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/kinds/kinds.h"
#include "check/walls.h"

namespace torvanel::check {
namespace {

// The walls of a loop by the corner each starts at, but walls of length 0, whose corner the
// next wall starts at again: the kind of those walls tells them.
std::vector<std::pair<uint64_t, int16_t>> cornersof(const Map& map, const WallLoop& loop) {
  std::vector<std::pair<uint64_t, int16_t>> corners;
  corners.reserve(static_cast<size_t>(loop.last - loop.first + 1));
  for (int16_t k = loop.first; k <= loop.last; ++k) {
    uint64_t corner = EdgeIndex::corner(map.wall(k));
    if (corner != EdgeIndex::corner(map.wall(map.wall(k).point2))) corners.emplace_back(corner, k);
  }
  std::sort(corners.begin(), corners.end());
  return corners;
}

// The wall before k in its loop.
int16_t before(const WallLoop& loop, int16_t k) {
  return k == loop.first ? loop.last : static_cast<int16_t>(k - 1);
}

// A corner's finding names the walls that start and end there, which the mends keep whichever
// way they turn the loop.
void cornerstwice(const Map& map, int16_t s, const WallLoop& loop, Group& group) {
  auto corners = cornersof(map, loop);
  for (size_t i = 1; i < corners.size(); ++i) {
    if (corners[i].first != corners[i - 1].first) continue;
    int16_t a = corners[i - 1].second, b = corners[i].second;
    group.findings.push_back(
        {format("sector %d: the loop of walls %d to %d passes the corner (%d, %d) twice, at "
                "walls %d and %d",
                s, loop.first, loop.last, map.wall(a).x, map.wall(a).y, a, b),
         {{Table::walls, a},
          {Table::walls, b},
          {Table::walls, before(loop, a)},
          {Table::walls, before(loop, b)}}});
  }
}

void holestouching(const Map& map, int16_t s, std::span<const WallLoop> loops, Group& group) {
  auto outlines =
      std::count_if(loops.begin(), loops.end(), [](const WallLoop& l) { return l.area2 > 0; });
  if (outlines != 1) return;  // the sectors in pieces tell those
  const WallLoop& outline =
      *std::find_if(loops.begin(), loops.end(), [](const WallLoop& l) { return l.area2 > 0; });
  std::unordered_set<uint64_t> corners;
  for (int16_t k = outline.first; k <= outline.last; ++k)
    corners.insert(EdgeIndex::corner(map.wall(k)));
  for (const WallLoop& hole : loops) {
    if (hole.area2 >= 0) continue;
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
  const Map& map = facts.map();
  Group group{Kind::looptouches, {}, {}, {}};
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    if (!facts.index().readable(s)) continue;
    auto loops = facts.loops(s);
    for (const WallLoop& loop : loops) cornerstwice(map, s, loop, group);
    holestouching(map, s, loops, group);
  }
  return group;
}

}  // namespace torvanel::check
