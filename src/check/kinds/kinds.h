// Each kind's check and, where it has one, its mend: one file of this folder per kind, named
// after it. The table of kinds (check/kinds.cpp) puts them in their order.
#pragma once

#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"

namespace torvanel::check {

// The records of walls first to last, a finding's, with room for `more` records after them.
inline std::vector<Record> wallrecords(int first, int last, size_t more = 0) {
  std::vector<Record> records;
  records.reserve(static_cast<size_t>(last - first + 1) + more);
  for (int w = first; w <= last; ++w) records.push_back({Table::walls, w});
  return records;
}

// The records of the listed sprites or sectors, by their numbers as a finding names them, and
// by their identities as a mend does.
inline std::vector<Record> records(Table table, const std::vector<int16_t>& indices) {
  std::vector<Record> found;
  found.reserve(indices.size());
  for (int16_t i : indices) found.push_back({table, i});
  return found;
}
inline std::vector<Record> identities(const Fixing& fixing, Table table,
                                      const std::vector<int16_t>& indices) {
  std::vector<Record> found;
  found.reserve(indices.size());
  for (int16_t i : indices) found.push_back(fixing.record(table, i));
  return found;
}

Group sectorranges(MapFacts& facts);
Group wallorder(MapFacts& facts);
bool mendwallorder(Fixing& fixing);
Group smallsectors(MapFacts& facts);
bool mendsmallsectors(Fixing& fixing);
Group wallloops(MapFacts& facts);
Group walllinks(MapFacts& facts);
bool mendwalllinks(Fixing& fixing);
Group wrongloops(MapFacts& facts);
// The holes that the wrong-loop kind moves to another sector, by wall: 1 at the first wall of
// each, 0 elsewhere; empty when there are none.
const std::vector<uint8_t>& misplacedloops(MapFacts& facts);
// Whether the loop that starts at wall `first` is one of those.
inline bool ismisplaced(const std::vector<uint8_t>& misplaced, int16_t first) {
  return !misplaced.empty() && misplaced[static_cast<size_t>(first)] != 0;
}
bool mendwrongloops(Fixing& fixing);
Group spritesectors(MapFacts& facts);
bool mendspritesectors(Fixing& fixing);
Group droppedsprites(MapFacts& facts);
bool menddroppedsprites(Fixing& fixing);
Group zerowalls(MapFacts& facts);
bool mendzerowalls(Fixing& fixing);
Group zeropairs(MapFacts& facts);
bool mendzeropairs(Fixing& fixing);
// The pairs that the loops moved since it last ran make, each with a wall of those loops.
bool mendmovedpairs(Fixing& fixing);
Group loopwinding(MapFacts& facts);
bool mendloopwinding(Fixing& fixing);
Group sectorpieces(MapFacts& facts);
bool mendsectorpieces(Fixing& fixing);
Group looptouches(MapFacts& facts);
bool mendlooptouches(Fixing& fixing);
Group floorceiling(MapFacts& facts);
Group lostsprites(MapFacts& facts);
Group start(MapFacts& facts);
bool mendstart(Fixing& fixing);
Group doors(MapFacts& facts);
bool menddoors(Fixing& fixing);
Group tilezero(MapFacts& facts);
bool mendtilezero(Fixing& fixing);
Group things(MapFacts& facts);
bool mendthings(Fixing& fixing);
Group starts(MapFacts& facts);
bool mendstarts(Fixing& fixing);
Group skies(MapFacts& facts);
bool mendskies(Fixing& fixing);

}  // namespace torvanel::check
