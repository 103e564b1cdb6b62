// Wall links: nextwall and nextsector outside their tables or set on one side only, a link
// into the wall's own sector, not pointing back, claimed twice, not the reverse edge,
// nextsector not the sector of nextwall. --fix rebuilds the links from the corners.
#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/kinds/kinds.h"

namespace torvanel::check {
namespace {

// A list of walls as the report names them: the first few, then how many more, so that no
// wall is named in a number of lines that grows with the map.
constexpr size_t kListed = 4;
std::string walllist(const std::vector<int16_t>& walls) {
  std::string list;
  for (size_t i = 0; i < walls.size() && i < kListed; ++i)
    list += (i == 0 ? "" : ", ") + std::to_string(walls[i]);
  if (walls.size() > kListed) list += format(" and %zu more", walls.size() - kListed);
  return list;
}

// What a wall's link should be, from the walls of other sectors that run the other way.
std::string rightlink(MapFacts& facts, int16_t w) {
  auto others = otherreverse(facts.edges(), facts.owners(), w);
  if (others.empty()) {
    return "no wall of another sector runs the other way: nextwall and nextsector should be -1";
  }
  if (others.size() == 1) {
    int16_t r = others[0];
    int16_t owner = facts.owners()[static_cast<size_t>(r)];
    return format("the reverse edge is wall %d of sector %d: nextwall should be %d, nextsector %d",
                  r, owner, r, owner);
  }
  return "walls " + walllist(others) + " of other sectors all run the other way";
}

// The first rule that wall w's link breaks, or an empty text.
std::string linkfault(MapFacts& facts, int16_t w) {
  const Map& map = facts.map();
  const auto& owners = facts.owners();
  const walltype& a = map.wall(w);
  int16_t own = owners[static_cast<size_t>(w)];
  if (a.nextwall != -1 && !map.haswall(a.nextwall))
    return format("nextwall %d lies outside the %d walls of the map", a.nextwall, map.numwalls());
  if (a.nextsector != -1 && !map.hassector(a.nextsector))
    return format("nextsector %d lies outside the %d sectors of the map", a.nextsector,
                  map.numsectors());
  if (a.nextwall == -1) return format("nextsector %d without a nextwall", a.nextsector);
  if (a.nextsector == -1) return format("nextwall %d without a nextsector", a.nextwall);
  if (own != -1 && owners[static_cast<size_t>(a.nextwall)] == own)
    return format("nextwall %d is a wall of its own sector %d", a.nextwall, own);
  if (a.nextsector == own) return format("nextsector %d is its own sector", a.nextsector);
  const walltype& b = map.wall(a.nextwall);
  if (b.nextwall != w)
    return format("nextwall %d does not point back (its nextwall is %d)", a.nextwall, b.nextwall);
  if (!facts.edges().isreverse(w, a.nextwall))
    return format("nextwall %d is not the reverse edge", a.nextwall);
  int16_t facing = owners[static_cast<size_t>(a.nextwall)];
  if (a.nextsector != facing)
    return format("nextsector %d, but its nextwall %d belongs to sector %d", a.nextsector,
                  a.nextwall, facing);
  return {};
}

// The walls that name w as their nextwall, for each w named by two or more: counted first, so
// that only those are gathered.
std::vector<std::pair<int16_t, std::vector<int16_t>>> claimedtwice(const Map& map) {
  std::vector<uint16_t> claims(map.walls.size(), 0);
  for (const walltype& a : map.walls) {
    if (map.haswall(a.nextwall)) ++claims[static_cast<size_t>(a.nextwall)];
  }
  std::vector<int32_t> slot(map.walls.size(), -1);
  std::vector<std::pair<int16_t, std::vector<int16_t>>> claimed;
  for (int16_t w = 0; w < map.numwalls(); ++w) {
    if (claims[static_cast<size_t>(w)] < 2) continue;
    slot[static_cast<size_t>(w)] = static_cast<int32_t>(claimed.size());
    claimed.push_back({w, {}});
  }
  for (int16_t c = 0; c < map.numwalls(); ++c) {
    int16_t next = map.wall(c).nextwall;
    if (map.haswall(next) && slot[static_cast<size_t>(next)] != -1)
      claimed[static_cast<size_t>(slot[static_cast<size_t>(next)])].second.push_back(c);
  }
  return claimed;
}

std::vector<Finding> linkfindings(MapFacts& facts) {
  const Map& map = facts.map();
  std::vector<Finding> findings;
  const EdgeIndex& edges = facts.edges();
  const auto& owners = facts.owners();
  for (int16_t w = 0; w < map.numwalls(); ++w) {
    const walltype& a = map.wall(w);
    if (a.nextwall == -1 && a.nextsector == -1) continue;
    if (pairedwith(map, edges, owners, w) != -1) continue;  // a zero-width pair
    std::string fault = linkfault(facts, w);
    if (fault.empty()) continue;
    std::vector<Record> records =
        map.haswall(a.nextwall) ? std::vector<Record>{{Table::walls, w}, {Table::walls, a.nextwall}}
                                : std::vector<Record>{{Table::walls, w}};
    findings.push_back({format("wall %d: %s; %s", w, fault.c_str(), rightlink(facts, w).c_str()),
                        std::move(records)});
  }
  for (const auto& [w, claimers] : claimedtwice(map)) {
    std::vector<Record> records;
    records.reserve(claimers.size() + 1);
    records.push_back({Table::walls, w});
    for (int16_t c : claimers) records.push_back({Table::walls, c});
    findings.push_back({format("walls %s all have nextwall %d", walllist(claimers).c_str(), w),
                        std::move(records)});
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

void relink(Fixing& fixing, size_t w, std::pair<int16_t, int16_t> link, int16_t owner) {
  walltype& wall = fixing.map().walls[w];
  if (link == std::pair(wall.nextwall, wall.nextsector)) return;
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

// A wall pairs with its only reverse edge in another sector when that wall's only reverse
// edge is this one, if either of them is linked at all; the other linked walls become solid.
std::vector<std::pair<int16_t, int16_t>> rebuiltlinks(MapFacts& facts) {
  const Map& map = facts.map();
  const auto& owners = facts.owners();
  const EdgeIndex& edges = facts.edges();
  size_t n = map.walls.size();
  std::vector<bool> inscope(n, false);
  std::vector<int16_t> only(n);  // each wall's one reverse edge in another sector, or -1
  for (size_t w = 0; w < n; ++w) {
    const walltype& wall = map.walls[w];
    if (wall.nextwall != -1 || wall.nextsector != -1) inscope[w] = true;
    if (wall.nextwall >= 0 && static_cast<size_t>(wall.nextwall) < n)
      inscope[static_cast<size_t>(wall.nextwall)] = true;
    only[w] = onlyotherreverse(edges, owners, static_cast<int16_t>(w));
  }
  auto partner = [&](size_t w) -> int16_t {
    int16_t r = only[w];
    return r != -1 && only[static_cast<size_t>(r)] == static_cast<int16_t>(w) ? r : int16_t{-1};
  };
  std::vector<std::pair<int16_t, int16_t>> links(n);
  for (size_t w = 0; w < n; ++w) {
    const walltype& wall = map.walls[w];
    links[w] = {wall.nextwall, wall.nextsector};
    if (pairedwith(map, edges, owners, static_cast<int16_t>(w)) != -1) continue;
    int16_t p = partner(w);
    if (p != -1 && (inscope[w] || inscope[static_cast<size_t>(p)])) {
      links[w] = {p, owners[static_cast<size_t>(p)]};
    } else if (inscope[w] && !keepsoverlap(facts, w)) {
      links[w] = {-1, -1};
    }
  }
  return links;
}

}  // namespace

bool mendwalllinks(Fixing& fixing) {
  MapFacts& facts = fixing.facts();
  // Links that the check of these facts found sound are those the rebuild would make.
  if (const bool* sound = facts.kept<bool>(Kind::walllinks); sound != nullptr && *sound)
    return false;
  auto links = rebuiltlinks(facts);
  const auto& owners = facts.owners();
  for (size_t w = 0; w < links.size(); ++w) {
    int16_t owner =
        links[w].first == -1 ? int16_t{-1} : owners[static_cast<size_t>(links[w].first)];
    relink(fixing, w, links[w], owner);
  }
  return false;
}

}  // namespace torvanel::check
