// Loops wound the wrong way for their place: a loop inside an even number of its sector's
// other loops is an outline and runs clockwise, inside an odd number a hole and runs
// counter-clockwise. The engine draws a wall from the side its loop's winding puts the sector
// on; --fix reverses such a loop, so that the sector is drawn from inside its own area, but not
// one that would become a hole starting on or outside its outline. A loop that crosses itself
// is noted and left. The holes that belong to another sector are the wrong-loop kind's, which moves
// them.

#include <algorithm>
#include <optional>

#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/kinds/kinds.h"

namespace torvanel::check {
namespace {

struct Misround {
  int16_t sector;
  size_t loop;  // its place among the sector's loops
  WallLoop walls;
  int depth;
  int parent;  // the loop it lies in, -1 for none
};

// What the check finds: the loops wound against their depth, and the loops it cannot tell
// the winding of.
struct Windings {
  std::vector<Misround> wrong;
  std::vector<std::string> notes;
};

// The loops wound against their depth, worked out once for the facts: the check and the mend
// ask. Which way a loop runs is the sign of its area, which is what the engine's own test (the
// corner at the loop's leftmost point) gives for every loop that neither crosses nor touches
// itself, whichever way the map is turned. A loop that crosses or touches itself runs both
// ways at once, and the corner alone changes with the way the map is turned: such a loop is
// noted and left as drawn.
const Windings& windings(MapFacts& facts) {
  return facts.worked(Kind::loopwinding, [&facts] {
    const Map& map = facts.map();
    const std::vector<uint8_t>& misplaced = misplacedloops(facts);
    Windings found;
    for (int16_t s = 0; s < map.numsectors(); ++s) {
      if (!facts.index().readable(s)) continue;
      auto loops = facts.loops(s);
      if (loops.size() == 1 && loops[0].area2 >= 0) continue;
      Nesting nest = facts.nesting(s);
      for (size_t i = 0; i < loops.size(); ++i) {
        bool outline = nest.depth[i] % 2 == 0;
        if (loops[i].area2 == 0 || (loops[i].area2 > 0) == outline) continue;
        if (ismisplaced(misplaced, loops[i].first)) continue;
        if (crossesitself(map, loops[i])) {
          found.notes.push_back(
              format("sector %d: the loop of walls %d to %d crosses or touches "
                     "itself, so which way it runs is not told; left as drawn",
                     s, loops[i].first, loops[i].last));
          continue;
        }
        found.wrong.push_back({s, i, loops[i], nest.depth[i], nest.parent[i]});
      }
    }
    return found;
  });
}

std::string why(const Misround& m) {
  bool outline = m.depth % 2 == 0;
  return format("is %s (inside %d other loop%s of its sector) but runs %s",
                outline ? "an outline" : "a hole", m.depth, m.depth == 1 ? "" : "s",
                outline ? "counter-clockwise, as a hole" : "clockwise, as an outline");
}

// The loop of another sector that the loop's walls are linked to, each both ways to its
// reverse edge, a wall of that one loop, wall for wall; none where they are not all so.
std::optional<std::pair<int16_t, WallLoop>> linkedloop(MapFacts& facts, const Misround& m) {
  const Map& map = facts.map();
  const auto& owners = facts.owners();
  int16_t other = -1;
  for (int16_t k = m.walls.first; k <= m.walls.last; ++k) {
    int16_t next = map.wall(k).nextwall;
    if (!map.haswall(next) || map.wall(next).nextwall != k || !facts.edges().isreverse(k, next))
      return std::nullopt;
    int16_t owner = owners[static_cast<size_t>(next)];
    if (owner == m.sector || owner == -1 || (other != -1 && owner != other)) return std::nullopt;
    other = owner;
  }
  if (other == -1 || !facts.index().readable(other)) return std::nullopt;
  int16_t first = map.wall(m.walls.first).nextwall;
  for (const WallLoop& loop : facts.loops(other)) {
    if (first < loop.first || first > loop.last) continue;
    if (loop.last - loop.first != m.walls.last - m.walls.first) return std::nullopt;
    for (int16_t k = m.walls.first; k <= m.walls.last; ++k) {
      int16_t next = map.wall(k).nextwall;
      if (next < loop.first || next > loop.last) return std::nullopt;
    }
    return std::pair{other, loop};
  }
  return std::nullopt;
}

// Why reversing the loop would not make it what its place asks, or empty when it would: a hole
// must start strictly inside the loop around it, where the editor looks for it; and a loop
// whose every wall is linked to a wall of one loop of another sector that stays as it runs
// would run, reversed alone, the same way as the walls it is linked to, which no longer face
// it: the link mend would then close the line the player walked through. (Where the other
// loop is wound the wrong way too, both are reversed.)
std::string unmendable(MapFacts& facts, const Misround& m, const std::vector<Misround>& turned) {
  if (auto linked = linkedloop(facts, m)) {
    bool turnstoo = std::any_of(turned.begin(), turned.end(), [&](const Misround& t) {
      return t.sector == linked->first && t.walls.first == linked->second.first;
    });
    if (!turnstoo)
      return "each of its walls is linked to a wall of one loop of another sector, which runs "
             "as it should: reversed alone, it would run the same way as those walls";
  }
  if (m.depth % 2 == 0 || m.parent < 0) return {};
  const Map& map = facts.map();
  const WallLoop& outline = facts.loops(m.sector)[static_cast<size_t>(m.parent)];
  for (int16_t k = m.walls.first; k <= m.walls.last; ++k) {
    if (!strictlyinside(map, outline, startof(map, k)))
      return format("as a hole it would start on or outside the loop of walls %d to %d around it",
                    outline.first, outline.last);
  }
  return {};
}

// The loop the other way round: each wall keeps its fields and runs from its end to its start.
DrawnLoop reversed(const DrawnLoop& loop) {
  DrawnLoop r;
  r.reserve(loop.size());
  for (size_t k = loop.size(); k-- > 0;) {
    DrawnWall d = loop[k];
    const walltype& end = loop[(k + 1) % loop.size()].wall;
    d.wall.x = end.x;
    d.wall.y = end.y;
    r.push_back(d);
  }
  return r;
}

}  // namespace

Group loopwinding(MapFacts& facts) {
  const Windings& all = windings(facts);
  Group group{Kind::loopwinding, {}, {}, all.notes};
  const std::vector<Misround>& found = all.wrong;
  group.findings.reserve(found.size());
  for (const Misround& m : found) {
    group.findings.push_back({format("sector %d: the loop of walls %d to %d %s", m.sector,
                                     m.walls.first, m.walls.last, why(m).c_str()),
                              wallrecords(m.walls.first, m.walls.last)});
  }
  return group;
}

bool mendloopwinding(Fixing& fixing) {
  auto found = windings(fixing.facts()).wrong;
  if (found.empty()) return false;
  auto drawing = fixing.drawing();
  if (!drawing) return false;
  // A loop asked again gets a new verdict: what a pass before said of it is taken back.
  fixing.unleave(Kind::loopwinding, [&](const std::vector<Record>& records) {
    return std::any_of(found.begin(), found.end(), [&](const Misround& m) {
      return records.size() == 2 && records[0] == fixing.wall(m.walls.first) &&
             records[1] == fixing.wall(m.walls.last);
    });
  });
  bool reversedany = false;
  for (const Misround& m : found) {
    int16_t s = m.sector;
    std::string left = unmendable(fixing.facts(), m, found);
    if (!left.empty()) {
      fixing.leave(Kind::loopwinding, {fixing.wall(m.walls.first), fixing.wall(m.walls.last)}, left,
                   [s, left](const auto& names) {
                     return format("not mended: the loop of %s to %s of sector %d: %s",
                                   names[0].c_str(), names[1].c_str(), s, left.c_str());
                   });
      continue;
    }
    DrawnLoop& loop = (*drawing)[static_cast<size_t>(m.sector)].loops[m.loop];
    std::string because = why(m);
    reversedany = true;
    fixing.mend(Kind::loopwinding, {fixing.wall(m.walls.first), fixing.wall(m.walls.last)},
                [s, because](const auto& names) {
                  return format("the loop of %s to %s of sector %d reversed: it %s",
                                names[0].c_str(), names[1].c_str(), s, because.c_str());
                });
    loop = reversed(loop);
  }
  if (!reversedany) return false;
  fixing.redraw(*drawing, Kind::loopwinding);
  return true;
}

}  // namespace torvanel::check
