// Wall loops given to the wrong sector: a hole of sector ss that lies in no outline of ss but
// in the area of another sector os, which case 1 moves to os.
#include "check/check.h"
#include "check/geometry.h"
#include "driver/outcome.h"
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
std::vector<WrongLoop> misplacedholes(const Map& map) {
  std::vector<WrongLoop> found;
  SectorIndex index(map);
  for (int16_t ss = 0; ss < map.numsectors(); ++ss) {
    if (!readable(map, ss)) continue;
    auto loops = loopsof(map, ss);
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

}  // namespace

std::vector<LoopMove> movewrongloops(Map& map, const std::function<void(const WallMove&)>& moved) {
  std::vector<LoopMove> moves;
  for (const WrongLoop& wrong : misplacedholes(map)) {
    if (wrong.os != -1) moves.push_back({wrong.os, wrong.ss, wrong.loop.first, wrong.loop.last, {}});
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
    // The loops still to move, and those that cannot, are numbered as this move leaves them.
    for (size_t j = 0; j < moves.size(); ++j) {
      if (j < i && moves[j].refusal.empty()) continue;
      if (j == i) continue;
      moves[j].fw = done.remap(moves[j].fw);
      moves[j].lw = done.remap(moves[j].lw);
    }
  }
  return moves;
}

Group wrongloops(const Map& original) {
  Group group{Kind::wrongloops, {}, {}, {}};
  for (const WrongLoop& wrong : misplacedholes(original)) {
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
  Map map = original;
  for (const LoopMove& move : movewrongloops(map)) {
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
