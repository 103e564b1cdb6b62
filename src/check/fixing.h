// What a mend of --fix works on: the map as it stands, its facts, and the records' identities,
// so that each mend line can name the records it changed by their number in the map as
// written, and removed ones by their number as read.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check/check.h"
#include "check/facts.h"
#include "map/map.h"
#include "repair/repair.h"

namespace torvanel::check {

// A wall as a mend redraws it: its fields, its identity, and its link by identity, so that
// mends can cut, join, split, reverse and add loops without counting wall numbers. point2 and
// nextwall are set when the map is redrawn.
struct DrawnWall {
  walltype wall;
  int id;
  int next = -1;         // the identity of its nextwall; -1 when that lies outside the table
  bool follows = false;  // its nextsector is the sector of its nextwall, and goes with it
};
using DrawnLoop = std::vector<DrawnWall>;  // each wall runs to the next, the last to the first
struct DrawnSector {
  sectortype sector;  // wallptr and wallnum are set when the map is redrawn
  int id;
  std::vector<DrawnLoop> loops;
};

// The loop turned to start at its wall `first`.
DrawnLoop rotated(const DrawnLoop& loop, size_t first);
// Twice the signed area of a drawn loop: positive for an outline.
Area drawnarea(const DrawnLoop& loop);
// Whether p (in map units times kScale) lies inside the drawn loop, by the crossing rule.
bool insidedrawn(const DrawnLoop& loop, Point p);
// Whether p lies on a wall of the drawn loop.
bool ondrawn(const DrawnLoop& loop, Point p);

// The map's sectors as loops, each drawn when a mend first asks for it, and the sectors that
// mends add. A mend changes a few sectors of the map: the others are redrawn from their walls
// as they stand, which are the same loops.
class Drawing {
 public:
  size_t size() const { return sectors_.size(); }
  // Sector s, its loops drawn.
  DrawnSector& operator[](size_t s);
  void reserve(size_t count) { sectors_.reserve(count); }
  void push_back(DrawnSector sector) { sectors_.push_back(std::move(sector)); }
  // The walls of every sector, drawn or not.
  size_t wallcount() const;

 private:
  friend class Fixing;
  Drawing(const Map& map, const std::vector<int>& wallids, std::vector<int16_t> owners)
      : map_(map), wallids_(wallids), owners_(std::move(owners)) {}
  // Whether sector s of the map is still as it stands, its loops not drawn.
  bool asread(size_t s) const { return s < undrawn_.size() && undrawn_[s]; }
  // Wall w's link by identity (see DrawnWall), from the map as it stands.
  struct Link {
    int next = -1;
    bool follows = false;
  };
  Link linkof(int w) const;

  const Map& map_;
  const std::vector<int>& wallids_;
  std::vector<int16_t> owners_;  // of the map's walls as they stand
  std::vector<DrawnSector> sectors_;
  std::vector<bool> undrawn_;  // by sector of the map
};

class Fixing {
 public:
  // The text of a mend line, from the names of its records as written (or as read, removed).
  using Text = std::function<std::string(const std::vector<std::string>&)>;

  // `asread`, when given, are the facts of the map as it stands, which the mends start from
  // until the first change rather than working them out again.
  Fixing(Map& map, const FixOptions& options, MapFacts* asread = nullptr);

  Map& map() { return map_; }
  const FixOptions& options() const { return options_; }
  // The facts of the map as it stands, which the check after the mends starts from too: a
  // mend that changes the walls or sectors calls changed() after, one that changes only the
  // walls' links relinked(), and the sprites change through removesprites and spriteadded.
  MapFacts& facts();
  void changed() {
    asread_ = nullptr;
    facts_.reset();
  }
  // A mend that changed walls' links and nothing else of the walls and sectors calls this.
  void relinked() {
    if (MapFacts* facts = known()) facts->forgetworked();
  }

  // A record as it stands now, by its identity.
  Record record(Table table, int index) const { return {table, id(table, index)}; }
  Record wall(int w) const { return record(Table::walls, w); }
  Record sprite(int p) const { return record(Table::sprites, p); }
  Record sector(int s) const { return record(Table::sectors, s); }
  // A record of the mended map by its identity (index as read; added sprites count on from
  // the end of the table as read).
  Record asread(const Record& record) const;

  void mend(Kind kind, std::vector<Record> records, Text text);
  // A finding of `kind` naming `records` that the mend leaves, and why: the report prints the
  // reason where it would print the mend. With a text, a mend line says so too.
  void leave(Kind kind, std::vector<Record> records, std::string reason, Text text = nullptr);
  // Takes back what `leave` said of the findings of `kind` whose records `taken` takes, for a
  // mend that tries them again once later mends changed the map around them.
  template <typename Taken>
  void unleave(Kind kind, Taken&& taken) {
    std::erase_if(pending_, [&](const Pending& p) {
      return p.kind == kind && !p.reason.empty() && taken(p.records);
    });
  }

  // What the mends left, the records by identity.
  struct Refusal {
    Kind kind;
    const std::vector<Record>& records;
    const std::string& reason;
  };
  std::vector<Refusal> refusals() const;
  // Whether a mend of `kind` changed the map.
  bool mended(Kind kind) const;

  // The walls put in `order` (old indices, one per kept wall), every point2 and nextwall
  // renumbered by `newindex` (-1: the wall is gone).
  void renumberwalls(const std::vector<int16_t>& order, const std::vector<int16_t>& newindex);
  // The sectors whose `newsector` is not -1 kept, in that order, as `kept`.
  void keepsectors(std::vector<sectortype> kept, const std::vector<int16_t>& newsector);
  // The walls as a case 1 move left them.
  void followmove(const WallMove& move);
  // Walls first..last (as they stand) are a loop that a mend moves to another sector.
  void markmoved(int16_t first, int16_t last);
  // By identity, whether each wall is one of the loops moved since the last call; the walls
  // are then taken as not moved.
  std::vector<bool> takemoved();
  void removesprites(const std::vector<bool>& gone);
  // The sprite that the caller appended to the table is a new record.
  void spriteadded();
  // The map as loops, when every sector's walls are closed loops stored in their order (each
  // wall's point2 the next wall, the last one's the loop's first), and std::nullopt otherwise.
  std::optional<Drawing> drawing() const;
  // The map redrawn: walls in sector order, each loop stored in its order, links by identity.
  // Sectors after the map's own are new ones; no sector's number changes. A wall whose
  // nextwall is gone becomes solid, told as a mend of `kind`.
  void redraw(const Drawing& drawing, Kind kind);
  // Identities for walls and sectors that a mend adds.
  int newwall() { return nextwall_++; }
  int newsector() { return nextsector_++; }

  // The start sector as read, when a mend removed it.
  std::optional<int16_t> removedstart() const;

  // The mend lines, each record named by its number in the map as written.
  std::vector<Mend> finish() const;

 private:
  int id(Table table, int index) const;
  const std::vector<int>& ids(Table table) const;
  // The facts worked out so far, or null.
  MapFacts* known() { return asread_ != nullptr ? asread_ : facts_ ? &*facts_ : nullptr; }

  // The walls and sectors of a drawing in the order they are redrawn, with their identities
  // and the sector of each wall.
  struct Layout {
    std::vector<walltype> walls;
    std::vector<int> wallids, sectorids;
    std::vector<sectortype> sectors;
    std::vector<int16_t> owner;
  };
  Layout laidout(const Drawing& drawing) const;
  // Each link by identity made a link to where that wall now lies, or solid where it is gone.
  void placelinks(Layout& layout, const Drawing& drawing, Kind kind);

  struct Pending {
    Kind kind;
    std::vector<Record> records;  // by identity; header records as they are
    Text text;                    // null: no line
    std::string reason{};         // of a finding left: why
  };

  Map& map_;
  const FixOptions& options_;
  MapFacts* asread_;
  std::optional<MapFacts> facts_;
  // The identity of each record as it stands: its index in the map as read.
  std::vector<int> sectors_, walls_, sprites_;
  std::vector<bool> moved_;  // by identity: walls of the loops moved since takemoved()
  int nextsprite_, nextwall_, nextsector_;
  std::array<int, 3> asreadcounts_;  // the records of each table as read, by Table
  int16_t startasread_;
  std::vector<Pending> pending_;
};

// Whether `inner` lies inside `outer`, by most of its corners and the middles of its walls
// that lie off `outer`'s walls: a corner where the two touch tells nothing.
bool liesin(const DrawnLoop& inner, const DrawnLoop& outer);
// Sector s of the drawing in two parts: its loops `one` and `two` give way to `first`, which
// it keeps, and `second`, a new sector of its fields; each of its other loops goes with the
// second part where that holds it. Returns the new sector's identity.
int splitdrawn(Fixing& fixing, Drawing& drawing, size_t s, size_t one, size_t two, DrawnLoop first,
               DrawnLoop second);

// A wall made solid on tile 0 shows the overpicnum that it showed as a masked wall: returns
// what the mend line says of it, or an empty text.
std::string showmask(walltype& wall);
// A sprite filed anew under `to` keeps its place between floor and ceiling: one on the floor
// of `from` (null when it was filed outside the map) stands on the floor of `to`, any other
// keeps its z within `to`'s ceiling and floor.
void keepheight(spritetype& sprite, const sectortype* from, const sectortype& to);

}  // namespace torvanel::check
