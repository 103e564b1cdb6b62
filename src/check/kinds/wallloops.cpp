// Wall loops: a point2 outside the table, outside its sector or its own loop, a loop that does
// not close or does not come back to its first wall. No mend reaches them: --fix refuses such
// a map.
#include <algorithm>
#include <vector>

#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/kinds/kinds.h"
#include "check/walls.h"
#include "map/references.h"

namespace torvanel::check {
namespace {

void add(Group& group, std::string message, int w) {
  group.findings.push_back({std::move(message), {{Table::walls, w}}});
}

// A loop is walked as the walls first..last that its last wall closes: a wall whose point2
// jumps into another loop of the sector leaves its own loop open, whatever the walls after it
// do, and moving that other loop would leave the point2 outside the sector. True when some
// wall does.
bool strayloopwalls(const Map& map, Group& group, int16_t s, int first, int last) {
  const sectortype& sec = map.sector(s);
  int end = sec.wallptr + sec.wallnum;
  bool strays = false;
  for (int w = first; w < last; ++w) {
    int16_t p2 = map.wall(w).point2;
    bool insector = p2 >= sec.wallptr && p2 < end;
    if (insector && (p2 < first || p2 > last)) {
      add(group,
          format("wall %d of sector %d: point2 %d leaves its loop, walls %d to %d", w, s, p2, first,
                 last),
          w);
      strays = true;
    }
  }
  return strays;
}

// The walls first..last, whose point2s stay among them, are one loop only when the walk from
// the first by point2 meets each of them once on its way back to it: a point2 that runs back
// into the walk (wall 2 on to wall 2, say) never comes back, and walls that the walk skips
// run round a circle of their own.
void unreturningloop(const Map& map, Group& group, int16_t s, int first, int last) {
  std::vector<bool> met(static_cast<size_t>(last - first + 1), false);
  int w = first;
  for (int walked = 1;; ++walked) {
    met[static_cast<size_t>(w - first)] = true;
    int16_t p2 = map.wall(w).point2;
    if (p2 == first) {
      if (walked == last - first + 1) return;
      auto skipped = std::find(met.begin(), met.end(), false) - met.begin();
      add(group,
          format("sector %d: the loop of walls %d to %d comes back to wall %d without wall %d", s,
                 first, last, first, first + static_cast<int>(skipped)),
          first + static_cast<int>(skipped));
      return;
    }
    if (p2 < first || p2 > last) return;  // found as a point2 that leaves the sector
    if (met[static_cast<size_t>(p2 - first)]) {
      add(group,
          format("sector %d: the loop from wall %d never comes back to it: wall %d runs on to "
                 "wall %d, met before",
                 s, first, w, p2),
          w);
      return;
    }
    w = p2;
  }
}

// The walls first..last whose point2 leaves the sector's walls are told; true when a wall's
// point2 leaves them or the table.
bool leavingwalls(const Map& map, Group& group, int16_t s, int first, int last) {
  const sectortype& sec = map.sector(s);
  int end = sec.wallptr + sec.wallnum;
  bool leaves = false;
  for (int w = first; w <= last; ++w) {
    int16_t p2 = map.wall(w).point2;
    if (!map.haswall(p2)) {
      leaves = true;
    } else if (p2 < sec.wallptr || p2 >= end) {
      add(group,
          format("wall %d of sector %d: point2 %d leaves the sector's walls %d to %d", w, s, p2,
                 sec.wallptr, end - 1),
          w);
      leaves = true;
    }
  }
  return leaves;
}

void sectorloops(const Map& map, Group& group, int16_t s) {
  const sectortype& sec = map.sector(s);
  int end = sec.wallptr + sec.wallnum;
  bool leaves = false;
  int closed = forloops(map, sec, [&](int first, int last) {
    leaves = leavingwalls(map, group, s, first, last) || leaves;
    bool jumps = false;  // a wall of the loop runs elsewhere than to the next one
    for (int w = first; w < last; ++w) jumps = jumps || map.wall(w).point2 != w + 1;
    if (jumps && !strayloopwalls(map, group, s, first, last))
      unreturningloop(map, group, s, first, last);
  });
  if (closed < end && !leavingwalls(map, group, s, closed, end - 1) && !leaves) {
    add(group, format("sector %d: the loop of walls %d to %d does not close", s, closed, end - 1),
        closed);
  }
}

}  // namespace

Group wallloops(MapFacts& facts) {
  const Map& map = facts.map();
  Group group{Kind::wallloops, {}, {}, {}};
  for (int16_t w = 0; w < map.numwalls(); ++w) {
    int16_t p2 = map.wall(w).point2;
    if (!map.haswall(p2)) {
      add(group,
          format("wall %d: point2 %d lies outside the %d walls of the map", w, p2, map.numwalls()),
          w);
    }
  }
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    if (wholeinside(map, map.sector(s))) sectorloops(map, group, s);
  }
  return group;
}

}  // namespace torvanel::check
