// The soundness of a map's references: what an edit must never make worse. Counted, not
// refused, since converted maps carry faults of their own (a few asymmetric nextwall pairs).
#pragma once

#include "map/map.h"

namespace torvanel {

struct Integrity {
  int unclosed = 0;       // walls whose point2 loop leaves their sector's range
  int asymmetric = 0;     // nextwall pairs that do not point back
  int badnextsector = 0;  // nextsector not the owner of the nextwall
  int outofrange = 0;     // indices outside the tables
  bool operator==(const Integrity&) const = default;
};
// Counts the faults of every kind; a map whose records all point where they should gives zeros.
Integrity integrity(const Map& map);

}  // namespace torvanel
