// The start position: cursectnum outside the sectors, or not the sector that holds the start.
// --fix sets it to the sector the start belongs in.
#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/kinds/kinds.h"

namespace torvanel::check {

Group start(MapFacts& facts) {
  const Map& map = facts.map();
  Group group{Kind::start, {}, {}, {}};
  bool inside = map.hassector(map.cursectnum);
  if (inside && !facts.index().readable(map.cursectnum)) return group;
  auto stands = facts.starthome();
  if (stands == map.cursectnum) return group;
  group.findings.push_back(
      {inside
           ? format("the start position (%ld,%ld) is not inside sector %d, its cursectnum; it %s",
                    static_cast<long>(map.posx), static_cast<long>(map.posy), map.cursectnum,
                    where(stands).c_str())
           : format("cursectnum %d lies outside the %d sectors of the map; the start position "
                    "(%ld,%ld) %s",
                    map.cursectnum, map.numsectors(), static_cast<long>(map.posx),
                    static_cast<long>(map.posy), where(stands).c_str()),
       {{Table::header, 0}}});
  return group;
}

bool mendstart(Fixing& fixing) {
  Map& map = fixing.map();
  auto holder = fixing.facts().starthome();
  if (!holder) {
    fixing.leave(Kind::start, {{Table::header, 0}}, "no sector holds the start position");
    return false;
  }
  if (holder == map.cursectnum) return false;
  // A start sector that a mend removed is told as it was read.
  int16_t was = fixing.removedstart().value_or(map.cursectnum);
  map.cursectnum = *holder;
  fixing.mend(Kind::start, {{Table::header, 0}}, [was, h = *holder](const auto&) {
    return format("cursectnum set to %d, the sector that holds the start position (it was %d)", h,
                  was);
  });
  return false;
}

}  // namespace torvanel::check
