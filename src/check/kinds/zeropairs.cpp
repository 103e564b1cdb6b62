// Zero-width pairs: two walls of one sector, each the other's reverse. WAD2MAP writes a Doom
// line with one sector on both sides so, the two walls linked to each other. The engine takes
// any wall with a nextsector for a portal, whatever its nextwall says: where both walls of a
// pair are portals, it draws nothing there but the overpicnum of a masked wall, and lets the
// player, sight and shots through unless a wall's bits stop them. --fix removes such a pair
// when it is open, joining or splitting its loops as the pair did; one that blocks or shows a
// fence becomes the two sides of a sector one unit wide, so that it still does, and no wall is
// linked into its own sector. A pair with a solid wall stops everything, as two solid walls do.
#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>

#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/kinds/kinds.h"
#include "check/walls.h"
#include "game/rules.h"
#include "map/tags.h"

namespace torvanel::check {
namespace {

struct ZeroPair {
  int16_t sector, a, b;  // a < b
  bool portals;          // both walls have a nextsector
  bool linked;           // to each other, both ways
};

bool blocks(const walltype& a, const walltype& b) {
  return ((a.cstat | b.cstat) & kBlockingWall) != 0;
}
bool masks(const walltype& w) {
  return (w.cstat & kMaskedWall) != 0 && w.overpicnum != 0;
}

bool isportal(const Map& map, const walltype& w) {
  return map.hassector(w.nextsector);
}

bool isopen(const walltype& a, const walltype& b) {
  return !blocks(a, b) && !masks(a) && !masks(b);
}

std::string what(const walltype& a, const walltype& b) {
  bool blocking = blocks(a, b), masked = masks(a) || masks(b);
  if (blocking && masked) return "blocking, masked";
  return blocking ? "blocking" : masked ? "masked" : "open";
}

// The walls of each sector filed by the line they run along, either way, in a hash table with
// linear probing. The walls of a line that wait for a partner all run one way (two that ran
// opposite ways would have paired), oldest first.
class WaitingWalls {
 public:
  WaitingWalls(const Map& map, const std::vector<int16_t>& owners)
      : map_(map),
        owners_(owners),
        oldest_(map.walls.size(), -1),
        newest_(map.walls.size(), -1),
        after_(map.walls.size(), -1) {
    // At most half full: the lines of a map share corners, and their keys crowd together.
    size_t slots = std::bit_ceil(std::max<size_t>(4, 2 * map.walls.size()));
    shift_ = 64 - std::countr_zero(slots);
    slots_.assign(slots, -1);
  }
  // The oldest waiting wall that runs the other way along w's line, in w's sector, taken from
  // the wait; or -1, and w waits. w's point2 lies in the table.
  int16_t pair(int16_t w) {
    uint64_t from = EdgeIndex::corner(map_.wall(w));
    uint64_t to = EdgeIndex::corner(map_.wall(map_.wall(w).point2));
    int16_t own = owners_[static_cast<size_t>(w)];
    size_t mask = slots_.size() - 1;
    size_t slot = slotof(std::min(from, to), std::max(from, to), own);
    while (slots_[slot] != -1 && !online(slots_[slot], own, from, to)) slot = (slot + 1) & mask;
    if (slots_[slot] == -1) slots_[slot] = w;
    auto line = static_cast<size_t>(slots_[slot]);
    int16_t oldest = oldest_[line];
    if (oldest != -1 && EdgeIndex::corner(map_.wall(oldest)) == to) {  // runs the other way
      oldest_[line] = after_[static_cast<size_t>(oldest)];
      return oldest;
    }
    if (oldest == -1) {
      oldest_[line] = w;
    } else {
      after_[static_cast<size_t>(newest_[line])] = w;
    }
    newest_[line] = w;
    return -1;
  }

 private:
  // Whether wall `line` of sector `own` runs between corners from and to, either way.
  bool online(int16_t line, int16_t own, uint64_t from, uint64_t to) const {
    if (owners_[static_cast<size_t>(line)] != own) return false;
    uint64_t a = EdgeIndex::corner(map_.wall(line));
    uint64_t b = EdgeIndex::corner(map_.wall(map_.wall(line).point2));
    return (a == from && b == to) || (a == to && b == from);
  }
  size_t slotof(uint64_t low, uint64_t high, int16_t own) const {
    uint64_t key = (low ^ std::rotl(high, 29)) + static_cast<uint16_t>(own);
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> shift_);
  }
  const Map& map_;
  const std::vector<int16_t>& owners_;
  int shift_ = 62;
  std::vector<int16_t> slots_;  // the first wall filed on each line, -1 for an empty slot
  // By a line's first wall: its oldest and newest waiting walls, -1 for none.
  std::vector<int16_t> oldest_, newest_;
  std::vector<int16_t> after_;  // the wall that waits after each one, -1 for none
};

// Each wall in at most one pair, with the first reverse edge after it in its own sector;
// worked out once for the facts, which the check and the mend ask. A sector's walls taken in
// ascending order, each pairs with the oldest waiting wall that runs the other way along its
// line.
const std::vector<ZeroPair>& findpairs(MapFacts& facts) {
  return facts.worked(Kind::zeropairs, [&facts] {
    const Map& map = facts.map();
    const auto& owners = facts.owners();
    const EdgeIndex& edges = facts.edges();
    const SectorIndex& index = facts.index();
    WaitingWalls waiting(map, owners);
    std::vector<ZeroPair> pairs;
    for (int16_t s = 0; s < map.numsectors(); ++s) {
      if (!index.readable(s)) continue;  // then each point2 of its walls lies in the table
      const sectortype& sector = map.sector(s);
      for (int w : SectorWalls(sector)) {
        if (owners[static_cast<size_t>(w)] != s) continue;  // an earlier sector's wall
        int16_t partner = waiting.pair(static_cast<int16_t>(w));
        if (partner == -1) continue;
        bool linked = pairedwith(map, edges, owners, partner) == w;
        bool portals = isportal(map, map.wall(partner)) && isportal(map, map.wall(w));
        pairs.push_back({s, partner, static_cast<int16_t>(w), portals, linked});
      }
    }
    std::sort(pairs.begin(), pairs.end(),
              [](const ZeroPair& l, const ZeroPair& r) { return l.a < r.a; });
    return pairs;
  });
}

}  // namespace

Group zeropairs(MapFacts& facts) {
  const Map& map = facts.map();
  Group group{Kind::zeropairs, {}, {}, {}};
  const std::vector<ZeroPair>& pairs = findpairs(facts);
  group.findings.reserve(pairs.size());
  for (const ZeroPair& pair : pairs) {
    const walltype& a = map.wall(pair.a);
    const walltype& b = map.wall(pair.b);
    std::string how = !pair.portals ? std::string("solid, drawn from both sides")
                      : pair.linked ? what(a, b) + ", linked to each other"
                                    : what(a, b) + ", portals not linked to each other";
    group.findings.push_back(
        {format("sector %d: walls %d and %d run both ways along one line, a zero-width pair (%s)",
                pair.sector, pair.a, pair.b, how.c_str()),
         {{Table::walls, pair.a}, {Table::walls, pair.b}}});
  }
  return group;
}

namespace {

struct Place {
  size_t loop, at;
};

// Where the walls of the drawn sectors lie, by their identities: each sector's found once,
// and found again where a mend has moved them since, so that a pass over many pairs of one
// sector does not search the sector for each. A place is taken only where the wall there is
// still the one asked for.
class Places {
 public:
  explicit Places(Drawing& drawing) : drawing_(drawing) {}
  Place of(int16_t s, int id) {
    DrawnSector& sector = drawing_[static_cast<size_t>(s)];
    auto& known = known_[s];
    auto at = known.find(id);
    if (at == known.end() || !holdsat(sector, at->second, id)) {
      known.clear();
      for (size_t l = 0; l < sector.loops.size(); ++l) {
        for (size_t i = 0; i < sector.loops[l].size(); ++i)
          known.emplace(sector.loops[l][i].id, Place{l, i});
      }
      at = known.find(id);
      if (at == known.end()) return {SIZE_MAX, SIZE_MAX};
    }
    return at->second;
  }
  bool has(int16_t s, int id) { return of(s, id).loop != SIZE_MAX; }

 private:
  static bool holdsat(const DrawnSector& sector, Place p, int id) {
    return p.loop < sector.loops.size() && p.at < sector.loops[p.loop].size() &&
           sector.loops[p.loop][p.at].id == id;
  }
  Drawing& drawing_;
  std::unordered_map<int16_t, std::unordered_map<int, Place>> known_;
};

// The walls of a sector's loops as rings of successors, out of which open pairs are cut one
// after another, each in time that does not grow with its loop: the wall before a pair's
// wall goes on along the wall after its partner. A loop of the two goes, a spike is cut out
// of its loop, a slit splits its loop in two, a pair between two loops joins them. Which loop
// a wall is on is a label, changed on the smaller side of each join or split.
class Cutter {
 public:
  explicit Cutter(const DrawnSector& sector) {
    for (const DrawnLoop& loop : sector.loops) {
      size_t first = walls_.size();
      for (size_t i = 0; i < loop.size(); ++i) {
        at_.emplace(loop[i].id, walls_.size());
        walls_.push_back(loop[i]);
        next_.push_back(i + 1 < loop.size() ? walls_.size() : first);
        prev_.push_back(i > 0 ? walls_.size() - 2 : first + loop.size() - 1);
        label_.push_back(sizes_.size());
      }
      sizes_.push_back(loop.size());
    }
    gone_.resize(walls_.size());
  }

  // Cuts out the pair of walls a and b (identities); returns its shape.
  std::string cut(int a, int b) {
    size_t pa = at_.at(a), pb = at_.at(b);
    size_t la = label_[pa], lb = label_[pb];
    gone_[pa] = gone_[pb] = true;
    if (la != lb) {
      size_t v = next_[pb], u = prev_[pb], y = next_[pa], x = prev_[pa];
      link(x, v);
      link(u, y);
      bool bsmaller = sizes_[lb] <= sizes_[la];
      sizes_[bsmaller ? la : lb] = sizes_[la] + sizes_[lb] - 2;
      // The smaller loop's walls run from v to u (b's) or from y to x (a's).
      relabel(bsmaller ? v : y, bsmaller ? y : v, bsmaller ? la : lb);
      return "that joined two loops";
    }
    if (sizes_[la] == 2) {
      sizes_[la] = 0;
      return "a loop of two walls";
    }
    sizes_[la] -= 2;
    if (next_[pa] == pb || next_[pb] == pa) {
      size_t first = next_[pa] == pb ? pa : pb, second = first == pa ? pb : pa;
      link(prev_[first], next_[second]);
      return "a spike";
    }
    size_t v = next_[pb], u = prev_[pb], y = next_[pa], x = prev_[pa];
    link(x, v);
    link(u, y);
    // The loop from v back to x and the one from y back to u: the shorter gets a label of
    // its own, found by walking both at once.
    size_t i = v, j = y;
    while (next_[i] != v && next_[j] != y) i = next_[i], j = next_[j];
    size_t shorter = next_[i] == v ? v : y;
    size_t count = 1;
    for (size_t k = next_[shorter]; k != shorter; k = next_[k]) ++count;
    sizes_[la] -= count;
    sizes_.push_back(count);
    relabel(shorter, shorter, sizes_.size() - 1);
    return "a slit";
  }

  // The loops left, each from its first wall in the sector's order, in that order.
  void into(DrawnSector& sector) const {
    sector.loops.clear();
    std::vector<bool> drawn(walls_.size());
    for (size_t p = 0; p < walls_.size(); ++p) {
      if (gone_[p] || drawn[p]) continue;
      DrawnLoop& loop = sector.loops.emplace_back();
      for (size_t k = p; !drawn[k]; k = next_[k]) {
        drawn[k] = true;
        loop.push_back(walls_[k]);
      }
    }
  }

 private:
  void link(size_t from, size_t to) {
    next_[from] = to;
    prev_[to] = from;
  }
  // The walls from `start` on, up to `stop` (the whole loop where the two are one), labelled
  // `label`.
  void relabel(size_t start, size_t stop, size_t label) {
    size_t k = start;
    do {
      label_[k] = label;
      k = next_[k];
    } while (k != stop);
  }

  std::vector<DrawnWall> walls_;  // the sector's, loop after loop
  std::vector<size_t> next_, prev_, label_;
  std::vector<size_t> sizes_;  // of each label's loop
  std::vector<bool> gone_;
  std::unordered_map<int, size_t> at_;  // each wall's place in walls_, by identity
};

// The segments that a sector one unit wide must keep clear of: the map's walls, filed by
// their boxes.
class Clearance {
 public:
  explicit Clearance(const Map& map) : Clearance(wallsof(map)) {}
  explicit Clearance(std::vector<std::array<Point, 2>> segments) : segments_(std::move(segments)) {}
  // The segments within a unit of the box of p and q, which is all that a sector beside the
  // line from p to q can meet, in the order of the map's walls. The first questions scan the
  // segments; filing them in a grid costs about as much as a dozen scans, and is done once
  // the questions pass that.
  Clearance near(Point p, Point q) const {
    Box box;
    box.add({std::min(p.x, q.x) - kScale, std::min(p.y, q.y) - kScale});
    box.add({std::max(p.x, q.x) + kScale, std::max(p.y, q.y) + kScale});
    auto meets = [&box](const std::array<Point, 2>& s) {
      return std::max(s[0].x, s[1].x) >= box.low.x && std::min(s[0].x, s[1].x) <= box.high.x &&
             std::max(s[0].y, s[1].y) >= box.low.y && std::min(s[0].y, s[1].y) <= box.high.y;
    };
    if (!grid_ && ++asked_ > kScansBeforeGrid) grid_.emplace(boxesof(segments_));
    std::vector<std::array<Point, 2>> found;
    if (!grid_) {
      std::copy_if(segments_.begin(), segments_.end(), std::back_inserter(found), meets);
      return Clearance(std::move(found));
    }
    std::vector<size_t> met;
    grid_->near(box, [&](size_t i) {
      if (meets(segments_[i])) met.push_back(i);
      return false;
    });
    std::sort(met.begin(), met.end());
    met.erase(std::unique(met.begin(), met.end()), met.end());
    for (size_t i : met) found.push_back(segments_[i]);
    return Clearance(std::move(found));
  }
  // Whether the segment from `from` to `to` meets no segment but at `from`, where walls may
  // end.
  bool clear(Point from, Point to) const {
    return std::all_of(segments_.begin(), segments_.end(), [&](const auto& s) {
      if (!segmentsmeet(from, to, s[0], s[1])) return true;
      if (s[0] != from && s[1] != from) return false;
      Point other = s[0] == from ? s[1] : s[0];
      return turn(from, to, other) != 0 ||
             (!segmentsmeet(from, to, other, other) && !segmentsmeet(s[0], s[1], to, to));
    });
  }
  // Whether the segment from `from` to `to` meets no segment but one that ends at `to` or
  // passes through `from`, and runs along it nowhere.
  bool clearbut(Point from, Point to) const {
    return std::all_of(segments_.begin(), segments_.end(), [&](const auto& s) {
      if (!segmentsmeet(from, to, s[0], s[1])) return true;
      if (turn(from, to, s[0]) == 0 && turn(from, to, s[1]) == 0) return false;
      return s[0] == to || s[1] == to || turn(s[0], s[1], from) == 0;
    });
  }
  // Whether no corner lies inside the triangle pqr.
  bool empty(Point p, Point q, Point r) const {
    return std::none_of(segments_.begin(), segments_.end(), [&](const auto& s) {
      return std::any_of(s.begin(), s.end(), [&](Point c) {
        Area t1 = turn(p, q, c), t2 = turn(q, r, c), t3 = turn(r, p, c);
        return (t1 > 0 && t2 > 0 && t3 > 0) || (t1 < 0 && t2 < 0 && t3 < 0);
      });
    });
  }

 private:
  static std::vector<std::array<Point, 2>> wallsof(const Map& map) {
    std::vector<std::array<Point, 2>> walls;
    for (int16_t w = 0; w < map.numwalls(); ++w) walls.push_back({startof(map, w), endof(map, w)});
    return walls;
  }
  static std::vector<Box> boxesof(const std::vector<std::array<Point, 2>>& segments) {
    std::vector<Box> boxes(segments.size());
    for (size_t i = 0; i < segments.size(); ++i) {
      for (Point end : segments[i]) boxes[i].add(end);
    }
    return boxes;
  }
  static constexpr int kScansBeforeGrid = 12;
  std::vector<std::array<Point, 2>> segments_;
  mutable int asked_ = 0;                // questions to near()
  mutable std::optional<BoxGrid> grid_;  // of segments_' boxes, once built
};

// A new sector one unit wide between the walls of a pair: the triangle of the pair's line,
// from p to q, and a corner c one unit from q, left of that line. `first` is the wall that runs
// from p to q; the corner goes in before the other one.
struct Thin {
  int16_t first, second;
  Point p, q, c;
  std::array<int32_t, 2> corner;
  Area side;  // twice the triangle's area, negative: the larger its size, the farther c lies
};

// Whether two new sectors keep clear of each other: neither's new sides meet the other's but
// where they start, and no corner of one lies inside the other.
bool apart(const Thin& one, const Thin& other) {
  auto clearof = [](const Thin& t, const Thin& sides) {
    Clearance around({{sides.q, sides.c}, {sides.c, sides.p}});
    return around.clear(t.q, t.c) && around.clear(t.p, t.c) && around.empty(t.p, t.q, t.c);
  };
  return clearof(one, other) && clearof(other, one);
}

// Whether the loop of sector s that holds wall w runs the other way round from what its
// nesting makes it: an outline counter-clockwise, a hole clockwise.
bool drawnwrong(MapFacts& facts, int16_t s, int16_t w) {
  auto loops = facts.loops(s);
  Nesting nesting = facts.nesting(s);
  for (size_t i = 0; i < loops.size(); ++i) {
    if (w < loops[i].first || w > loops[i].last) continue;
    bool outline = nesting.depth[i] % 2 == 0;
    return loops[i].area2 != 0 && (loops[i].area2 > 0) != outline;
  }
  return false;
}

// The corners one unit from either end of the pair's line, on either side of it, where a new
// sector between the pair's walls fits: inside sector s and no other and the editor's grid,
// clear of every wall of the map. Both ends and both sides are tried, so that which wall of the
// pair comes first, and which way the map is turned, do not choose among them.
std::vector<Thin> thincorners(MapFacts& facts, const Clearance& clearance, int16_t s, int16_t wa,
                              int16_t wb) {
  const Map& map = facts.map();
  std::vector<Thin> found;
  // The new sector goes on the side of the pair where the loop's walls keep it out of their
  // sector: the other side in a loop drawn the other way round, which the winding's mend
  // turns later, the new sector with it.
  Area sideofsector = drawnwrong(facts, s, wa) ? -1 : 1;
  // The same segments lie near the line whichever way it is taken.
  Clearance around = clearance.near(startof(map, wa), startof(map, wb));
  for (auto [first, second] : {std::pair(wa, wb), std::pair(wb, wa)}) {
    const walltype& a = map.wall(first);
    const walltype& b = map.wall(second);
    Point p = mappoint(a.x, a.y), q = mappoint(b.x, b.y);
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        int64_t x = int64_t{b.x} + dx, y = int64_t{b.y} + dy;
        if (!ingrid(x, y)) continue;
        std::array<int32_t, 2> corner{static_cast<int32_t>(x), static_cast<int32_t>(y)};
        Point c = mappoint(corner[0], corner[1]);
        Area side = turn(p, q, c) * sideofsector;
        if (side >= 0 || !facts.index().holds(s, c) || facts.index().sectorat(c, s)) continue;
        if (around.clear(q, c) && around.clear(p, c) && around.empty(p, q, c))
          found.push_back({first, second, p, q, c, corner, side});
      }
    }
  }
  return found;
}

// Of each pair's corners, the farthest from its line that keeps clear of every corner that
// another pair may take: a choice that the order of the pairs does not change. A pair whose
// corners all meet another's gets none, and nor does the other where it has no corner besides.
std::vector<std::optional<Thin>> choosecorners(const std::vector<std::vector<Thin>>& corners) {
  // The box of each pair's corners and line: two pairs whose boxes do not meet keep apart.
  std::vector<Box> boxes(corners.size());
  for (size_t i = 0; i < corners.size(); ++i) {
    for (const Thin& t : corners[i]) {
      for (Point c : {t.p, t.q, t.c}) boxes[i].add(c);
    }
  }
  BoxGrid grid(boxes);
  std::vector<std::optional<Thin>> chosen(corners.size());
  std::vector<size_t> seen(corners.size(), SIZE_MAX);  // by the pair whose neighbours took it
  for (size_t i = 0; i < corners.size(); ++i) {
    if (corners[i].empty()) continue;
    std::vector<size_t> near;
    grid.near(boxes[i], [&](size_t j) {
      if (j != i && seen[j] != i && !corners[j].empty() && boxes[i].meets(boxes[j])) {
        seen[j] = i;
        near.push_back(j);
      }
      return false;
    });
    for (const Thin& mine : corners[i]) {
      bool safe = true;
      for (size_t j : near) {
        for (const Thin& theirs : corners[j]) safe = safe && apart(mine, theirs);
      }
      if (safe && (!chosen[i] || mine.side < chosen[i]->side)) chosen[i] = mine;
    }
  }
  return chosen;
}

// The pair as two sides of a new sector one unit wide: a wall from q to the new corner goes
// in before b, b starts at that corner, and the new sector's three walls face a, the new wall
// and b.
int thinsector(Fixing& fixing, Drawing& drawing, Places& places, int16_t s, int a, int b,
               std::array<int32_t, 2> corner) {
  DrawnSector& sector = drawing[static_cast<size_t>(s)];
  Place pb = places.of(s, b);
  DrawnLoop& loop = sector.loops[pb.loop];
  DrawnWall& wb = loop[pb.at];
  DrawnWall shortside = wb;
  shortside.id = fixing.newwall();
  shortside.wall.cstat = static_cast<int16_t>(wb.wall.cstat & ~kMaskedWall);
  wb.wall.x = corner[0];
  wb.wall.y = corner[1];
  Place pa = places.of(s, a);
  const DrawnWall wa = sector.loops[pa.loop][pa.at];
  DrawnSector thin{sector.sector, fixing.newsector(), {{}}};
  auto facing = [&](const DrawnWall& other, int32_t x, int32_t y) {
    DrawnWall d = other;
    d.id = fixing.newwall();
    d.wall.x = x;
    d.wall.y = y;
    d.next = other.id;
    d.follows = true;
    return d;
  };
  DrawnWall t1 = facing(wb, wa.wall.x, wa.wall.y);
  DrawnWall t2 = facing(shortside, corner[0], corner[1]);
  DrawnWall t3 = facing(wa, shortside.wall.x, shortside.wall.y);
  thin.loops[0] = {t1, t2, t3};
  auto link = [](DrawnWall& d, const DrawnWall& to) {
    d.next = to.id;
    d.follows = true;
  };
  link(wb, t1);
  link(shortside, t2);
  link(sector.loops[pa.loop][pa.at], t3);
  loop.insert(loop.begin() + static_cast<ptrdiff_t>(pb.at), shortside);
  int thinid = thin.id;
  drawing.push_back(std::move(thin));
  return thinid;
}

// A pair that ends at a corner where another wall of its sector starts: a spike out of a
// loop, or a line drawn both ways that touches a loop at one end. A sector one unit wide
// between its walls would touch that loop at the corner, which the editor cannot wind; the
// sector cut for it instead runs from the tip to a point of a solid wall beside the base,
// so that the loop goes round it.
struct Spike {
  int16_t out, back;  // out runs from the base to the tip, back returns
};

// How many walls of each pair's sector start at each corner, counted once for all the pairs.
class Starts {
 public:
  Starts(const Map& map, const std::vector<ZeroPair>& pairs) {
    std::set<int16_t> sectors;
    for (const ZeroPair& p : pairs) sectors.insert(p.sector);
    for (int16_t s : sectors) {
      for (int w : SectorWalls(map.sector(s)))
        corners_.push_back(
            {s, map.walls[static_cast<size_t>(w)].x, map.walls[static_cast<size_t>(w)].y});
    }
    std::sort(corners_.begin(), corners_.end());
  }
  size_t at(int16_t s, const walltype& corner) const {
    auto [from, to] =
        std::equal_range(corners_.begin(), corners_.end(), std::tuple(s, corner.x, corner.y));
    return static_cast<size_t>(to - from);
  }

 private:
  std::vector<std::tuple<int16_t, int32_t, int32_t>> corners_;
};

// The pair's spike when exactly one of its ends is a corner where another wall of its
// sector starts.
std::optional<Spike> spikeof(const Map& map, const Starts& starts, const ZeroPair& pair) {
  bool ata = starts.at(pair.sector, map.wall(pair.a)) > 1;
  bool atb = starts.at(pair.sector, map.wall(pair.b)) > 1;
  if (ata == atb) return std::nullopt;
  return ata ? Spike{pair.a, pair.b} : Spike{pair.b, pair.a};
}

// Where the spike's walls lie in the drawn sector: out just before back in one loop, or as a
// line of the two, a loop of its own, whose base is a corner of another loop (`joins`: the
// place of the wall of that loop that starts there).
struct SpikePlace {
  Place out;
  std::optional<Place> joins;
};

std::optional<SpikePlace> spikeplace(const DrawnSector& sector, Places& places, int16_t s, int out,
                                     int back) {
  Place po = places.of(s, out), pb = places.of(s, back);
  const auto& loops = sector.loops;
  if (po.loop == pb.loop) {
    if ((po.at + 1) % loops[po.loop].size() != pb.at) return std::nullopt;
    return SpikePlace{po, std::nullopt};
  }
  if (loops[po.loop].size() != 2) return std::nullopt;
  const DrawnWall& base = loops[po.loop][po.at];
  for (size_t l = 0; l < loops.size(); ++l) {
    if (l == po.loop) continue;
    for (size_t i = 0; i < loops[l].size(); ++i) {
      const DrawnWall& w = loops[l][i];
      if (w.wall.x == base.wall.x && w.wall.y == base.wall.y) return SpikePlace{po, Place{l, i}};
    }
  }
  return std::nullopt;
}

// The walls of the loop that the spike lies in, from out on, as spikeplace found them: the
// line joined into the loop it touches is read as one loop before it is joined.
class SpikeLoop {
 public:
  SpikeLoop(const DrawnSector& sector, const SpikePlace& place)
      : loop_(sector.loops[place.out.loop]), at_(place.out.at) {
    if (place.joins) joined_ = {&sector.loops[place.joins->loop], place.joins->at};
  }
  size_t size() const { return joined_.first ? joined_.first->size() + 2 : loop_.size(); }
  const DrawnWall& operator[](size_t k) const {
    if (!joined_.first) return loop_[(at_ + k) % loop_.size()];
    if (k < 2) return loop_[(at_ + k) % 2];
    return (*joined_.first)[(joined_.second + k - 2) % joined_.first->size()];
  }

 private:
  const DrawnLoop& loop_;
  size_t at_;
  std::pair<const DrawnLoop*, size_t> joined_{nullptr, 0};
};

// The line of a spike joined into the loop it touches, the line's walls first; the place of
// out in the joined loop.
Place joinline(DrawnSector& sector, const SpikePlace& place) {
  auto& loops = sector.loops;
  size_t into = place.joins->loop;
  DrawnLoop joined = rotated(loops[place.out.loop], place.out.at);
  DrawnLoop rest = rotated(loops[into], place.joins->at);
  joined.insert(joined.end(), rest.begin(), rest.end());
  loops[into] = std::move(joined);
  loops.erase(loops.begin() + static_cast<ptrdiff_t>(place.out.loop));
  return {into > place.out.loop ? into - 1 : into, 0};
}

// The corner of wall `from`..`to` nearest `from` that lies on it with whole coordinates, or
// nothing where that is its far end.
std::optional<std::array<int32_t, 2>> firstcorner(const walltype& from, const walltype& to) {
  int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
  int64_t steps = std::gcd(dx, dy);
  if (steps < 2) return std::nullopt;
  return std::array<int32_t, 2>{static_cast<int32_t>(from.x + dx / steps),
                                static_cast<int32_t>(from.y + dy / steps)};
}

// Whether the triangle tip, base, c keeps clear of every wall of the map: its new side from
// the tip to c meets none but those ending at the tip and the one that c lies on, and no
// corner lies inside it.
bool spikeclear(const Clearance& clearance, Point tip, Point base, Point c) {
  Point low{std::min({tip.x, base.x, c.x}), std::min({tip.y, base.y, c.y})};
  Point high{std::max({tip.x, base.x, c.x}), std::max({tip.y, base.y, c.y})};
  Clearance around = clearance.near(low, high);
  return around.clearbut(c, tip) && around.empty(tip, base, c);
}

// Where the spike's sector closes: beside the wall after the spike (true) or the one before
// it, where that is solid, at the corner found on it; nothing where neither is solid or the
// sector would meet a wall.
std::optional<std::pair<bool, std::array<int32_t, 2>>> spikecorner(const SpikeLoop& walls,
                                                                   const Clearance& clearance) {
  size_t n = walls.size();
  const DrawnWall &after = walls[2 % n], &before = walls[n - 1];
  Point base = mappoint(walls[0].wall.x, walls[0].wall.y);
  Point tip = mappoint(walls[1].wall.x, walls[1].wall.y);
  // After the spike, the sector lies between back and the next wall; before it, between the
  // wall before and out.
  bool useafter = after.next == -1;
  std::optional<std::array<int32_t, 2>> corner;
  if (useafter) corner = firstcorner(after.wall, walls[3 % n].wall);
  if (!corner && before.next == -1) {
    useafter = false;
    corner = firstcorner(walls[0].wall, before.wall);
  }
  if (!corner || !spikeclear(clearance, tip, base, mappoint((*corner)[0], (*corner)[1])))
    return std::nullopt;
  return std::pair{useafter, *corner};
}

// The spike's walls as two sides of a new sector between them and a solid wall beside the
// base: the one after the spike where it is solid, else the one before it. Returns the new
// sector, or nothing where neither is solid or the sector would meet a wall.
std::optional<int> spikesector(Fixing& fixing, Drawing& drawing, Places& places,
                               const Clearance& clearance, int16_t s, int out, int back) {
  DrawnSector& sector = drawing[static_cast<size_t>(s)];
  auto place = spikeplace(sector, places, s, out, back);
  if (!place) return std::nullopt;
  size_t n = SpikeLoop(sector, *place).size();
  auto fits = spikecorner(SpikeLoop(sector, *place), clearance);
  if (!fits) return std::nullopt;
  bool useafter = fits->first;
  std::array<int32_t, 2> corner = fits->second;
  // A sector fits: the line, where the spike is one, joins its loop now.
  Place po = place->joins ? joinline(sector, *place) : place->out;
  DrawnLoop& loop = sector.loops[po.loop];
  size_t io = po.at, ib = (io + 1) % n, iafter = (ib + 1) % n, ibefore = (io + n - 1) % n;
  DrawnWall &wout = loop[io], &wback = loop[ib];
  const DrawnWall solid = useafter ? loop[iafter] : loop[ibefore];
  auto made = [&](const DrawnWall& like, std::array<int32_t, 2> at) {
    DrawnWall d = like;
    d.id = fixing.newwall();
    d.wall.x = at[0];
    d.wall.y = at[1];
    return d;
  };
  std::array<int32_t, 2> tipat{wback.wall.x, wback.wall.y}, baseat{wout.wall.x, wout.wall.y};
  DrawnWall open = made(solid, useafter ? tipat : corner);  // the sector's side, open
  open.wall.cstat = 0;
  open.wall.overpicnum = 0;
  DrawnWall facing = made(open, useafter ? corner : tipat);   // the new sector's side of it
  DrawnWall piece = made(solid, useafter ? baseat : corner);  // of the solid wall
  open.next = facing.id;
  facing.next = open.id;
  open.follows = facing.follows = true;
  DrawnWall cut = useafter ? wback : wout;  // the pair's wall that faces the new sector
  DrawnWall& stays = useafter ? wout : wback;
  stays.next = cut.id;
  stays.follows = true;
  cut.next = stays.id;
  cut.follows = true;
  DrawnSector thin{sector.sector, fixing.newsector(), {{}}};
  if (useafter) {
    loop[iafter].wall.x = corner[0];
    loop[iafter].wall.y = corner[1];
    thin.loops[0] = {cut, piece, facing};
    loop[ib] = open;
  } else {
    thin.loops[0] = {cut, facing, piece};
    loop[io] = open;
  }
  int thinid = thin.id;
  drawing.push_back(std::move(thin));
  return thinid;
}

// A line drawn both ways, the pair's walls a loop of their own, that runs from one corner of
// another loop of its sector to another, across it: the sector in two, one wall of the pair
// closing each part, the second part a new sector with the same fields. The pair's walls,
// linked to each other, join the two parts as they joined the sector to itself: the engine
// draws and stops there what it did. Returns the new sector, or nothing where the line is no
// such chord.
std::optional<int> chordsplit(Fixing& fixing, Drawing& drawing, Places& places, int16_t s, int a,
                              int b) {
  DrawnSector& sector = drawing[static_cast<size_t>(s)];
  Place pa = places.of(s, a), pb = places.of(s, b);
  if (pa.loop != pb.loop || sector.loops[pa.loop].size() != 2) return std::nullopt;
  const DrawnWall wa = sector.loops[pa.loop][pa.at], wb = sector.loops[pb.loop][pb.at];
  auto at = [](const DrawnWall& w, const DrawnWall& corner) {
    return w.wall.x == corner.wall.x && w.wall.y == corner.wall.y;
  };
  for (size_t l = 0; l < sector.loops.size(); ++l) {
    if (l == pa.loop) continue;
    const DrawnLoop& loop = sector.loops[l];
    auto p = std::find_if(loop.begin(), loop.end(), [&](const DrawnWall& w) { return at(w, wa); });
    auto q = std::find_if(loop.begin(), loop.end(), [&](const DrawnWall& w) { return at(w, wb); });
    if (p == loop.end() || q == loop.end()) continue;
    DrawnLoop around = rotated(loop, static_cast<size_t>(p - loop.begin()));
    auto k = static_cast<ptrdiff_t>(
        (q - loop.begin() + static_cast<ptrdiff_t>(loop.size()) - (p - loop.begin())) %
        static_cast<ptrdiff_t>(loop.size()));
    DrawnLoop first(around.begin(), around.begin() + k), second(around.begin() + k, around.end());
    first.push_back(wb);  // from the line's far end back to its start
    second.push_back(wa);
    // The outline is the loop of the greatest area, which is wound either way until the
    // winding's mend has run; a line inside it leaves both parts wound as it is.
    Area whole = drawnarea(loop);
    auto larger = [&](const DrawnLoop& other) {
      Area area = drawnarea(other);
      return (area < 0 ? -area : area) > (whole < 0 ? -whole : whole);
    };
    if (std::any_of(sector.loops.begin(), sector.loops.end(), larger)) return std::nullopt;
    Area one = drawnarea(first), two = drawnarea(second);
    if (one == 0 || two == 0 || (one > 0) != (whole > 0) || (two > 0) != (whole > 0))
      return std::nullopt;
    return splitdrawn(fixing, drawing, static_cast<size_t>(s), l, pa.loop, std::move(first),
                      std::move(second));
  }
  return std::nullopt;
}

// The corners of the pairs that may get a new sector (blocking or masked pairs of untagged
// sectors that stay), all found before any is chosen.
std::vector<std::vector<Thin>> paircorners(MapFacts& facts, const std::vector<ZeroPair>& pairs) {
  const Map& map = facts.map();
  std::optional<Clearance> clearance;
  std::vector<std::vector<Thin>> corners(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    const ZeroPair& pair = pairs[i];
    if (map.sector(pair.sector).wallnum < kMinSectorWalls ||
        isopen(map.wall(pair.a), map.wall(pair.b)) || !ordinary(map.sector(pair.sector)))
      continue;
    if (!clearance) clearance.emplace(map);
    corners[i] = thincorners(facts, *clearance, pair.sector, pair.a, pair.b);
  }
  return corners;
}

// Whether the tables hold a sector more and its walls. The walls are counted once, and then
// each new sector is taken to add the four walls of the largest: they are counted again only
// where that bound comes near the table's end.
class Room {
 public:
  explicit Room(const Drawing& drawing) : drawing_(drawing), walls_(drawing.wallcount()) {}
  void added() { walls_ += 4; }
  bool left() {
    if (drawing_.size() + 1 > size_t{kMaxSectors}) return false;
    if (walls_ + 4 > size_t{kMaxWalls}) walls_ = drawing_.wallcount();
    return walls_ + 4 <= size_t{kMaxWalls};
  }

 private:
  const Drawing& drawing_;
  size_t walls_;
};

// Why a blocking or masked pair gets no sector one unit wide; nothing when it does.
std::string thinrefusal(const Map& map, Room& room, const ZeroPair& pair, bool chosen,
                        const std::vector<Thin>& corners) {
  const walltype& a = map.wall(pair.a);
  const walltype& b = map.wall(pair.b);
  if (!ordinary(map.sector(pair.sector))) return format("sector %d is tagged", pair.sector);
  if (!room.left())
    return format("a sector one unit wide would pass %d sectors or %d walls", kMaxSectors,
                  kMaxWalls);
  if (chosen) return {};
  if (!ingrid(a.x, a.y) && !ingrid(b.x, b.y)) return "its corners lie outside the editor's grid";
  if (!corners.empty())
    return "every corner one unit beside it meets a corner that another pair may take";
  return "no corner one unit beside it is clear of the map's walls";
}

// Takes the open pairs out, each sector's together; whether there were any.
bool cutopen(Fixing& fixing, Drawing& drawing, const std::vector<ZeroPair>& pairs) {
  const Map& map = fixing.map();
  std::map<int16_t, Cutter> cutters;
  for (const ZeroPair& pair : pairs) {
    int16_t s = pair.sector;
    // A sector of fewer than three walls goes whole, with the small sectors.
    if (map.sector(s).wallnum < kMinSectorWalls || !isopen(map.wall(pair.a), map.wall(pair.b)))
      continue;
    Record ra = fixing.wall(pair.a), rb = fixing.wall(pair.b);
    auto at = cutters.find(s);
    if (at == cutters.end()) at = cutters.emplace(s, Cutter(drawing[static_cast<size_t>(s)])).first;
    std::string shape = at->second.cut(ra.index, rb.index);
    fixing.mend(Kind::zeropairs, {ra, rb}, [s, shape](const auto& names) {
      return format("%s and %s removed: an open zero-width pair of sector %d, %s", names[0].c_str(),
                    names[1].c_str(), s, shape.c_str());
    });
  }
  for (const auto& [s, cutter] : cutters) cutter.into(drawing[static_cast<size_t>(s)]);
  return !cutters.empty();
}

// A blocking or masked pair left linked, and why.
void stayslinked(Fixing& fixing, std::vector<Record> pair, int16_t s, const std::string& how,
                 const std::string& refusal) {
  fixing.leave(Kind::zeropairs, std::move(pair), refusal, [s, how, refusal](const auto& names) {
    return format("not mended: %s and %s, a %s zero-width pair of sector %d, stay linked: %s",
                  names[0].c_str(), names[1].c_str(), how.c_str(), s, refusal.c_str());
  });
}

// A pair of walls by their identities, lower first.
using PairKey = std::pair<int, int>;
PairKey keyof(int a, int b) {
  return std::minmax(a, b);
}

// Mends the linked pairs that `mended` takes.
template <typename Taken>
bool mendpairs(Fixing& fixing, Taken&& mended) {
  MapFacts& facts = fixing.facts();
  const Map& map = fixing.map();
  auto pairs = findpairs(facts);
  std::erase_if(pairs, [&](const ZeroPair& p) { return !mended(p); });
  // A pair tried again gets a new verdict: what a pass before said of it is taken back.
  std::set<PairKey> tried;
  for (const ZeroPair& p : pairs)
    tried.insert(keyof(fixing.wall(p.a).index, fixing.wall(p.b).index));
  fixing.unleave(Kind::zeropairs, [&](const std::vector<Record>& records) {
    return records.size() == 2 && tried.contains(keyof(records[0].index, records[1].index));
  });
  // A solid wall stops the player, sight and shots as a wall of the sector does: its
  // partner, where a portal, is made solid too, so that no later mend opens the line.
  bool changed = false;
  for (const ZeroPair& p : pairs) {
    if (p.portals) continue;
    Record ra = fixing.wall(p.a), rb = fixing.wall(p.b);
    for (auto [portal, solid] : {std::pair(p.a, rb), std::pair(p.b, ra)}) {
      walltype& wall = fixing.map().wall(portal);
      if (!map.hassector(wall.nextsector)) continue;
      wall.nextwall = wall.nextsector = -1;
      changed = true;
      fixing.mend(Kind::zeropairs, {fixing.wall(portal), solid}, [](const auto& names) {
        return format(
            "%s made solid: %s runs the other way along it in its sector, solid, so "
            "that the line stopped the player, sight and shots already",
            names[0].c_str(), names[1].c_str());
      });
    }
    fixing.leave(Kind::zeropairs, {ra, rb},
                 "solid walls, drawn and blocking as the walls of a sector are");
  }
  if (changed) fixing.relinked();
  std::erase_if(pairs, [&](const ZeroPair& p) { return !p.portals; });
  if (pairs.empty()) return false;
  auto drawing = fixing.drawing();
  if (!drawing) return false;
  auto corners = paircorners(facts, pairs);
  auto chosen = choosecorners(corners);
  changed = cutopen(fixing, *drawing, pairs) || changed;
  Places places(*drawing);
  Starts starts(map, pairs);
  Room tables(*drawing);
  std::optional<Clearance> clearance;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const ZeroPair& pair = pairs[i];
    // A sector of fewer than three walls goes whole, with the small sectors.
    if (map.sector(pair.sector).wallnum < kMinSectorWalls) continue;
    const walltype& a = map.wall(pair.a);
    const walltype& b = map.wall(pair.b);
    Record ra = fixing.wall(pair.a), rb = fixing.wall(pair.b);
    int16_t s = pair.sector;
    std::string how = what(a, b);
    if (isopen(a, b)) continue;
    // A split made earlier in this pass may have taken the pair's walls into a new sector: the
    // pass after it takes the pair there.
    if (!places.has(s, ra.index) || !places.has(s, rb.index)) continue;
    // Room for a sector more, in an untagged sector: the spike's sector or the chord's part.
    bool room = thinrefusal(map, tables, pair, true, {}).empty();
    if (auto spike = spikeof(map, starts, pair); spike && room) {
      if (!clearance) clearance.emplace(map);
      Record out = fixing.wall(spike->out), back = fixing.wall(spike->back);
      bool line = places.of(s, out.index).loop != places.of(s, back.index).loop;
      if (auto made = spikesector(fixing, *drawing, places, *clearance, s, out.index, back.index)) {
        fixing.mend(Kind::zeropairs, {ra, rb, {Table::sectors, *made}},
                    [s, how, line](const auto& names) {
                      return format(
                          "%s and %s, a %s zero-width pair of sector %d %s, now face %s, a new "
                          "sector between them and the solid wall beside its base",
                          names[0].c_str(), names[1].c_str(), how.c_str(), s,
                          line ? "touching a loop at one end" : "that runs out of a loop",
                          names[2].c_str());
                    });
        tables.added();
        changed = true;
        continue;
      }
      if (line) {
        std::string refusal =
            "it touches a loop at one end, and no solid wall beside that end leaves room for a "
            "sector between them";
        stayslinked(fixing, {ra, rb}, s, how, refusal);
        continue;
      }
    }
    if (room) {
      if (auto made = chordsplit(fixing, *drawing, places, s, ra.index, rb.index)) {
        fixing.mend(Kind::zeropairs, {ra, rb, {Table::sectors, *made}},
                    [s, how](const auto& names) {
                      return format(
                          "%s and %s, a %s zero-width pair of sector %d that crosses it from "
                          "corner to corner of its outline, now join it to %s, its part on the "
                          "other side of the pair's line",
                          names[0].c_str(), names[1].c_str(), how.c_str(), s, names[2].c_str());
                    });
        tables.added();
        changed = true;
        continue;
      }
    }
    std::string refusal = thinrefusal(map, tables, pair, chosen[i].has_value(), corners[i]);
    if (!refusal.empty()) {
      stayslinked(fixing, {ra, rb}, s, how, refusal);
      continue;
    }
    const Thin& thin = *chosen[i];
    int made = thinsector(fixing, *drawing, places, s, fixing.wall(thin.first).index,
                          fixing.wall(thin.second).index, thin.corner);
    tables.added();
    fixing.mend(Kind::zeropairs, {ra, rb, {Table::sectors, made}}, [s, how](const auto& names) {
      return format(
          "%s and %s, a %s zero-width pair of sector %d, now face %s, a new sector "
          "one unit wide between them",
          names[0].c_str(), names[1].c_str(), how.c_str(), s, names[2].c_str());
    });
    changed = true;
  }
  if (changed) fixing.redraw(*drawing, Kind::zeropairs);
  return changed;
}

// The pairs that a pass left linked, by their walls' identities.
std::set<PairKey> leftpairs(const Fixing& fixing) {
  std::set<PairKey> left;
  for (const auto& refusal : fixing.refusals()) {
    if (refusal.kind == Kind::zeropairs && refusal.records.size() == 2)
      left.insert(keyof(refusal.records[0].index, refusal.records[1].index));
  }
  return left;
}

// Whether a pass after others takes a pair: one with a solid wall whose partner is still a
// portal (a later mend made the one solid, the link mend of a face that went), a pair of
// portals that no pass left (later mends that split or cut loops make new ones), or one that a
// pass left linked where it may now be mended, in an untagged sector with room for a sector
// more.
bool takenagain(Fixing& fixing, const std::set<PairKey>& left, const ZeroPair& p) {
  const Map& map = fixing.map();
  if (!p.portals) return isportal(map, map.wall(p.a)) || isportal(map, map.wall(p.b));
  if (!left.contains(keyof(fixing.wall(p.a).index, fixing.wall(p.b).index))) return true;
  return ordinary(map.sector(p.sector)) && map.sectors.size() + 1 <= size_t{kMaxSectors} &&
         map.walls.size() + 4 <= size_t{kMaxWalls};
}

// After a pass that mended some pairs, the pairs it left are tried again until a pass mends
// none: a line that ends on another pair's line crosses its sector once that pair has split
// it, whichever of the two came first.
void retryleft(Fixing& fixing) {
  for (;;) {
    auto left = leftpairs(fixing);
    if (!mendpairs(fixing, [&](const ZeroPair& p) { return takenagain(fixing, left, p); })) return;
  }
}

}  // namespace

bool mendzeropairs(Fixing& fixing) {
  if (!mendpairs(fixing, [](const ZeroPair&) { return true; })) return false;
  retryleft(fixing);
  return true;
}

// Holes side by side, moved into the sector that holds them, leave the walls between them a
// pair of that sector; a cut or a split of loops that touched leaves pairs of portals of one
// sector, and may make a pair left linked a line across its sector.
bool mendmovedpairs(Fixing& fixing) {
  std::vector<bool> moved = fixing.takemoved();
  auto wasmoved = [&](int16_t w) {
    auto id = static_cast<size_t>(fixing.wall(w).index);
    return id < moved.size() && moved[id];
  };
  auto left = leftpairs(fixing);
  if (!mendpairs(fixing, [&](const ZeroPair& p) {
        return wasmoved(p.a) || wasmoved(p.b) || takenagain(fixing, left, p);
      }))
    return false;
  retryleft(fixing);
  return true;
}

}  // namespace torvanel::check
