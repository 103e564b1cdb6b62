// Sector wall ranges outside the table, wrapping, negative, claimed twice, and walls of no
// sector. No mend reaches them: --fix refuses such a map.
#include <map>

#include "base/integers.h"
#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/kinds/kinds.h"
#include "check/walls.h"
#include "map/references.h"

namespace torvanel::check {
namespace {

void add(Group& group, std::string message, std::vector<Record> records) {
  group.findings.push_back({std::move(message), std::move(records)});
}

// The walls of one sector that earlier sectors claimed, which own them: a range for each such
// sector.
using Claims = std::map<int16_t, std::pair<int, int>>;  // the other sector: first, last wall

void tellclaims(Group& group, int16_t s, Claims& claims) {
  for (const auto& [other, range] : claims) {
    add(group,
        format("sectors %d and %d both claim walls %d to %d", other, s, range.first, range.second),
        {{Table::sectors, other}, {Table::sectors, s}});
  }
  claims.clear();
}

void tell(Group& group, const Map& map, const RangeFault& fault) {
  const sectortype& sec = fault.sector == -1 ? sectortype{} : map.sector(fault.sector);
  switch (fault.kind) {
    case RangeFault::Kind::negative:
      add(group, format("sector %d has %d walls, a negative count", fault.sector, sec.wallnum),
          {{Table::sectors, fault.sector}});
      break;
    case RangeFault::Kind::outside: {
      bool wraps = add16(sec.wallptr, sec.wallnum) < sec.wallptr;
      add(group,
          format("sector %d: walls %d to %d lie outside the %d walls of the map%s", fault.sector,
                 sec.wallptr, sec.wallptr + sec.wallnum - 1, map.numwalls(),
                 wraps ? " (its 16-bit end wraps)" : ""),
          {{Table::sectors, fault.sector}});
      break;
    }
    case RangeFault::Kind::unowned:
      add(group, format("walls %d to %d belong to no sector", fault.wall, fault.last),
          {{Table::walls, fault.wall}});
      break;
    case RangeFault::Kind::claimed:
      break;  // told by sector, once its claims are gathered
  }
}

}  // namespace

Group sectorranges(MapFacts& facts) {
  const Map& map = facts.map();
  Group group{Kind::sectorranges, {}, {}, {}};
  Claims claims;
  int16_t claimer = -1;  // the sector whose claims are gathered
  rangefaults(map, facts.owners(), [&](const RangeFault& fault) {
    if (fault.sector != claimer) tellclaims(group, claimer, claims);
    claimer = fault.sector;
    if (fault.kind == RangeFault::Kind::claimed) {
      auto [it, fresh] = claims.try_emplace(fault.other, fault.wall, fault.wall);
      it->second.second = fault.wall;
    }
    tell(group, map, fault);
    return true;
  });
  tellclaims(group, claimer, claims);
  return group;
}

}  // namespace torvanel::check
