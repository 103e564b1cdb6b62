// Reference checks.
#include "map/references.h"

#include "base/outcome.h"

namespace torvanel {
namespace {

// Counts -1 as outside like any other negative value, so a field where -1 means a solid wall needs
// its own exception before this test. With a count of 0 every value is outside.
bool outside(int16_t value, int16_t count) {
  return value < 0 || value >= count;
}

void checkindex(const char* record, int16_t index, const char* field, int16_t value, int16_t count,
                const char* table) {
  if (outside(value, count)) {
    stop(format("\n%s %d has %s %d, outside the %d %s of the map", record, index, field, value,
                count, table));
  }
}

}  // namespace

// Returns the message instead of stopping, so that a caller can pass the refusal on;
// checksectorarg() stops with the same words.
std::optional<std::string> nosector(const Map& map, int16_t s) {
  if (map.hassector(s)) return std::nullopt;
  return format("\nno sector %d, the map has %d sectors", s, map.numsectors());
}

void checksectorarg(const Map& map, int16_t s) {
  if (auto refusal = nosector(map, s)) stop(*refusal);
}

void checkspritearg(const Map& map, int16_t p) {
  if (!map.hassprite(p))
    stop(format("\nno sprite %d, the map has %d sprites", p, map.numsprites()));
}

void checkwallrange(const Map& map, int16_t sector) {
  const sectortype& s = map.sector(sector);
  int16_t end = wallend(s);
  // A wrapped end passes as an empty range: wallptr 32760 with 10 walls ends at -32766, below
  // wallptr, so a loop up to that end visits nothing.
  if (end > s.wallptr && (s.wallptr < 0 || end > map.numwalls())) {
    stop(format("\nsector %d has walls %d to %d, outside the %d walls of the map", sector,
                s.wallptr, end - 1, map.numwalls()));
  }
}

void checkpoint2(const Map& map, int16_t wall) {
  checkindex("wall", wall, "point2", map.wall(wall).point2, map.numwalls(), "walls");
}

void checknextsector(const Map& map, int16_t wall) {
  int16_t next = map.wall(wall).nextsector;
  if (next != -1) checkindex("wall", wall, "nextsector", next, map.numsectors(), "sectors");
}

void checksectorwalls(const Map& map, int16_t sector, Follows follows) {
  // The range must be checked first, since the loop reads each wall without a bounds test of its
  // own.
  checkwallrange(map, sector);
  const sectortype& s = map.sector(sector);
  const int16_t walls = map.numwalls();
  const int16_t sectors = map.numsectors();
  for (int16_t k = s.wallptr; k < wallend(s); ++k) {
    // Thousands of walls pass; only one that fails is checked again, to tell its fault.
    const walltype& wall = map.wall(k);
    bool fault = (follows.point2 && outside(wall.point2, walls)) ||
                 (follows.nextsector && wall.nextsector != -1 && outside(wall.nextsector, sectors));
    if (!fault) continue;
    // These repeat the failed test in order to stop with its message; when both fields are bad and
    // both were asked for, point2 is the one reported.
    if (follows.point2) checkpoint2(map, k);
    if (follows.nextsector) checknextsector(map, k);
  }
}

}  // namespace torvanel
