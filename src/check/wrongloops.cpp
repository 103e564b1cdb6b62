// Wall loops given to the wrong sector: a hole of sector ss that lies in no outline of ss but
// in the area of another sector os, which case 1 moves to os.
#include "base/outcome.h"
#include "check/check.h"
#include "check/geometry.h"
#include "repair/repair.h"

namespace torvanel::check {
namespace {

struct WrongLoop {
  int16_t ss;
  int16_t os;  // -1: the hole lies inside no sector
  WallLoop loop;
};

// Every hole of a sector that none of its outlines holds, with the sector whose area it lies
// in, in sector and wall order.
std::vector<WrongLoop> misplacedholes(const Map& map, const SectorIndex& index) {
  std::vector<WrongLoop> found;
  std::vector<WallLoop> loops;
  for (int16_t ss = 0; ss < map.numsectors(); ++ss) {
    if (!index.readable(ss)) continue;
    loopsof(map, ss, loops);
    for (const WallLoop& hole : loops) {
      if (hole.area2 >= 0) continue;  // an outline, or a loop without area
      // The side of the hole's first wall where the sector's area should be.
      Point p = rightof(map, hole.first);
      bool held = false;
      for (const WallLoop& outline : loops)
        held = held || (outline.area2 > 0 && insideloop(map, outline, p));
      if (!held) found.push_back({ss, index.sectorat(p, ss).value_or(int16_t{-1}), hole});
    }
  }
  return found;
}

// The loops still to move, and those that cannot, numbered as move i leaves the walls.
void renumber(std::vector<LoopMove>& moves, size_t i, const WallMove& done) {
  for (size_t j = 0; j < moves.size(); ++j) {
    if (j == i || (j < i && moves[j].refusal.empty())) continue;
    moves[j].fw = done.remap(moves[j].fw);
    moves[j].lw = done.remap(moves[j].lw);
  }
}

// Moves the loops found, each numbered as the moves before it leave the walls.
std::vector<LoopMove> plannedmoves(Map& map, const std::vector<WrongLoop>& found,
                                   const std::function<void(const WallMove&)>& moved) {
  std::vector<LoopMove> moves;
  for (const WrongLoop& wrong : found) {
    if (wrong.os != -1)
      moves.push_back({wrong.os, wrong.ss, wrong.loop.first, wrong.loop.last, {}});
  }
  for (size_t i = 0; i < moves.size(); ++i) {
    LoopMove& move = moves[i];
    try {
      checkmove(map, move.os, move.ss, move.fw, move.lw);
    } catch (const Stop& refusal) {
      move.refusal = refusal.message.substr(refusal.message.starts_with("\n") ? 1 : 0);
      continue;
    }
    WallMove done = movewalls(map, move.os, move.ss, move.fw, move.lw);
    if (moved) moved(done);
    renumber(moves, i, done);
  }
  return moves;
}

// The moves' commands, numbered without moving a wall. On a map whose sector ranges are
// sound, moving a whole loop changes only where the sectors' walls start and end, and case 1
// refuses nothing but a loop of more walls than it moves at once; elsewhere the moves are
// made on a copy.
std::vector<LoopMove> plannedcommands(const Map& map, const std::vector<WrongLoop>& found) {
  if (!soundranges(map)) {
    Map copy = map;
    return plannedmoves(copy, found, {});
  }
  std::vector<LoopMove> moves;
  for (const WrongLoop& wrong : found) {
    if (wrong.os != -1)
      moves.push_back({wrong.os, wrong.ss, wrong.loop.first, wrong.loop.last, {}});
  }
  std::vector<sectortype> sectors = map.sectors;
  for (size_t i = 0; i < moves.size(); ++i) {
    LoopMove& move = moves[i];
    int count = move.lw - move.fw + 1;
    if (count > kMaxMovedWalls) {
      move.refusal = format("%d wall segments to move, limit is %d", count, kMaxMovedWalls);
      continue;
    }
    const sectortype& to = sectors[static_cast<size_t>(move.os)];
    const WallMove done{static_cast<int16_t>(count), move.fw, to.wallptr, to.wallnum};
    movesectors(sectors, done, move.os, move.ss);
    renumber(moves, i, done);
  }
  return moves;
}

}  // namespace

std::vector<LoopMove> movewrongloops(Map& map, const std::function<void(const WallMove&)>& moved) {
  return plannedmoves(map, misplacedholes(map, SectorIndex(map)), moved);
}

Group wrongloops(const Map& original, const SectorIndex& index) {
  Group group{Kind::wrongloops, {}, {}, {}};
  auto found = misplacedholes(original, index);
  for (const WrongLoop& wrong : found) {
    if (wrong.os == -1) {
      group.notes.push_back(format("sector %d: the hole of walls %d to %d lies inside no sector",
                                   wrong.ss, wrong.loop.first, wrong.loop.last));
      continue;
    }
    std::vector<Record> records;
    for (int w = wrong.loop.first; w <= wrong.loop.last; ++w) records.push_back({Table::walls, w});
    group.findings.push_back(
        {format("sector %d: the hole of walls %d to %d lies inside sector %d, which should own it",
                wrong.ss, wrong.loop.first, wrong.loop.last, wrong.os),
         records});
  }
  if (group.findings.empty()) return group;
  // Each move renumbers walls: every command is numbered as the ones before it leave the map.
  for (const LoopMove& move : plannedcommands(original, found)) {
    if (move.refusal.empty()) {
      group.commands.push_back(format("1 %d %d %d %d", move.os, move.ss, move.fw, move.lw));
    } else {
      group.notes.push_back(format("sector %d: walls %d to %d cannot move: %s", move.ss, move.fw,
                                   move.lw, move.refusal.c_str()));
    }
  }
  return group;
}

}  // namespace torvanel::check
