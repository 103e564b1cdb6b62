// Case 1: moves a range of walls (an inner loop that WAD2MAP gave to the wrong sector) to the
// end of the wall list of the sector that should own it.
#include <algorithm>

#include "base/integers.h"
#include "map/references.h"
#include "repair/repair.h"

namespace torvanel {
namespace {

using Refusal = std::optional<std::string>;

// Case 1 shifts walls by both sectors' bounds, so their ranges must lie whole inside the wall
// table; a range whose 16-bit end wraps, empty to the other cases, is refused here. The
// receiving sector's walls are rotated from its wallptr even when it has none, so that must be
// a place in the table too (its end, for an empty sector).
Refusal wholerange(const Map& map, int16_t s) {
  if (auto refusal = nosector(map, s)) return refusal;
  const sectortype& sector = map.sector(s);
  if (sector.wallnum < 0) {
    return format("\nsector %d has %d walls, a negative count", s, sector.wallnum);
  }
  if (!wholeinside(map, sector) || sector.wallptr < 0 || sector.wallptr > map.numwalls()) {
    return format("\nsector %d has walls %d to %d, outside the %d walls of the map", s,
                  sector.wallptr, sector.wallptr + sector.wallnum - 1, map.numwalls());
  }
  return std::nullopt;
}

// The inputs the move needs to keep every shift and remap inside the wall table: two
// different sectors, a count of at least 0, the range inside ss's walls and apart from os's.
Refusal inputs(const Map& map, int16_t os, int16_t ss, int16_t fw, int16_t ssnm) {
  if (auto refusal = wholerange(map, os)) return refusal;
  if (auto refusal = wholerange(map, ss)) return refusal;
  if (os == ss) return format("\nsector %d cannot take walls from itself", os);
  if (ssnm < 0) return format("\n%d wall segments to move, a negative count", ssnm);
  const sectortype& from = map.sector(ss);
  const sectortype& to = map.sector(os);
  int end = fw + ssnm;
  if (fw < from.wallptr || end > wallend(from)) {
    return format("\nwalls %d to %d are not walls of sector %d", fw, end - 1, ss);
  }
  if (end > to.wallptr && fw < wallend(to)) {
    return format("\nwalls %d to %d are walls of sector %d too", fw, end - 1, os);
  }
  return std::nullopt;
}

// A moved range that cut a loop would leave both sectors with open loops: every wall of the
// range must go on to a wall of the range.
Refusal wholeloops(const Map& map, int16_t fw, int16_t lw) {
  for (int16_t k = fw; k <= lw; ++k) {
    int16_t next = map.wall(k).point2;
    if (next < fw || next > lw) {
      return format("\nwalls %d to %d are not whole loops: wall %d goes on to wall %d", fw, lw, k,
                    next);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> toomanywalls(int count) {
  if (count <= kMaxMovedWalls) return std::nullopt;
  return format("\n%d wall segments to move, limit is %d", count, kMaxMovedWalls);
}

std::optional<std::string> moverefusal(const Map& map, int16_t os, int16_t ss, int16_t fw,
                                       int16_t lw) {
  auto ssnm = narrow16(lw - fw + 1);
  if (auto refusal = toomanywalls(ssnm)) return refusal;
  if (auto refusal = inputs(map, os, ss, fw, ssnm)) return refusal;
  return wholeloops(map, fw, lw);
}

void checkmove(const Map& map, int16_t os, int16_t ss, int16_t fw, int16_t lw) {
  if (auto refusal = moverefusal(map, os, ss, fw, lw)) stop(*refusal);
}

WallMove movewalls(Map& map, int16_t os, int16_t ss, int16_t fw, int16_t lw) {
  const sectortype& to = map.sector(os);
  const WallMove t{narrow16(lw - fw + 1), fw, to.wallptr, to.wallnum};
  // The walls facing the moved ones look at os from now on (old numbering).
  for (walltype& wall : map.walls) {
    if (wall.nextsector == ss && wall.nextwall >= fw && wall.nextwall <= lw) wall.nextsector = os;
  }
  auto walls = map.walls.begin();
  if (t.oswp > t.sswp) {
    std::rotate(walls + t.sswp, walls + t.sswp + t.ssnm, walls + t.oswp + t.osnm);
  } else {
    std::rotate(walls + t.oswp + t.osnm, walls + t.sswp, walls + t.sswp + t.ssnm);
  }
  for (walltype& wall : map.walls) {
    wall.point2 = t.remap(wall.point2);
    wall.nextwall = t.remap(wall.nextwall);
  }
  movesectors(map.sectors, t, os, ss);
  return t;
}

void movesectors(std::vector<sectortype>& sectors, const WallMove& t, int16_t os, int16_t ss) {
  sectortype& to = sectors[static_cast<size_t>(os)];
  sectortype& from = sectors[static_cast<size_t>(ss)];
  // A range that starts at ss's first wall would carry ss's wallptr along with it; ss starts
  // instead at the wall that followed the range.
  bool movesfirstwall = from.wallptr == t.sswp;
  for (sectortype& sector : sectors) sector.wallptr = t.remap(sector.wallptr);
  if (movesfirstwall) from.wallptr = t.remap(narrow16(t.sswp + t.ssnm));
  to.wallnum = add16(to.wallnum, t.ssnm);
  from.wallnum = narrow16(from.wallnum - t.ssnm);
}

Outcome case1(Map& map, Console& console, int16_t os, int16_t ss, int16_t fw, int16_t lw) {
  checkmove(map, os, ss, fw, lw);
  const sectortype& to = map.sector(os);
  auto ssnm = narrow16(lw - fw + 1);
  console.printf(
      "\nsector %d will have %d walls from wall %d of sector %d added to it\n\tfor a total of %d "
      "walls\n\nCorrect? (Y/n) ",
      os, ssnm, fw, ss, add16(to.wallnum, ssnm));
  confirm(console);
  movewalls(map, os, ss, fw, lw);
  return Outcome::writeback;
}

}  // namespace torvanel
