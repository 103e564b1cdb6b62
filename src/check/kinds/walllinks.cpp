// Wall links: nextwall and nextsector outside their tables or set on one side only, a link
// into the wall's own sector, not pointing back, claimed twice, not the reverse edge,
// nextsector not the sector of nextwall. --fix rebuilds the links from the corners.
#include <algorithm>
#include <array>
#include <span>

#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/kinds/kinds.h"

namespace torvanel::check {
namespace {

// A list of walls as the report names them: the first few, then how many more, so that no
// wall is named in a number of lines that grows with the map. `listed` holds the first
// min(count, kListed) of the count walls.
constexpr size_t kListed = 4;
void appendwalls(std::string& text, std::span<const int16_t> listed, size_t count) {
  for (size_t i = 0; i < listed.size(); ++i) appendformat(text, i == 0 ? "%d" : ", %d", listed[i]);
  if (count > kListed) appendformat(text, " and %zu more", count - kListed);
}

// What a wall's link should be, from the walls of other sectors that run the other way.
void appendrightlink(std::string& text, MapFacts& facts, int16_t w) {
  const auto& owners = facts.owners();
  std::array<int16_t, kListed> listed{};
  size_t others = 0;
  facts.edges().forreverse(w, [&](int16_t r) {
    if (owners[static_cast<size_t>(r)] == owners[static_cast<size_t>(w)]) return;
    if (others < kListed) listed[others] = r;
    ++others;
  });
  if (others == 0) {
    text += "no wall of another sector runs the other way: nextwall and nextsector should be -1";
  } else if (others == 1) {
    int16_t owner = owners[static_cast<size_t>(listed[0])];
    appendformat(text,
                 "the reverse edge is wall %d of sector %d: nextwall should be %d, nextsector %d",
                 listed[0], owner, listed[0], owner);
  } else {
    text += "walls ";
    appendwalls(text, std::span(listed).first(std::min(others, kListed)), others);
    text += " of other sectors all run the other way";
  }
}

// The rules that a wall's link can break, in the order they are asked.
enum class LinkFault {
  none,
  walloutside,    // nextwall outside the table
  sectoroutside,  // nextsector outside the table
  nowall,         // a nextsector without a nextwall
  nosector,       // a nextwall without a nextsector
  ownwall,        // nextwall a wall of its own sector
  ownsector,      // nextsector its own sector
  notback,        // nextwall's nextwall another wall
  notreverse,     // nextwall not the reverse edge
  othersector,    // nextsector not the sector of nextwall
};

// The first rule that wall w's link breaks, by the owner of each wall and the map's edges.
// Inlined in the loops over every wall, where most links break none.
[[gnu::always_inline]] inline LinkFault linkfault(const Map& map,
                                                  const std::vector<int16_t>& owners,
                                                  const EdgeIndex& edges, int16_t w) {
  const walltype& a = map.wall(w);
  int16_t own = owners[static_cast<size_t>(w)];
  if (a.nextwall != -1 && !map.haswall(a.nextwall)) return LinkFault::walloutside;
  if (a.nextsector != -1 && !map.hassector(a.nextsector)) return LinkFault::sectoroutside;
  if (a.nextwall == -1) return LinkFault::nowall;
  if (a.nextsector == -1) return LinkFault::nosector;
  if (own != -1 && owners[static_cast<size_t>(a.nextwall)] == own) return LinkFault::ownwall;
  if (a.nextsector == own) return LinkFault::ownsector;
  if (map.wall(a.nextwall).nextwall != w) return LinkFault::notback;
  if (!edges.isreverse(w, a.nextwall)) return LinkFault::notreverse;
  if (a.nextsector != owners[static_cast<size_t>(a.nextwall)]) return LinkFault::othersector;
  return LinkFault::none;
}

// Whether wall w is linked, and its link breaks no rule.
bool soundlink(const Map& map, const std::vector<int16_t>& owners, const EdgeIndex& edges,
               int16_t w) {
  const walltype& a = map.wall(w);
  return (a.nextwall != -1 || a.nextsector != -1) &&
         linkfault(map, owners, edges, w) == LinkFault::none;
}

// Adds to `text` the rule that wall w's link breaks.
void appendfault(std::string& text, MapFacts& facts, int16_t w, LinkFault fault) {
  const Map& map = facts.map();
  const walltype& a = map.wall(w);
  switch (fault) {
    case LinkFault::none:
      return;
    case LinkFault::walloutside:
      appendformat(text, "nextwall %d lies outside the %d walls of the map", a.nextwall,
                   map.numwalls());
      return;
    case LinkFault::sectoroutside:
      appendformat(text, "nextsector %d lies outside the %d sectors of the map", a.nextsector,
                   map.numsectors());
      return;
    case LinkFault::nowall:
      appendformat(text, "nextsector %d without a nextwall", a.nextsector);
      return;
    case LinkFault::nosector:
      appendformat(text, "nextwall %d without a nextsector", a.nextwall);
      return;
    case LinkFault::ownwall:
      appendformat(text, "nextwall %d is a wall of its own sector %d", a.nextwall,
                   facts.owners()[static_cast<size_t>(w)]);
      return;
    case LinkFault::ownsector:
      appendformat(text, "nextsector %d is its own sector", a.nextsector);
      return;
    case LinkFault::notback:
      appendformat(text, "nextwall %d does not point back (its nextwall is %d)", a.nextwall,
                   map.wall(a.nextwall).nextwall);
      return;
    case LinkFault::notreverse:
      appendformat(text, "nextwall %d is not the reverse edge", a.nextwall);
      return;
    case LinkFault::othersector:
      appendformat(text, "nextsector %d, but its nextwall %d belongs to sector %d", a.nextsector,
                   a.nextwall, facts.owners()[static_cast<size_t>(a.nextwall)]);
      return;
  }
}

// The walls that two or more walls name as their nextwall, each with the walls that name it:
// those of claimed[i] are by[start[i] .. start[i + 1]), in ascending order.
struct Claims {
  std::vector<int16_t> claimed;
  std::vector<uint32_t> start{0};
  std::vector<int16_t> by;
};

// Counted first, so that only the walls claimed twice are gathered.
Claims claimedtwice(const Map& map) {
  std::vector<uint16_t> claims(map.walls.size(), 0);
  for (const walltype& a : map.walls) {
    if (map.haswall(a.nextwall)) ++claims[static_cast<size_t>(a.nextwall)];
  }
  Claims found;
  for (size_t w = 0; w < claims.size(); ++w) {
    if (claims[w] < 2) continue;
    found.claimed.push_back(static_cast<int16_t>(w));
    found.start.push_back(found.start.back() + claims[w]);
  }
  if (found.claimed.empty()) return found;
  std::vector<uint32_t> slot(map.walls.size());  // where the next claimer of a wall goes
  for (size_t i = 0; i < found.claimed.size(); ++i)
    slot[static_cast<size_t>(found.claimed[i])] = found.start[i];
  found.by.resize(found.start.back());
  for (int16_t c = 0; c < map.numwalls(); ++c) {
    int16_t next = map.wall(c).nextwall;
    if (map.haswall(next) && claims[static_cast<size_t>(next)] >= 2)
      found.by[slot[static_cast<size_t>(next)]++] = c;
  }
  return found;
}

std::vector<Finding> linkfindings(MapFacts& facts) {
  const Map& map = facts.map();
  std::vector<Finding> findings;
  const EdgeIndex& edges = facts.edges();
  const auto& owners = facts.owners();
  std::string text;  // each finding's text, made here and copied out at its length
  for (int16_t w = 0; w < map.numwalls(); ++w) {
    const walltype& a = map.wall(w);
    if (a.nextwall == -1 && a.nextsector == -1) continue;
    LinkFault fault = linkfault(map, owners, edges, w);
    if (fault == LinkFault::none) continue;
    if (pairedwith(map, edges, owners, w) != -1) continue;  // a zero-width pair
    text.clear();
    appendformat(text, "wall %d: ", w);
    appendfault(text, facts, w, fault);
    text += "; ";
    appendrightlink(text, facts, w);
    Records records{{Table::walls, w}};
    if (map.haswall(a.nextwall)) records.push_back({Table::walls, a.nextwall});
    findings.push_back({text, records});
  }
  // Of the walls that name one wall, all but the one it names back break a rule above: with
  // no finding so far, no wall is claimed twice.
  if (findings.empty()) return findings;
  Claims claims = claimedtwice(map);
  for (size_t i = 0; i < claims.claimed.size(); ++i) {
    int16_t w = claims.claimed[i];
    auto by = std::span(claims.by).subspan(claims.start[i], claims.start[i + 1] - claims.start[i]);
    Records records;
    records.reserve(by.size() + 1);
    records.push_back({Table::walls, w});
    for (int16_t c : by) records.push_back({Table::walls, c});
    text = "walls ";
    appendwalls(text, by.first(std::min(by.size(), kListed)), by.size());
    appendformat(text, " all have nextwall %d", w);
    findings.push_back({text, std::move(records)});
  }
  return findings;
}

}  // namespace

// The facts keep whether every link is sound, which the mend asks.
Group walllinks(MapFacts& facts) {
  Group group{Kind::walllinks, linkfindings(facts), {}, {}};
  facts.worked(Kind::walllinks, [&group] { return group.findings.empty(); });
  return group;
}

namespace {

// Overlapping sectors: a mutual link to one of several reverse edges in other sectors stays.
bool keepsoverlap(MapFacts& facts, size_t w) {
  const Map& map = facts.map();
  const auto& owners = facts.owners();
  int16_t next = map.walls[w].nextwall;
  if (!map.haswall(next) || map.wall(next).nextwall != static_cast<int16_t>(w)) return false;
  return owners[static_cast<size_t>(next)] != owners[w] &&
         facts.edges().isreverse(static_cast<int16_t>(w), next);
}

// The wall given a new link, and the mend told.
void relink(Fixing& fixing, size_t w, std::pair<int16_t, int16_t> link, int16_t owner) {
  walltype& wall = fixing.map().walls[w];
  int16_t oldwall = wall.nextwall, oldsector = wall.nextsector;
  wall.nextwall = link.first;
  wall.nextsector = link.second;
  Record record = fixing.wall(static_cast<int>(w));
  if (link.first == -1) {
    std::string look = showmask(wall);
    fixing.mend(Kind::walllinks, {record}, [oldwall, oldsector, look](const auto& names) {
      return format(
          "%s made solid: no one wall of another sector runs the other way (it had nextwall "
          "%d, nextsector %d)%s",
          names[0].c_str(), oldwall, oldsector, look.c_str());
    });
    return;
  }
  fixing.mend(Kind::walllinks, {record, fixing.wall(link.first)},
              [owner, oldwall, oldsector](const auto& names) {
                return format(
                    "%s linked to %s of sector %d, its reverse edge (it had nextwall %d, "
                    "nextsector %d)",
                    names[0].c_str(), names[1].c_str(), owner, oldwall, oldsector);
              });
}

// The nextwall that a portal kept as it is names: its own where that is a wall of its
// nextsector, else the first wall of that sector that runs the other way along it, so that
// the engine, which reads the wall a portal names, reads one of the sector it opens into.
int16_t namedin(const Map& map, const std::vector<int16_t>& owners, int16_t w,
                const EdgeIndex& edges) {
  const walltype& wall = map.wall(w);
  if (map.haswall(wall.nextwall) && owners[static_cast<size_t>(wall.nextwall)] == wall.nextsector)
    return wall.nextwall;
  int16_t named = wall.nextwall;
  edges.forreverse(w, 0, map.numwalls(), [&](int16_t r) {
    if (owners[static_cast<size_t>(r)] != wall.nextsector) return false;
    named = r;
    return true;
  });
  return named;
}

struct Rebuilt {
  std::vector<std::pair<int16_t, int16_t>> links;  // of each wall
  std::vector<int16_t> forpairs;  // walls whose links are kept for the zero-width pairs' mend
};

// A wall pairs with its only reverse edge in another sector when that wall's only reverse
// edge is this one, if either of them is linked at all; the other linked walls become solid.
// A sound link is the one that pairing makes, so only the others are worked out: a wall that
// nothing links to pairs with none that is linked soundly (that one has two reverse edges in
// other sectors then), and is linked when its partner is worked out.
Rebuilt rebuiltlinks(MapFacts& facts) {
  const Map& map = facts.map();
  const auto& owners = facts.owners();
  const EdgeIndex& edges = facts.edges();
  size_t n = map.walls.size();
  std::vector<bool> inscope(n, false);
  Rebuilt rebuilt{std::vector<std::pair<int16_t, int16_t>>(n), {}};
  auto& links = rebuilt.links;
  for (size_t w = 0; w < n; ++w) {
    const walltype& wall = map.walls[w];
    links[w] = {wall.nextwall, wall.nextsector};
    if (wall.nextwall != -1 || wall.nextsector != -1) inscope[w] = true;
    if (wall.nextwall >= 0 && static_cast<size_t>(wall.nextwall) < n)
      inscope[static_cast<size_t>(wall.nextwall)] = true;
  }
  constexpr int16_t kUnasked = -2;
  std::vector<int16_t> only(n, kUnasked);  // each wall's one reverse edge in another sector
  auto onlyof = [&](int16_t w) {
    int16_t& r = only[static_cast<size_t>(w)];
    if (r == kUnasked) r = onlyotherreverse(edges, owners, w);
    return r;
  };
  for (size_t w = 0; w < n; ++w) {
    auto wall = static_cast<int16_t>(w);
    if (!inscope[w] || soundlink(map, owners, edges, wall)) continue;
    int16_t p = onlyof(wall);
    if (p != -1 && onlyof(p) != wall) p = -1;
    // A wall of a zero-width pair of its sector is linked to no other sector: where one of
    // the pair is solid, the pairs' mend made the line solid, and linked it would open.
    if (p != -1 && (inownpair(edges, owners, wall) || inownpair(edges, owners, p))) p = -1;
    if (p != -1 && !inscope[static_cast<size_t>(p)])
      links[static_cast<size_t>(p)] = {wall, owners[w]};
    // A pair of portals in one sector stays: the zero-width pairs' mend has it, and made
    // solid it would stop what passed there.
    if (portalpartner(map, edges, owners, wall) != -1) {
      rebuilt.forpairs.push_back(wall);
      links[w].first = namedin(map, owners, wall, edges);
      continue;
    }
    if (p != -1) {
      links[w] = {p, owners[static_cast<size_t>(p)]};
    } else if (!keepsoverlap(facts, w)) {
      links[w] = {-1, -1};
    }
  }
  return rebuilt;
}

}  // namespace

bool mendwalllinks(Fixing& fixing) {
  MapFacts& facts = fixing.facts();
  // Links that the check of these facts found sound are those the rebuild would make.
  if (const bool* sound = facts.kept<bool>(Kind::walllinks); sound != nullptr && *sound)
    return false;
  auto [links, forpairs] = rebuiltlinks(facts);
  const auto& owners = facts.owners();
  for (int16_t w : forpairs) {
    fixing.leave(Kind::walllinks, {fixing.wall(w)},
                 "one of two portals of its sector along one line, left to the zero-width "
                 "pairs' mend");
  }
  bool relinked = false;
  const Map& map = fixing.map();
  for (size_t w = 0; w < links.size(); ++w) {
    // A link kept as it stands may name a wall beyond the table, which has no owner.
    const walltype& wall = map.walls[w];
    if (links[w] == std::pair(wall.nextwall, wall.nextsector)) continue;
    int16_t owner =
        links[w].first == -1 ? int16_t{-1} : owners[static_cast<size_t>(links[w].first)];
    relink(fixing, w, links[w], owner);
    relinked = true;
  }
  if (relinked) fixing.relinked();
  return false;
}

}  // namespace torvanel::check
