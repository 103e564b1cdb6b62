// Wall loops given to the wrong sector: a hole of sector ss that lies in no outline of ss but
// in the outline of another sector os, which case 1 moves to os; --fix moves them so.
#include <algorithm>
#include <memory>
#include <unordered_map>

#include "base/integers.h"
#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/kinds/kinds.h"
#include "repair/repair.h"

namespace torvanel::check {
namespace {

struct WrongLoop {
  int16_t ss;
  int16_t os;
  WallLoop loop;
};

// A move of a wall loop given to the wrong sector, as case 1 makes it: the walls as the moves
// before it left them, and case 1's refusal when it cannot be made.
struct LoopMove {
  int16_t os, ss, fw, lw;
  std::string refusal;  // empty when the loop was moved
};

// Whether each wall of the loop runs to the next one, the last to the first: then its box,
// taken at the walls' first corners, bounds every wall, and no point outside it lies inside.
bool chained(const Map& map, const WallLoop& loop) {
  for (int16_t k = loop.first; k < loop.last; ++k) {
    if (map.wall(k).point2 != k + 1) return false;
  }
  return true;  // the last wall's point2 is the first, as loopsof closes the loop there
}

// The outlines among a sector's loops, filed by their boxes, to ask whether one of them holds
// a point. A loop with a wall whose point2 leaves it, drawn out of its box, is tested whole.
class Outlines {
 public:
  Outlines() = default;  // of no sector
  Outlines(const Map& map, std::span<const WallLoop> loops) {
    for (const WallLoop& loop : loops) {
      if (loop.area2 <= 0) continue;
      (chained(map, loop) ? outlines_ : unchained_).push_back(loop);
    }
    for (const WallLoop& loop : outlines_) boxes_.push_back(boxof(map, loop));
    grid_ = BoxGrid(boxes_);
  }
  // Whether no wall of these outlines comes into the box: a loop in it then lies wholly
  // inside or wholly outside each of them, and one point beside it tells which.
  bool clearof(const Map& map, const Box& box) const {
    if (!unchained_.empty()) return false;
    bool near = false;
    grid_.near(box, [&](size_t i) {
      near = reaches(map, outlines_[i], box);
      return near;
    });
    return !near;
  }
  bool hold(const Map& map, Point p) const {
    auto holds = [&](const WallLoop& loop) { return insideloop(map, loop, p); };
    if (std::any_of(unchained_.begin(), unchained_.end(), holds)) return true;
    bool held = false;
    grid_.at(p, [&](size_t i) {
      held = boxes_[i].contains(p) && holds(outlines_[i]);
      return held;
    });
    return held;
  }

 private:
  std::vector<WallLoop> outlines_;  // filed by their boxes in grid_
  std::vector<Box> boxes_;
  BoxGrid grid_;
  std::vector<WallLoop> unchained_;
};

// Whether `outlines` hold most of the points beside the hole's walls, on the side where the
// sector's area should be: a hole that crosses an outline is told by all of its walls, not by
// the one it starts with. Where no wall of the outlines comes near, its first wall tells.
bool mostlyheld(const Map& map, const WallLoop& hole, const Outlines& outlines) {
  if (outlines.clearof(map, boxof(map, hole))) return outlines.hold(map, rightof(map, hole.first));
  return mostwalls(hole.first, hole.last, [&](int16_t k) -> std::optional<bool> {
    return outlines.hold(map, rightof(map, k));
  });
}

// The holes of sectors that none of their outlines holds, with the sector whose outline holds
// them, in sector and wall order. A sector with no outline is drawn the other way round (or
// mirrored): its loops are not taken for holes of another, and it is only noted, as are a
// "hole" around other loops of its sector and a hole that lies in no sector's outline.
struct Misplaced {
  std::vector<WrongLoop> loops;
  std::vector<std::string> notes;
  // By wall: 1 at the first wall of each of the loops; empty when there are none.
  std::vector<uint8_t> firsts;
};

// Whether a wall of the loop runs along a wall of sector os, either way: then the loop borders
// os rather than lying inside it. Moved there, a wall running back along one of os would be
// linked into its own sector; one running the same way leaves the loop's inside outside os,
// and the loop, turned round as the outline it would be there, a wall pair of os.
bool bordering(MapFacts& facts, const WallLoop& loop, int16_t os) {
  const EdgeIndex& edges = facts.edges();
  const auto& owners = facts.owners();
  const sectortype& sector = facts.map().sector(os);
  int first = sector.wallptr, end = sector.wallptr + sector.wallnum;
  bool found = false;
  auto ofos = [&](int16_t r) {
    found = found || owners[static_cast<size_t>(r)] == os;
    return found;
  };
  for (int16_t k = loop.first; k <= loop.last && !found; ++k) {
    edges.forreverse(k, first, end, ofos);
    edges.foralong(k, first, end, ofos);
  }
  return found;
}

// A loop of two walls, a line drawn both ways, has no inside to tell by, and whatever way a
// sector's loops run: it belongs to the one other sector that holds the points on both sides
// of it when its own sector holds neither, and no wall of that sector runs along it.
std::optional<int16_t> sectorholdingline(MapFacts& facts, int16_t ss, const WallLoop& line) {
  const Map& map = facts.map();
  if (line.last - line.first != 1 || line.area2 != 0) return std::nullopt;
  Point right = rightof(map, line.first), left = rightof(map, line.last);
  if (holds(map, ss, right) || holds(map, ss, left)) return std::nullopt;
  auto os = facts.index().sectorat(right, ss, [&](int16_t s) { return holds(map, s, left); });
  if (!os || bordering(facts, line, *os)) return std::nullopt;
  return os;
}

// What the holes ask of the map, worked out at the first question and kept: the holes of
// sectors whose wall ranges overlap ask the same of the same walls and sectors over and over.
class Around {
 public:
  explicit Around(const Map& map) : outlines_(map.sectors.size()), holders_(map.walls.size()) {}
  // The outlines of sector s.
  const Outlines& outlines(MapFacts& facts, int16_t s) {
    auto& slot = outlines_[static_cast<size_t>(s)];
    if (!slot) slot = std::make_unique<Outlines>(facts.map(), facts.loops(s));
    return *slot;
  }
  // Whether the outlines of sector s hold most of the hole.
  bool holdmost(MapFacts& facts, const WallLoop& hole, int16_t s) {
    auto key = uint64_t{static_cast<uint16_t>(hole.first)} << 32 |
               uint64_t{static_cast<uint16_t>(hole.last)} << 16 | static_cast<uint16_t>(s);
    auto [at, asked] = held_.try_emplace(key, false);
    if (asked) at->second = mostlyheld(facts.map(), hole, outlines(facts, s));
    return at->second;
  }
  // The sectors that hold the point beside wall w, lowest first.
  const std::vector<int16_t>& holders(MapFacts& facts, int16_t w) {
    auto& slot = holders_[static_cast<size_t>(w)];
    if (!slot) {
      slot.emplace();
      facts.index().sectorat(rightof(facts.map(), w), -1, [&](int16_t s) {
        slot->push_back(s);
        return false;
      });
    }
    return *slot;
  }

 private:
  std::vector<std::unique_ptr<Outlines>> outlines_;
  std::vector<std::optional<std::vector<int16_t>>> holders_;
  std::unordered_map<uint64_t, bool> held_;  // by the hole's first and last walls and s
};

// The loops of one sector; `around` is the caller's, kept from sector to sector.
void sectorholes(MapFacts& facts, int16_t ss, Misplaced& found, Around& around) {
  const Map& map = facts.map();
  auto loops = facts.loops(ss);
  for (const WallLoop& line : loops) {
    if (auto os = sectorholdingline(facts, ss, line)) found.loops.push_back({ss, *os, line});
  }
  auto has = [&loops](auto sign) {
    return std::any_of(loops.begin(), loops.end(),
                       [&](const WallLoop& l) { return sign(l.area2); });
  };
  if (!loops.empty() && !has([](Area a) { return a > 0; })) {
    found.notes.push_back(
        format("sector %d: every loop of it runs counter-clockwise, as a hole does; no hole of "
               "another sector",
               ss));
    return;
  }
  if (!has([](Area a) { return a < 0; })) return;
  const Outlines& outlines = around.outlines(facts, ss);
  std::vector<bool> enclosing;  // another loop of the sector lies in it: asked for seldom
  for (size_t i = 0; i < loops.size(); ++i) {
    const WallLoop& hole = loops[i];
    if (hole.area2 >= 0) continue;  // an outline, or a loop without area
    if (mostlyheld(map, hole, outlines)) continue;
    if (enclosing.empty()) {
      enclosing.resize(loops.size());
      for (int parent : facts.nesting(ss).parent) {
        if (parent >= 0) enclosing[static_cast<size_t>(parent)] = true;
      }
    }
    // Another loop of the sector inside it: an outline drawn the other way round, around the
    // sector's own holes, which moving it would leave behind.
    if (enclosing[i]) {
      found.notes.push_back(
          format("sector %d: the loop of walls %d to %d runs counter-clockwise around other "
                 "loops of it, as an outline drawn the other way round; no hole of another sector",
                 ss, hole.first, hole.last));
      continue;
    }
    // The first sector, of all that hold a point beside one of its walls, whose outlines hold
    // most of the hole.
    std::optional<int16_t> os;
    for (int16_t k = hole.first; k <= hole.last && !os; ++k) {
      for (int16_t s : around.holders(facts, k)) {
        if (s != ss && around.holdmost(facts, hole, s)) {
          os = s;
          break;
        }
      }
    }
    if (!os) {
      found.notes.push_back(format("sector %d: the hole of walls %d to %d lies inside no sector",
                                   ss, hole.first, hole.last));
      continue;
    }
    if (bordering(facts, hole, *os)) continue;
    found.loops.push_back({ss, *os, hole});
  }
}

// Worked out once for the facts: the winding and the pieces ask for the loops too, which
// they leave to this kind, and so does the mend.
const Misplaced& misplacedholes(MapFacts& facts) {
  return facts.worked(Kind::wrongloops, [&facts] {
    Misplaced found;
    Around around(facts.map());
    for (int16_t ss = 0; ss < facts.map().numsectors(); ++ss) {
      if (facts.index().readable(ss)) sectorholes(facts, ss, found, around);
    }
    // A sector's lines were taken before its holes.
    std::stable_sort(
        found.loops.begin(), found.loops.end(),
        [](const WrongLoop& l, const WrongLoop& r) { return l.loop.first < r.loop.first; });
    if (!found.loops.empty()) found.firsts.resize(facts.map().walls.size());
    for (const WrongLoop& wrong : found.loops)
      found.firsts[static_cast<size_t>(wrong.loop.first)] = 1;
    return found;
  });
}

std::vector<LoopMove> movesof(const std::vector<WrongLoop>& found) {
  std::vector<LoopMove> moves;
  moves.reserve(found.size());
  for (const WrongLoop& wrong : found)
    moves.push_back({wrong.os, wrong.ss, wrong.loop.first, wrong.loop.last, {}});
  return moves;
}

// The loops still to move, and those that cannot, numbered as move i leaves the walls.
void renumber(std::vector<LoopMove>& moves, size_t i, const WallMove& done) {
  for (size_t j = 0; j < moves.size(); ++j) {
    if (j == i || (j < i && moves[j].refusal.empty())) continue;
    moves[j].fw = done.remap(moves[j].fw);
    moves[j].lw = done.remap(moves[j].lw);
  }
}

// Moves the loops found, each numbered as the moves before it leave the walls; `moved` sees
// each move made.
std::vector<LoopMove> plannedmoves(Map& map, const std::vector<WrongLoop>& found,
                                   const std::function<void(const WallMove&)>& moved) {
  std::vector<LoopMove> moves = movesof(found);
  for (size_t i = 0; i < moves.size(); ++i) {
    LoopMove& move = moves[i];
    if (auto refusal = moverefusal(map, move.os, move.ss, move.fw, move.lw)) {
      move.refusal = asline(*refusal);
      continue;
    }
    WallMove done = movewalls(map, move.os, move.ss, move.fw, move.lw);
    if (moved) moved(done);
    renumber(moves, i, done);
  }
  return moves;
}

// The walls taken out of their sectors by the moves so far, counted at their first wall, in a
// Fenwick tree over the walls as they were.
class TakenWalls {
 public:
  explicit TakenWalls(size_t walls) : tree_(walls + 1, 0) {}
  void take(int16_t first, int count) {
    for (size_t i = static_cast<size_t>(first) + 1; i < tree_.size(); i += i & (~i + 1))
      tree_[i] += count;
  }
  // How many of the walls before wall w were taken.
  int before(int16_t w) const {
    int sum = 0;
    for (size_t i = static_cast<size_t>(w); i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }

 private:
  std::vector<int> tree_;
};

// The moves' commands, numbered without moving a wall. On a map whose sector ranges are
// sound, moving a whole loop changes only where the sectors' walls start and end: a sector
// keeps the walls it had, less the loops taken from it, in their order at the start of its
// range, and the loops moved into it follow them. A loop, always one of the walls that its
// sector had, is then numbered from where its sector starts now and how many walls before it
// were taken; case 1 refuses nothing but a loop of more walls than it moves at once, and a
// refused loop is named as all the moves leave it. Elsewhere the moves are made on a copy.
std::vector<LoopMove> plannedcommands(MapFacts& facts, const std::vector<WrongLoop>& found) {
  if (!facts.soundranges()) {
    Map copy = facts.map();
    return plannedmoves(copy, found, {});
  }
  const std::vector<sectortype>& before = facts.map().sectors;
  std::vector<sectortype> sectors = before;
  TakenWalls taken(facts.map().walls.size());
  auto now = [&](int16_t ss, int16_t w) {
    int16_t start = before[static_cast<size_t>(ss)].wallptr;
    return narrow16(sectors[static_cast<size_t>(ss)].wallptr + (w - start) -
                    (taken.before(w) - taken.before(start)));
  };
  std::vector<LoopMove> moves = movesof(found);
  for (LoopMove& move : moves) {
    int count = move.lw - move.fw + 1;
    if (auto refusal = toomanywalls(count)) {
      move.refusal = asline(*refusal);
      continue;
    }
    int16_t first = move.fw;
    move.fw = now(move.ss, first);
    move.lw = narrow16(move.fw + count - 1);
    const sectortype& to = sectors[static_cast<size_t>(move.os)];
    movesectors(sectors, {static_cast<int16_t>(count), move.fw, to.wallptr, to.wallnum}, move.os,
                move.ss);
    taken.take(first, count);
  }
  for (LoopMove& move : moves) {
    if (move.refusal.empty()) continue;
    int count = move.lw - move.fw + 1;
    move.fw = now(move.ss, move.fw);
    move.lw = narrow16(move.fw + count - 1);
  }
  return moves;
}

}  // namespace

const std::vector<uint8_t>& misplacedloops(MapFacts& facts) {
  return misplacedholes(facts).firsts;
}

Group wrongloops(MapFacts& facts) {
  const Misplaced& misplaced = misplacedholes(facts);
  const std::vector<WrongLoop>& found = misplaced.loops;
  Group group{Kind::wrongloops, {}, {}, misplaced.notes};
  group.findings.reserve(found.size());
  for (const WrongLoop& wrong : found) {
    std::vector<Record> records = wallrecords(wrong.loop.first, wrong.loop.last, 1);
    records.push_back({Table::sectors, wrong.os});
    std::string shape =
        wrong.loop.area2 == 0
            ? format("the line drawn both ways by walls %d and %d", wrong.loop.first,
                     wrong.loop.last)
            : format("the hole of walls %d to %d", wrong.loop.first, wrong.loop.last);
    group.findings.push_back({format("sector %d: %s lies inside sector %d, which should own it",
                                     wrong.ss, shape.c_str(), wrong.os),
                              std::move(records)});
  }
  if (group.findings.empty()) return group;
  // Each move renumbers walls: every command is numbered as the ones before it leave the map.
  group.commands.reserve(found.size());
  for (const LoopMove& move : plannedcommands(facts, found)) {
    if (move.refusal.empty()) {
      group.commands.push_back(format("1 %d %d %d %d", move.os, move.ss, move.fw, move.lw));
    } else {
      group.notes.push_back(format("sector %d: walls %d to %d cannot move: %s", move.ss, move.fw,
                                   move.lw, move.refusal.c_str()));
    }
  }
  return group;
}

namespace {

void tell(Fixing& fixing, const LoopMove& move, std::pair<Record, Record> walls) {
  int16_t os = move.os, ss = move.ss;
  if (!move.refusal.empty()) {
    std::string why = move.refusal;
    fixing.leave(Kind::wrongloops, {walls.first, walls.second}, why, [why, ss](const auto& names) {
      return format("not mended: %s to %s of sector %d: %s", names[0].c_str(), names[1].c_str(), ss,
                    why.c_str());
    });
    return;
  }
  fixing.mend(Kind::wrongloops, {walls.first, walls.second}, [os, ss](const auto& names) {
    return format("%s to %s moved from sector %d to sector %d, which holds them", names[0].c_str(),
                  names[1].c_str(), ss, os);
  });
}

// Whether every sector's walls follow the one before's, from wall 0 to the last: then case 1's
// moves, one after the other, leave each sector its walls less the loops taken from it, in
// their order, and the loops moved into it after them, in the order of the moves.
bool inwallorder(const Map& map) {
  int next = 0;
  for (const sectortype& sector : map.sectors) {
    if (sector.wallptr != next || sector.wallnum < 0) return false;
    next += sector.wallnum;
  }
  return next == map.numwalls();
}

// The loops moved as case 1 would move them one after the other, in one renumbering of the
// walls: on a map with its walls in sector order, case 1 refuses nothing but a loop of more
// walls than it moves at once.
bool moveatonce(Fixing& fixing, std::vector<LoopMove> moves) {
  Map& map = fixing.map();
  std::vector<int> takenby(map.walls.size(), -1);  // by wall: the move that takes it
  std::vector<std::vector<size_t>> into(map.sectors.size());
  for (size_t i = 0; i < moves.size(); ++i) {
    LoopMove& move = moves[i];
    int count = move.lw - move.fw + 1;
    if (auto refusal = toomanywalls(count)) {
      move.refusal = asline(*refusal);
      continue;
    }
    for (int w = move.fw; w <= move.lw; ++w) takenby[static_cast<size_t>(w)] = static_cast<int>(i);
    into[static_cast<size_t>(move.os)].push_back(i);
    fixing.markmoved(move.fw, move.lw);
  }
  // The walls facing a moved one look at the sector it moved to.
  for (walltype& wall : map.walls) {
    if (!map.haswall(wall.nextwall)) continue;
    int by = takenby[static_cast<size_t>(wall.nextwall)];
    if (by != -1 && wall.nextsector == moves[static_cast<size_t>(by)].ss)
      wall.nextsector = moves[static_cast<size_t>(by)].os;
  }
  std::vector<int16_t> order, newindex(map.walls.size(), -1);
  order.reserve(map.walls.size());
  auto place = [&](int w) {
    newindex[static_cast<size_t>(w)] = static_cast<int16_t>(order.size());
    order.push_back(static_cast<int16_t>(w));
  };
  for (size_t s = 0; s < map.sectors.size(); ++s) {
    sectortype& sector = map.sectors[s];
    int first = sector.wallptr, end = sector.wallptr + sector.wallnum;
    sector.wallptr = static_cast<int16_t>(order.size());
    for (int w = first; w < end; ++w) {
      if (takenby[static_cast<size_t>(w)] == -1) place(w);
    }
    for (size_t i : into[s]) {
      for (int w = moves[i].fw; w <= moves[i].lw; ++w) place(w);
    }
    sector.wallnum = narrow16(static_cast<int>(order.size()) - sector.wallptr);
  }
  fixing.renumberwalls(order, newindex);
  bool movedany = false;
  for (const LoopMove& move : moves) {
    tell(fixing, move,
         {fixing.wall(newindex[static_cast<size_t>(move.fw)]),
          fixing.wall(newindex[static_cast<size_t>(move.lw)])});
    movedany = movedany || move.refusal.empty();
  }
  return movedany;
}

}  // namespace

bool mendwrongloops(Fixing& fixing) {
  auto found = misplacedholes(fixing.facts()).loops;  // a copy: the moves change the facts
  if (found.empty()) return false;
  if (inwallorder(fixing.map())) return moveatonce(fixing, movesof(found));
  std::vector<std::pair<Record, Record>> movedwalls;  // the first and last of each moved loop
  auto follow = [&](const WallMove& move) {
    fixing.followmove(move);
    movedwalls.emplace_back(fixing.wall(move.remap(move.sswp)),
                            fixing.wall(move.remap(narrow16(move.sswp + move.ssnm - 1))));
  };
  size_t next = 0;
  for (const LoopMove& move : plannedmoves(fixing.map(), found, follow)) {
    if (move.refusal.empty()) {
      tell(fixing, move, movedwalls[next++]);
    } else {
      tell(fixing, move, {fixing.wall(move.fw), fixing.wall(move.lw)});
    }
  }
  return next > 0;
}

}  // namespace torvanel::check
