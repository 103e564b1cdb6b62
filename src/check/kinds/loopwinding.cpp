// Loops wound the wrong way for their place: a loop inside an even number of its sector's
// other loops is an outline and runs clockwise, inside an odd number a hole and runs
// counter-clockwise, which way as the engine tells it (by the corner at its leftmost point).
// The engine draws a wall from the side its loop's winding puts the sector on; --fix reverses
// such a loop, so that the sector is drawn from inside its own area, but not one that crosses
// itself, nor one that would become a hole starting on or outside its outline. The holes that
// belong to another sector are the wrong-loop kind's, which moves them.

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

// The loops wound against their depth, worked out once for the facts: the check and the mend
// ask.
const std::vector<Misround>& misround(MapFacts& facts) {
  return facts.worked(Kind::loopwinding, [&facts] {
    const Map& map = facts.map();
    const std::vector<uint8_t>& misplaced = misplacedloops(facts);
    std::vector<Misround> found;
    for (int16_t s = 0; s < map.numsectors(); ++s) {
      if (!facts.index().readable(s)) continue;
      auto loops = facts.loops(s);
      if (loops.size() == 1 && (loops[0].area2 == 0 || engineclockwise(map, loops[0]))) continue;
      Nesting nest = facts.nesting(s);
      for (size_t i = 0; i < loops.size(); ++i) {
        bool outline = nest.depth[i] % 2 == 0;
        if (loops[i].area2 == 0 || engineclockwise(map, loops[i]) == outline) continue;
        if (ismisplaced(misplaced, loops[i].first)) continue;
        found.push_back({s, i, loops[i], nest.depth[i], nest.parent[i]});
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

// Why reversing the loop would not make it what its place asks, or empty when it would: a loop
// that crosses or touches itself runs both ways at once; one whose area runs otherwise than
// its leftmost corner (where the engine's products wrap) would then be drawn from its far
// side; and a hole must start strictly inside the loop around it, where the editor looks.
std::string unmendable(MapFacts& facts, const Misround& m) {
  const Map& map = facts.map();
  if (crossesitself(map, m.walls)) return "it crosses or touches itself";
  if ((m.walls.area2 > 0) != engineclockwise(map, m.walls))
    return "its area and its leftmost corner run different ways";
  if (m.depth % 2 == 0 || m.parent < 0) return {};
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
  Group group{Kind::loopwinding, {}, {}, {}};
  const std::vector<Misround>& found = misround(facts);
  group.findings.reserve(found.size());
  for (const Misround& m : found) {
    group.findings.push_back({format("sector %d: the loop of walls %d to %d %s", m.sector,
                                     m.walls.first, m.walls.last, why(m).c_str()),
                              wallrecords(m.walls.first, m.walls.last)});
  }
  return group;
}

bool mendloopwinding(Fixing& fixing) {
  auto found = misround(fixing.facts());
  if (found.empty()) return false;
  auto drawing = fixing.drawing();
  if (!drawing) return false;
  bool reversedany = false;
  for (const Misround& m : found) {
    int16_t s = m.sector;
    std::string left = unmendable(fixing.facts(), m);
    if (!left.empty()) {
      fixing.mend(Kind::loopwinding, {fixing.wall(m.walls.first), fixing.wall(m.walls.last)},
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
