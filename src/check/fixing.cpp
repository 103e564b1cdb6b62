// The records' identities through the mends, and the mend lines.
#include "check/fixing.h"

#include <algorithm>
#include <numeric>

#include "base/outcome.h"
#include "check/walls.h"
#include "map/references.h"

namespace torvanel::check {

// Each record's identity starts as its own index, and the next* counters start at the table sizes,
// so an identity given out later can't equal one that was read. The counts and the start sector
// are copied here because the mends go on to change the map.
Fixing::Fixing(Map& map, const FixOptions& options, MapFacts* asread)
    : map_(map),
      options_(options),
      asread_(asread),
      sectors_(map.sectors.size()),
      walls_(map.walls.size()),
      sprites_(map.sprites.size()),
      nextsprite_(map.numsprites()),
      nextwall_(map.numwalls()),
      nextsector_(map.numsectors()),
      asreadcounts_{map.numsectors(), map.numwalls(), map.numsprites()},
      startasread_(map.cursectnum) {
  std::iota(sectors_.begin(), sectors_.end(), 0);
  std::iota(walls_.begin(), walls_.end(), 0);
  std::iota(sprites_.begin(), sprites_.end(), 0);
}

// Builds the facts only when known() has none, and then from the map as it stands at this call.
MapFacts& Fixing::facts() {
  if (MapFacts* facts = known()) return *facts;
  return facts_.emplace(map_, options_.doom);
}

const std::vector<int>& Fixing::ids(Table table) const {
  return table == Table::sectors ? sectors_ : table == Table::walls ? walls_ : sprites_;
}

int Fixing::id(Table table, int index) const {
  return ids(table)[static_cast<size_t>(index)];
}

// Takes an index into the table as it stands, with no range check. If the wall read as 12 is now
// wall 9, record 9 gives 12. Header records have no identity and pass through.
Record Fixing::asread(const Record& record) const {
  if (record.table == Table::header) return record;
  return {record.table, id(record.table, record.index)};
}

// The records must hold identities, not present indices, because finish() looks them up by
// identity. The text runs only then, so whatever it captures has to last until finish().
void Fixing::mend(Kind kind, std::vector<Record> records, Text text) {
  pending_.push_back({kind, std::move(records), std::move(text)});
}

// The reason must not be empty: it is what makes refusals() list the entry and mended() pass over
// it. The text may be empty, and then finish() writes no line for it.
void Fixing::leave(Kind kind, std::vector<Record> records, std::string reason, Text text) {
  pending_.push_back({kind, std::move(records), std::move(text), std::move(reason)});
}

bool Fixing::mended(Kind kind) const {
  return std::any_of(pending_.begin(), pending_.end(), [kind](const Pending& p) {
    return p.kind == kind && p.text && p.reason.empty();
  });
}

std::vector<Fixing::Refusal> Fixing::refusals() const {
  std::vector<Refusal> left;
  for (const Pending& p : pending_) {
    if (!p.reason.empty()) left.push_back({p.kind, p.records, p.reason});
  }
  return left;
}

// `order` gives the old index for each new position, and `newindex` is its inverse, with -1 for
// walls that go. Dropping wall 1 of three takes order {0, 2} and newindex {0, -1, 1}, so a point2
// of 2 becomes 1.
void Fixing::renumberwalls(const std::vector<int16_t>& order,
                           const std::vector<int16_t>& newindex) {
  std::vector<walltype> walls;
  std::vector<int> wallids;
  walls.reserve(order.size());
  for (int16_t old : order) {
    walls.push_back(map_.wall(old));
    wallids.push_back(walls_[static_cast<size_t>(old)]);
  }
  auto inwalls = [&](int16_t w) { return w >= 0 && static_cast<size_t>(w) < newindex.size(); };
  for (walltype& w : walls) {
    // There is no check here: a kept wall's point2 must lie in the table and name another kept
    // wall, or it would become -1.
    w.point2 = newindex[static_cast<size_t>(w.point2)];
    // A nextwall that is out of range or names a dropped wall keeps its old number, which may now
    // belong to another wall, so callers have to clear such links first.
    if (inwalls(w.nextwall) && newindex[static_cast<size_t>(w.nextwall)] != -1)
      w.nextwall = newindex[static_cast<size_t>(w.nextwall)];
  }
  map_.walls = std::move(walls);
  walls_ = std::move(wallids);
  changed();
}

// `newsector` gives each old sector's place in `kept`, or -1. Only the table and its identities
// are replaced here; wallptr, nextsector and sectnum values are the caller's to renumber.
void Fixing::keepsectors(std::vector<sectortype> kept, const std::vector<int16_t>& newsector) {
  std::vector<int> keptids(kept.size());
  for (size_t s = 0; s < newsector.size(); ++s) {
    if (newsector[s] != -1) keptids[static_cast<size_t>(newsector[s])] = sectors_[s];
  }
  map_.sectors = std::move(kept);
  sectors_ = std::move(keptids);
  changed();
}

// Takes present indices, both ends included, but marks by identity, so the marks stay right
// through later renumbering. The resize makes room for walls added since and keeps earlier marks.
void Fixing::markmoved(int16_t first, int16_t last) {
  moved_.resize(static_cast<size_t>(nextwall_));
  for (int v = first; v <= last; ++v)
    moved_[static_cast<size_t>(walls_[static_cast<size_t>(v)])] = true;
}

void Fixing::followmove(const WallMove& move) {
  // Marked before the remap, because sswp counts in the order before the move, which walls_ still
  // has here. With sswp 8 and ssnm 4, walls 8 to 11 are marked.
  markmoved(move.sswp, narrow16(move.sswp + move.ssnm - 1));
  std::vector<int> remapped(walls_.size());
  for (size_t v = 0; v < walls_.size(); ++v)
    remapped[static_cast<size_t>(move.remap(static_cast<int16_t>(v)))] = walls_[v];
  walls_ = std::move(remapped);
  changed();
}

// The result is indexed by identity and can be empty, or shorter than the identities given out, so
// check its size before reading it. The marks start afresh afterwards.
std::vector<bool> Fixing::takemoved() {
  std::vector<bool> taken = std::move(moved_);
  moved_.clear();
  return taken;
}

void Fixing::removesprites(const std::vector<bool>& gone) {
  // The table is copied down only when a sprite goes: most calls remove none.
  if (std::find(gone.begin(), gone.end(), true) != gone.end()) {
    // Sprites and identities are packed down together. `kept` never passes p, so no sprite is
    // overwritten before it is read: with only sprite 1 of three gone, sprite 2 moves to place 1.
    size_t kept = 0;
    for (size_t p = 0; p < map_.sprites.size(); ++p) {
      if (gone[p]) continue;
      map_.sprites[kept] = map_.sprites[p];
      sprites_[kept] = sprites_[p];
      ++kept;
    }
    map_.sprites.resize(kept);
    sprites_.resize(kept);
    // What the kinds worked out from the sprites, as which IWAD explains their frames, is
    // worked out again without those removed.
    if (MapFacts* facts = known()) facts->forgetworked();
  }
  if (MapFacts* facts = known()) facts->forgetsprites();
}

// To be called once for each sprite, after it is put at the end of the table; otherwise the
// identities no longer line up with the sprites.
void Fixing::spriteadded() {
  sprites_.push_back(nextsprite_++);
  if (MapFacts* facts = known()) facts->spriteadded();
}

namespace {

// The loops of walls first .. end - 1 when each wall's point2 is the next wall or closes a
// loop: the walls whose point2 is not the next one, each the last of a loop or a fault.
size_t loopcount(const Map& map, int first, int end) {
  // For walls 4 to 9 with point2 5, 6, 4, 8, 9, 7, walls 6 and 9 don't lead to the next wall,
  // which gives 2 loops.
  size_t count = 0;
  for (int w = first; w < end; ++w) count += map.wall(w).point2 != w + 1 ? 1 : 0;
  return count;
}

// Whether the sector's walls lie in the table and are closed loops stored in their order: each
// wall's point2 the next wall, the last one's the loop's first.
bool drawable(const Map& map, const sectortype& sector) {
  // The range is checked before any wall is read through it. The loops must then reach the end of
  // the sector's walls, so a sector with a stray wall after its last closed loop fails.
  if (sector.wallnum > 0 && !wholeinside(map, sector)) return false;
  bool inorder = true;
  int closed = forloops(map, sector, [&](int first, int last) {
    for (int w = first; w < last; ++w) inorder = inorder && map.wall(w).point2 == w + 1;
  });
  return inorder && closed == SectorWalls(sector).last;
}

}  // namespace

// Names the faced wall by identity, so the link outlives any reordering. `follows` tells whether
// nextsector was the sector that owns that wall; only then does placelinks() bring it up to date.
Drawing::Link Drawing::linkof(int w) const {
  const walltype& wall = map_.wall(w);
  if (!map_.haswall(wall.nextwall)) return {};
  auto next = static_cast<size_t>(wall.nextwall);
  return {wallids_[next], wall.nextsector == owners_[next]};
}

// A sector's loops are copied from the map on first access, and from then on the drawing's copy
// counts, even if nothing in it is changed. The map must therefore stay as it was when drawing()
// ran.
DrawnSector& Drawing::operator[](size_t s) {
  DrawnSector& drawn = sectors_[s];
  if (!asread(s)) return drawn;
  undrawn_[s] = false;
  const sectortype& sector = map_.sectors[s];
  drawn.loops.reserve(loopcount(map_, sector.wallptr, sector.wallptr + sector.wallnum));
  forloops(map_, sector, [&](int first, int last) {
    DrawnLoop& loop = drawn.loops.emplace_back();
    loop.reserve(static_cast<size_t>(last - first + 1));
    for (int w = first; w <= last; ++w) {
      Link link = linkof(w);
      loop.push_back({map_.wall(w), wallids_[static_cast<size_t>(w)], link.next, link.follows});
    }
  });
  return drawn;
}

// Sectors not yet drawn are counted by their wallnum, so that counting doesn't force their loops
// to be copied.
size_t Drawing::wallcount() const {
  size_t count = 0;
  for (size_t s = 0; s < sectors_.size(); ++s) {
    if (asread(s)) {
      count += static_cast<size_t>(std::max<int16_t>(map_.sectors[s].wallnum, 0));
      continue;
    }
    for (const DrawnLoop& loop : sectors_[s].loops) count += loop.size();
  }
  return count;
}

// A drawn loop holds its walls in order and implies each point2 from that order, so one sector
// stored otherwise rules out a drawing of the whole map. No loops are copied yet.
std::optional<Drawing> Fixing::drawing() const {
  const Map& map = map_;
  for (const sectortype& sector : map.sectors) {
    if (!drawable(map, sector)) return std::nullopt;
  }
  Drawing drawing(map, walls_, wallowners(map));
  drawing.sectors_.reserve(map.sectors.size());
  for (int16_t s = 0; s < map.numsectors(); ++s)
    drawing.sectors_.push_back({map.sector(s), id(Table::sectors, s), {}});
  drawing.undrawn_.assign(map.sectors.size(), true);
  return drawing;
}

// Lays the sectors end to end, so each wallptr is the number of walls put out before it. Links are
// copied as they were; placelinks() sets them afterwards.
Fixing::Layout Fixing::laidout(const Drawing& drawing) const {
  Layout out;
  size_t count = drawing.wallcount();  // for the tables to be made at their size
  out.walls.reserve(count);
  out.wallids.reserve(count);
  out.owner.reserve(count);
  out.sectors.reserve(drawing.size());
  out.sectorids.reserve(drawing.size());
  for (size_t s = 0; s < drawing.size(); ++s) {
    const DrawnSector& drawn = drawing.sectors_[s];
    sectortype sector = drawn.sector;
    sector.wallptr = static_cast<int16_t>(out.walls.size());
    auto here = static_cast<int16_t>(out.sectors.size());
    if (drawing.asread(s)) {
      // Its loops as they are stored, each point2 moved with its wall.
      const sectortype& was = map_.sectors[s];
      auto first = static_cast<ptrdiff_t>(was.wallptr);
      auto end = first + std::max<ptrdiff_t>(was.wallnum, 0);
      out.walls.insert(out.walls.end(), map_.walls.begin() + first, map_.walls.begin() + end);
      out.wallids.insert(out.wallids.end(), walls_.begin() + first, walls_.begin() + end);
      out.owner.insert(out.owner.end(), static_cast<size_t>(end - first), here);
      for (size_t w = static_cast<size_t>(sector.wallptr); w < out.walls.size(); ++w) {
        walltype& wall = out.walls[w];
        // The loops keep their shape, so one shift serves the whole sector: if it began at wall 20
        // and now begins at 12, a point2 of 23 becomes 15.
        wall.point2 = static_cast<int16_t>(wall.point2 - was.wallptr + sector.wallptr);
      }
    }
    for (const DrawnLoop& loop : drawn.loops) {
      size_t first = out.walls.size();
      for (const DrawnWall& d : loop) {
        out.walls.push_back(d.wall);
        // After the push, the size is the index of the next wall. A loop of three starting at 10
        // gets 11, 12 and 13, and the last is then turned back to 10.
        out.walls.back().point2 = static_cast<int16_t>(out.walls.size());
        out.wallids.push_back(d.id);
        out.owner.push_back(here);
      }
      // An empty loop is passed over, since back() would be a wall of an earlier loop or none at
      // all.
      if (!loop.empty()) out.walls.back().point2 = static_cast<int16_t>(first);
    }
    sector.wallnum = static_cast<int16_t>(out.walls.size() - static_cast<size_t>(sector.wallptr));
    out.sectors.push_back(sector);
    out.sectorids.push_back(drawn.id);
  }
  return out;
}

// `first` may be at most the loop's size. Starting at 2, walls 0 1 2 3 become 2 3 0 1, which is
// the same closed shape.
DrawnLoop rotated(const DrawnLoop& loop, size_t first) {
  DrawnLoop r(loop.begin() + static_cast<ptrdiff_t>(first), loop.end());
  r.insert(r.end(), loop.begin(), loop.begin() + static_cast<ptrdiff_t>(first));
  return r;
}

// Gives twice the signed area. The corners (0,0), (4,0), (4,4), (0,4) give 32 for a square of 16,
// and the reverse order gives -32. Coordinates are widened to Area before they are multiplied.
Area drawnarea(const DrawnLoop& loop) {
  Area sum = 0;
  for (size_t i = 0; i < loop.size(); ++i) {
    const walltype &p = loop[i].wall, &q = loop[(i + 1) % loop.size()].wall;
    sum += Area{p.x} * q.y - Area{q.x} * p.y;
  }
  return sum;
}

bool insidedrawn(const DrawnLoop& loop, Point p) {
  bool inside = false;
  for (size_t i = 0; i < loop.size(); ++i) {
    Point a = mappoint(loop[i].wall.x, loop[i].wall.y);
    Point b = mappoint(loop[(i + 1) % loop.size()].wall.x, loop[(i + 1) % loop.size()].wall.y);
    // Each crossing of the point's height flips the answer. Treating a corner at that height as
    // not above it makes a side running from y 0 through 4 to 8 count once for a point at y 4, and
    // level walls never count.
    if ((a.y > p.y) != (b.y > p.y) && (turn(a, b, p) > 0) == (b.y > a.y)) inside = !inside;
  }
  return inside;
}

bool ondrawn(const DrawnLoop& loop, Point p) {
  for (size_t i = 0; i < loop.size(); ++i) {
    Point a = mappoint(loop[i].wall.x, loop[i].wall.y);
    Point b = mappoint(loop[(i + 1) % loop.size()].wall.x, loop[(i + 1) % loop.size()].wall.y);
    if (segmentsmeet(a, b, p, p)) return true;
  }
  return false;
}

namespace {

// The corners of a drawn loop and the middles of its walls.
std::vector<Point> pointsof(const DrawnLoop& loop) {
  // The middles matter when a loop's corners all touch the other loop: they can still show on
  // which side it lies.
  std::vector<Point> points;
  for (size_t i = 0; i < loop.size(); ++i) {
    Point a = mappoint(loop[i].wall.x, loop[i].wall.y);
    Point b = mappoint(loop[(i + 1) % loop.size()].wall.x, loop[(i + 1) % loop.size()].wall.y);
    points.push_back(a);
    points.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
  }
  return points;
}

}  // namespace

// The points off the outer loop's walls decide by majority. A tie, or a loop with every point on
// those walls, gives false.
bool liesin(const DrawnLoop& inner, const DrawnLoop& outer) {
  size_t in = 0, out = 0;
  for (Point p : pointsof(inner)) {
    if (ondrawn(outer, p)) continue;  // where the loops touch: it tells nothing
    (insidedrawn(outer, p) ? in : out) += 1;
  }
  return in > out;
}

// Loops `one` and `two` give way to `first`, which stays in sector s, and `second`, which opens a
// new sector with the same fields. Each other loop goes with `second` if it lies in it, else
// stays. Returns the new sector's identity, not its index.
int splitdrawn(Fixing& fixing, Drawing& drawing, size_t s, size_t one, size_t two, DrawnLoop first,
               DrawnLoop second) {
  DrawnSector& sector = drawing[s];
  std::vector<DrawnLoop> kept{std::move(first)};
  DrawnSector other{sector.sector, fixing.newsector(), {std::move(second)}};
  for (size_t l = 0; l < sector.loops.size(); ++l) {
    if (l == one || l == two) continue;
    DrawnLoop& loop = sector.loops[l];
    (liesin(loop, other.loops[0]) ? other.loops : kept).push_back(std::move(loop));
  }
  sector.loops = std::move(kept);
  int made = other.id;
  // Pushed last, because growing the drawing may move the sector that `sector` refers to.
  drawing.push_back(std::move(other));
  return made;
}

void Fixing::placelinks(Layout& layout, const Drawing& drawing, Kind kind) {
  // Maps each identity to its wall's new place; an identity that stays -1 belongs to a wall that
  // is no longer laid out.
  std::vector<int> index(static_cast<size_t>(nextwall_), -1);
  for (size_t w = 0; w < layout.wallids.size(); ++w)
    index[static_cast<size_t>(layout.wallids[w])] = static_cast<int>(w);
  // Each wall's link to the wall of its identity where that is now.
  auto link = [&](walltype& wall, int id, Drawing::Link by) {
    if (by.next == -1) return;
    int to = index[static_cast<size_t>(by.next)];
    wall.nextwall = static_cast<int16_t>(to);
    if (to == -1) {
      wall.nextsector = -1;
      mend(kind, {{Table::walls, id}, {Table::walls, by.next}}, [](const auto& names) {
        return format("%s made solid: the wall it faced, %s, is gone", names[0].c_str(),
                      names[1].c_str());
      });
    } else if (by.follows) {
      // A nextsector that didn't match its nextwall beforehand is left as it was.
      wall.nextsector = layout.owner[static_cast<size_t>(to)];
    }
  };
  // `w` walks the layout in step with the drawing, so this loop must visit walls in the very order
  // in which laidout() put them out.
  size_t w = 0;
  for (size_t s = 0; s < drawing.size(); ++s) {
    if (drawing.asread(s)) {
      const sectortype& was = map_.sectors[s];
      for (int v : SectorWalls(was))
        link(layout.walls[w++], walls_[static_cast<size_t>(v)], drawing.linkof(v));
    }
    for (const DrawnLoop& loop : drawing.sectors_[s].loops) {
      for (const DrawnWall& d : loop) link(layout.walls[w++], d.id, {d.next, d.follows});
    }
  }
}

// The layout and links are worked out while the map still holds the old tables, since undrawn
// sectors are read from there. For the same reason the drawing is of no use once the tables are
// replaced.
void Fixing::redraw(const Drawing& drawing, Kind kind) {
  Layout layout = laidout(drawing);
  placelinks(layout, drawing, kind);
  map_.walls = std::move(layout.walls);
  map_.sectors = std::move(layout.sectors);
  walls_ = std::move(layout.wallids);
  sectors_ = std::move(layout.sectorids);
  changed();
}

// Sector identities are indices as read, so the start sector is looked up by its number as read. A
// start outside the table as read gives nothing, as no sector was there to remove.
std::optional<int16_t> Fixing::removedstart() const {
  if (startasread_ < 0 || startasread_ >= asreadcounts_[static_cast<size_t>(Table::sectors)])
    return std::nullopt;
  bool kept = std::find(sectors_.begin(), sectors_.end(), startasread_) != sectors_.end();
  return kept ? std::nullopt : std::optional<int16_t>(startasread_);
}

std::vector<Mend> Fixing::finish() const {
  // For each table, the final index of each identity, -1 for the removed.
  std::vector<std::vector<int>> numbers(3);
  for (Table table : {Table::sectors, Table::walls, Table::sprites}) {
    const auto& of = ids(table);
    auto& number = numbers[static_cast<size_t>(table)];
    int ends = table == Table::sectors ? nextsector_
               : table == Table::walls ? nextwall_
                                       : nextsprite_;
    // Sized by the next identity to be given out, so added records have a place too.
    number.assign(static_cast<size_t>(ends), -1);
    for (size_t i = 0; i < of.size(); ++i) number[static_cast<size_t>(of[i])] = static_cast<int>(i);
  }
  // A record that earlier mends renumbered is named by both numbers, so that the line can
  // be matched with the report of the map as read; a new one by its number alone.
  auto name = [this](Table table, int index, int id, bool removed) {
    std::string named = std::string(nameof(table).record) + " " + std::to_string(index);
    if (removed) return named + " (removed)";
    // Wall 12 as read that ends at 9 is named "wall 9 (12 as read)". An identity at or past the
    // count as read is a new record, whose identity would mean nothing to a reader.
    bool moved = id != index && id < asreadcounts_[static_cast<size_t>(table)];
    return moved ? named + " (" + std::to_string(id) + " as read)" : named;
  };
  std::vector<Mend> mends;
  mends.reserve(pending_.size());
  for (const Pending& p : pending_) {
    if (!p.text) continue;
    Mend m{p.kind, {}, {}};
    std::vector<std::string> names;
    names.reserve(p.records.size());
    m.records.reserve(p.records.size());
    for (const Record& r : p.records) {
      int found = r.table == Table::header
                      ? r.index
                      : numbers[static_cast<size_t>(r.table)][static_cast<size_t>(r.index)];
      bool gone = found == -1;
      int index = gone ? r.index : found;
      names.push_back(r.table == Table::header ? "header" : name(r.table, index, r.index, gone));
      m.records.push_back({r.table, index, gone});
    }
    m.message = p.text(names);
    mends.push_back(std::move(m));
  }
  return mends;
}

// The text is a tail to be joined to a mend line; when it is empty, the wall was left alone.
std::string showmask(walltype& wall) {
  if (wall.picnum != 0 || wall.overpicnum == 0) return {};
  wall.picnum = wall.overpicnum;
  return format(", showing its overpicnum %d", wall.overpicnum);
}

// A sprite exactly on the old floor is put on the new one; any other, or any when `from` is null,
// is only brought between ceiling and floor. With ceilingz -8192 and floorz 0, a z of 4096 becomes
// 0. The bounds are sorted because std::clamp needs the lower one first.
void keepheight(spritetype& sprite, const sectortype* from, const sectortype& to) {
  if (from != nullptr && sprite.z == from->floorz) {
    sprite.z = to.floorz;
    return;
  }
  sprite.z =
      std::clamp(sprite.z, std::min(to.ceilingz, to.floorz), std::max(to.ceilingz, to.floorz));
}

}  // namespace torvanel::check
