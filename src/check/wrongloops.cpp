// Wall loops given to the wrong sector: a hole of sector ss that lies in no outline of ss but
// in the area of another sector os, which case 1 moves to os.
#include <optional>

#include "check/check.h"
#include "check/geometry.h"
#include "driver/outcome.h"
#include "repair/repair.h"

namespace torvanel::check {
namespace {

struct WrongLoop {
  int16_t ss;
  int16_t os;
  Loop loop;
};

// Every hole of a sector that none of its outlines holds, with the sector whose area it lies
// in (os -1: none), in sector and wall order.
std::vector<WrongLoop> misplacedholes(const Map& map) {
  std::vector<WrongLoop> found;
  for (int16_t ss = 0; ss < map.numsectors(); ++ss) {
    if (!readable(map, ss)) continue;
    auto loops = loopsof(map, ss);
    for (const Loop& hole : loops) {
      if (hole.area2 >= 0) continue;  // an outline, or a loop without area
      // The side of the hole's first wall where the sector's area should be.
      Point p = rightof(map, hole.first);
      bool held = false;
      for (const Loop& outline : loops)
        held = held || (outline.area2 > 0 && insideloop(map, outline, p));
      if (held) continue;
      found.push_back({ss, sectorat(map, p, ss).value_or(int16_t{-1}), hole});
    }
  }
  return found;
}

std::vector<int16_t> wallsof(const Loop& loop) {
  std::vector<int16_t> walls;
  for (int16_t w = loop.first; w <= loop.last; ++w) walls.push_back(w);
  return walls;
}

}  // namespace

Group wrongloops(const Map& original) {
  Group group;
  group.title = "wall loops given to the wrong sector";
  for (const WrongLoop& wrong : misplacedholes(original)) {
    if (wrong.os == -1) {
      group.notes.push_back(format("sector %d: the hole of walls %d to %d lies inside no sector",
                                   wrong.ss, wrong.loop.first, wrong.loop.last));
      continue;
    }
    group.findings.push_back(
        {format("sector %d: the hole of walls %d to %d lies inside sector %d, which should own it",
                wrong.ss, wrong.loop.first, wrong.loop.last, wrong.os),
         wallsof(wrong.loop),
         {}});
  }
  // Each move renumbers walls: number every command as the ones before it leave the map.
  Map map = original;
  for (size_t moved = 0; moved < group.findings.size(); ++moved) {
    std::optional<WrongLoop> next;
    for (const WrongLoop& wrong : misplacedholes(map)) {
      if (wrong.os != -1) {
        next = wrong;
        break;
      }
    }
    if (!next) break;
    int count = next->loop.last - next->loop.first + 1;
    if (count > kMaxMovedWalls) {
      group.notes.push_back(
          format("sector %d: walls %d to %d are %d walls, more than case 1 moves at once", next->ss,
                 next->loop.first, next->loop.last, count));
      break;
    }
    group.commands.push_back(
        format("1 %d %d %d %d", next->os, next->ss, next->loop.first, next->loop.last));
    try {
      SilentConsole yes('y');
      case1(map, yes, next->os, next->ss, next->loop.first, next->loop.last);
    } catch (const Stop&) {
      group.notes.push_back("run the check again after the commands above");
      break;
    }
  }
  return group;
}

}  // namespace torvanel::check
