// The faults in a map's references, each with the value the reference should have.
#include "map/integrity.h"

#include <map>
#include <utility>

#include "base/outcome.h"
#include "map/references.h"

namespace torvanel {
namespace {

using Edge = std::pair<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>>;

// Gathers the faults of one map in passes that build on each other: sectorranges() records which
// sector claims each wall, edges() indexes the walls by their corners, and wallrefs() judges each
// nextwall and nextsector against both. The map is only read, and by reference, so it must outlive
// the finder. An index taken from the map is tested before it is followed, because the record
// accessors check nothing.
class FaultFinder {
 public:
  explicit FaultFinder(const Map& map) : map_(map), owner_(map.walls.size(), -1) {}

  std::vector<Fault> run() {
    // These two passes must come before wallrefs(), which reads owner_ and edges_. A finder serves
    // one run: in a second one owner_ would already be filled, and sectors would seem to share
    // walls with themselves.
    sectorranges();
    edges();
    for (int16_t w = 0; w < map_.numwalls(); ++w) wallrefs(w);
    for (int16_t p = 0; p < map_.numsprites(); ++p) {
      int16_t s = map_.sprite(p).sectnum;
      if (!map_.hassector(s)) {
        add(FaultKind::spritesector,
            format("sprite %d: sector %d lies outside the %d sectors of the map", p, s,
                   map_.numsectors()),
            {}, {p});
      }
    }
    return std::move(faults_);
  }

 private:
  void add(FaultKind kind, std::string text, std::vector<int16_t> walls,
           std::vector<int16_t> sprites = {}) {
    faults_.push_back({kind, std::move(text), std::move(walls), std::move(sprites)});
  }

  void sectorranges() {
    for (int16_t s = 0; s < map_.numsectors(); ++s) {
      const sectortype& sector = map_.sector(s);
      if (sector.wallnum <= 0) continue;
      // The test adds in int, so wallptr 32760 with 10 walls gives 32770 and fails, where the
      // 16-bit end would wrap to -32766. Skipping such a sector keeps the loop below from indexing
      // owner_ and the walls out of range.
      if (!wholeinside(map_, sector)) {
        add(FaultKind::wallrange,
            format("sector %d: walls %d to %d lie outside the %d walls of the map", s,
                   sector.wallptr, sector.wallptr + sector.wallnum - 1, map_.numwalls()),
            {});
        continue;
      }
      std::map<int16_t, std::pair<int16_t, int16_t>> shared;  // other sector: first, last
      for (int16_t w = sector.wallptr; w < wallend(sector); ++w) {
        int16_t& owner = owner_[static_cast<size_t>(w)];
        if (owner == -1) {
          owner = s;
        } else {
          // The first sector to claim a wall stays its owner. If sector 0 has walls 0 to 9 and
          // sector 1 has 6 to 12, wall 6 opens the entry {6, 6} under sector 0 and walls 7 to 9
          // stretch it to {6, 9}, which gives one fault instead of four.
          auto [it, fresh] = shared.try_emplace(owner, w, w);
          it->second.second = w;
        }
        int16_t p2 = map_.wall(w).point2;
        if (!map_.haswall(p2)) {
          add(FaultKind::point2,
              format("wall %d: point2 %d lies outside the %d walls of the map", w, p2,
                     map_.numwalls()),
              {w});
        } else if (p2 < sector.wallptr || p2 >= wallend(sector)) {
          add(FaultKind::unclosed,
              format(
                  "wall %d of sector %d: point2 %d leaves the sector's walls %d to %d, so its loop "
                  "does not close",
                  w, s, p2, sector.wallptr, wallend(sector) - 1),
              {w});
        }
      }
      for (const auto& [other, range] : shared) {
        add(FaultKind::sharedwalls,
            format("sectors %d and %d both claim walls %d to %d", other, s, range.first,
                   range.second),
            {});
      }
    }
  }

  void edges() {
    for (int16_t w = 0; w < map_.numwalls(); ++w) {
      if (!map_.haswall(map_.wall(w).point2)) continue;
      const walltype& a = map_.wall(w);
      const walltype& b = map_.wall(a.point2);
      // emplace keeps the entry already there, so of several walls with the same two corners in
      // the same direction the lowest index is found.
      edges_.emplace(Edge{{a.x, a.y}, {b.x, b.y}}, w);
    }
  }

  // The wall that runs from w's second corner back to its first, or -1.
  int16_t reverseedge(int16_t w) const {
    const walltype& a = map_.wall(w);
    if (!map_.haswall(a.point2)) return -1;
    const walltype& b = map_.wall(a.point2);
    auto it = edges_.find(Edge{{b.x, b.y}, {a.x, a.y}});
    return it == edges_.end() ? -1 : it->second;
  }

  // Words the advice that ends a fault's text. It relies on the geometry and on owner_, not on the
  // wall's own nextwall, which may be the value at fault.
  std::string rightvalue(int16_t w) const {
    int16_t r = reverseedge(w);
    if (r == -1) return "no wall runs the other way: nextwall and nextsector should be -1";
    return format("the reverse edge is wall %d of sector %d: nextwall should be %d, nextsector %d",
                  r, owner_[static_cast<size_t>(r)], r, owner_[static_cast<size_t>(r)]);
  }

  // Adds at most one fault per wall, since each later test needs the earlier ones to hold. A wall
  // with -1 in both fields passes as solid without a search for a reverse edge.
  void wallrefs(int16_t w) {
    const walltype& a = map_.wall(w);
    if (a.nextwall == -1) {
      if (a.nextsector != -1) {
        add(FaultKind::nextsector,
            format("wall %d: nextsector %d without a nextwall; %s", w, a.nextsector,
                   rightvalue(w).c_str()),
            {w});
      }
      return;
    }
    if (!map_.haswall(a.nextwall)) {
      add(FaultKind::nextwall,
          format("wall %d: nextwall %d lies outside the %d walls of the map; %s", w, a.nextwall,
                 map_.numwalls(), rightvalue(w).c_str()),
          {w});
      return;
    }
    const walltype& b = map_.wall(a.nextwall);
    bool pointsback = b.nextwall == w;
    bool reverse = reverseedge(w) == a.nextwall;
    if (!pointsback || !reverse) {
      // A wrong edge is named before a missing link back. If wall 4 has nextwall 9, which is its
      // reverse edge, but wall 9 has nextwall 7, the text says that 9 does not point back.
      std::string what = !reverse ? format("nextwall %d is not the reverse edge", a.nextwall)
                                  : format("nextwall %d does not point back (its nextwall is %d)",
                                           a.nextwall, b.nextwall);
      add(FaultKind::nextwall, format("wall %d: %s; %s", w, what.c_str(), rightvalue(w).c_str()),
          {w, a.nextwall});
      return;
    }
    // By now the nextwall is known to be the reverse edge and to point back, so its owner can
    // judge nextsector.
    int16_t facing = owner_[static_cast<size_t>(a.nextwall)];
    if (a.nextsector != facing) {
      add(FaultKind::nextsector,
          format("wall %d: nextsector %d, but its nextwall %d belongs to sector %d", w,
                 a.nextsector, a.nextwall, facing),
          {w});
    }
  }

  const Map& map_;
  std::vector<Fault> faults_;
  // By wall index, the lowest-numbered sector that claims the wall, or -1 while none does; sectors
  // with a bad range claim nothing.
  std::vector<int16_t> owner_;
  std::map<Edge, int16_t> edges_;
};

}  // namespace

std::vector<Fault> integrityfaults(const Map& map) {
  return FaultFinder(map).run();
}

Integrity integrity(const Map& map) {
  Integrity counts;
  // The kind's value is the index into the counts, so kFaultKinds must grow with the enum.
  for (const Fault& fault : integrityfaults(map)) ++counts.of[static_cast<size_t>(fault.kind)];
  return counts;
}

}  // namespace torvanel
