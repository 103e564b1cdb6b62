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

// The walls of sector s that an earlier sector claimed, which owns them, are told: a range for
// each such sector.
void claim(Group& group, const std::vector<int16_t>& owners, int16_t s, const sectortype& sec) {
  std::map<int16_t, std::pair<int, int>> shared;  // the other sector: first, last wall
  for (int w : SectorWalls(sec)) {
    int16_t first = owners[static_cast<size_t>(w)];
    if (first == s) continue;
    auto [it, fresh] = shared.try_emplace(first, w, w);
    it->second.second = w;
  }
  for (const auto& [other, range] : shared) {
    add(group,
        format("sectors %d and %d both claim walls %d to %d", other, s, range.first, range.second),
        {{Table::sectors, other}, {Table::sectors, s}});
  }
}

}  // namespace

Group sectorranges(MapFacts& facts) {
  const Map& map = facts.map();
  Group group{Kind::sectorranges, {}, {}, {}};
  const auto& owners = facts.owners();  // the first sector whose range holds each wall
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    const sectortype& sec = map.sector(s);
    if (sec.wallnum < 0) {
      add(group, format("sector %d has %d walls, a negative count", s, sec.wallnum),
          {{Table::sectors, s}});
      continue;
    }
    if (sec.wallnum == 0) continue;
    if (!wholeinside(map, sec)) {
      bool wraps = add16(sec.wallptr, sec.wallnum) < sec.wallptr;
      add(group,
          format("sector %d: walls %d to %d lie outside the %d walls of the map%s", s, sec.wallptr,
                 sec.wallptr + sec.wallnum - 1, map.numwalls(),
                 wraps ? " (its 16-bit end wraps)" : ""),
          {{Table::sectors, s}});
      continue;
    }
    claim(group, owners, s, sec);
  }
  for (int w = 0; w < map.numwalls();) {
    if (owners[static_cast<size_t>(w)] != -1) {
      ++w;
      continue;
    }
    int last = w;
    while (last + 1 < map.numwalls() && owners[static_cast<size_t>(last) + 1] == -1) ++last;
    add(group, format("walls %d to %d belong to no sector", w, last), {{Table::walls, w}});
    w = last + 1;
  }
  return group;
}

}  // namespace torvanel::check
