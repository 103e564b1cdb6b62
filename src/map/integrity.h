// The soundness of a map's references: what an edit must never make worse, and the first
// kind of finding of torvanel-check. Faults are found, not refused, since converted maps carry
// faults of their own (a few nextwall links that do not point back).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "map/map.h"

namespace torvanel {

enum class FaultKind {
  wallrange,     // a sector's walls outside the wall table
  sharedwalls,   // walls claimed by two sectors
  point2,        // point2 outside the wall table
  unclosed,      // point2 leaving its sector's walls: a loop that does not close
  nextwall,      // nextwall outside the table, not pointing back, or not the reverse edge
  nextsector,    // nextsector not the sector of the facing wall
  spritesector,  // a sprite's sector outside the sector table
};
inline constexpr size_t kFaultKinds = 7;

struct Fault {
  FaultKind kind;
  std::string text;  // names the records, and says what the value should be
  std::vector<int16_t> walls;
  std::vector<int16_t> sprites;
};

// Every fault: sectors first, then walls in index order, then sprites.
std::vector<Fault> integrityfaults(const Map& map);

// The number of faults of each kind; a sound map gives zeros.
struct Integrity {
  std::array<int, kFaultKinds> of{};
  bool operator==(const Integrity&) const = default;
};
Integrity integrity(const Map& map);

}  // namespace torvanel
