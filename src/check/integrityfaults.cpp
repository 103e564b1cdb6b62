// The first kind of finding: the faults in the references between records, with the value each
// should have. No torvanel command mends them.
#include "check/check.h"
#include "map/integrity.h"

namespace torvanel::check {

Group integrityfaults(const Map& map) {
  Group group;
  group.title = "integrity faults";
  for (Fault& fault : torvanel::integrityfaults(map)) {
    group.findings.push_back(
        {std::move(fault.text), std::move(fault.walls), std::move(fault.sprites)});
  }
  return group;
}

}  // namespace torvanel::check
