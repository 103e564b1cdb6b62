// The references between records, and the checks an operation makes before it follows them:
// a converted map can hold an index that lies outside its tables, and no operation may read
// or write there. Each check stops the run with one message naming the record and the value.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "base/integers.h"
#include "map/map.h"

namespace torvanel {

// One past the last wall of a sector. The sum is 16-bit, as the editor formed it, so a
// sector whose wallptr + wallnum wraps below wallptr has no walls to walk.
inline int16_t wallend(const sectortype& sector) {
  return add16(sector.wallptr, sector.wallnum);
}

// A sector whose walls lie whole inside the wall table: a count of at least 0 and, when it
// has walls, wallptr + wallnum (in int, so an end that wraps in 16 bits fails) no further
// than the table's end. Case 1 and the checker need this; the other cases walk a wrapping
// range as empty.
inline bool wholeinside(const Map& map, const sectortype& s) {
  return s.wallnum == 0 ||
         (s.wallnum > 0 && s.wallptr >= 0 && s.wallptr + s.wallnum <= map.numwalls());
}

// A sector's walls as a range of wall numbers: `for (int w : SectorWalls(sector))`, none for a
// negative count. The end is summed in int, so a range that wraps in 16 bits runs on: walk
// only a sector whose range lies whole inside the table.
struct SectorWalls {
  struct Next {
    int k;
    int operator*() const { return k; }
    Next& operator++() {
      ++k;
      return *this;
    }
    bool operator!=(const Next& other) const { return k != other.k; }
  };
  explicit SectorWalls(const sectortype& s)
      : first(s.wallptr), last(s.wallptr + std::max<int>(s.wallnum, 0)) {}
  Next begin() const { return {first}; }
  Next end() const { return {last}; }
  int first, last;  // last: one past the last wall
};

// Sector s, sprite p, named on the command line, must be records of the map: "\nno sector %d,
// the map has %d sectors" and its sprite twin otherwise.
void checksectorarg(const Map& map, int16_t s);
// That refusal of sector s, or none.
std::optional<std::string> nosector(const Map& map, int16_t s);
void checkspritearg(const Map& map, int16_t p);

// The walls from wallptr while below the 16-bit end must lie inside the wall table.
void checkwallrange(const Map& map, int16_t sector);
void checkpoint2(const Map& map, int16_t wall);
// A nextsector of -1 (a solid wall) is fine.
void checknextsector(const Map& map, int16_t wall);

// Checks a sector's wall range and, when asked, the point2 and nextsector of each of its
// walls: what a pass over the sector's walls follows.
struct Follows {
  bool point2 = false;
  bool nextsector = false;
};
void checksectorwalls(const Map& map, int16_t sector, Follows follows);

}  // namespace torvanel
