// torvanel-check: finds what WAD2MAP left wrong in a map, what makes the engine refuse or
// corrupt it, and mends it with --fix. Without --fix it only reads the map.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/rules.h"
#include "io/console.h"
#include "io/fileio.h"
#include "map/map.h"
#include "repair/repair.h"
#include "textures/textures.h"

namespace torvanel::check {

enum class Severity { error, warning };

// The kinds of finding, in the order they are printed: the errors first, then the warnings.
enum class Kind {
  sectorranges,    // wall ranges outside the table, wrapping, overlapping; walls of no sector
  wallorder,       // walls not stored in sector order
  smallsectors,    // sectors with fewer than 3 walls
  wallloops,       // point2 outside the table or its sector; loops that do not close
  walllinks,       // nextwall and nextsector that point wrong
  wrongloops,      // wall loops given to the wrong sector
  spritesectors,   // sprites filed outside the sectors, or under one that does not hold them
  droppedsprites,  // sprites the engine drops when it loads the map
  zerowalls,       // walls of length 0, loops of one wall
  zeropairs,       // two walls of one sector, each the other's reverse
  loopwinding,     // loops wound the wrong way for their place
  sectorpieces,    // sectors of several outlines
  looptouches,     // loops through one corner twice, holes sharing a corner with the outline
  floorceiling,    // floors above their ceilings
  lostsprites,     // sprites inside no sector
  start,           // the start position and its sector
  doors,           // doors and elevators without oriented tracks or a sound sprite
  tilezero,        // tile-0 surfaces
  things,          // Doom's things still on the sprite frames WAD2MAP gave them
  starts,          // Doom's player and deathmatch starts as WAD2MAP left them
  skies,           // parallax ceilings and floors on no sky tile
};
inline constexpr size_t kKinds = static_cast<size_t>(Kind::skies) + 1;  // the last kind

enum class Table { sectors, walls, sprites, header };
// A table's record as the report names one ("wall 12"), and the table as --json names it.
struct TableName {
  const char* record;
  const char* json;
};
inline constexpr TableName kTableNames[] = {{"sector", "sectors"},
                                            {"wall", "walls"},
                                            {"sprite", "sprites"},
                                            {"the start position", "header"}};
inline const TableName& nameof(Table table) {
  return kTableNames[static_cast<size_t>(table)];
}
struct Record {
  Table table;
  int index;
  bool removed = false;  // a mend's record that --fix removed: its index is as read
  bool operator==(const Record&) const = default;
};

// The records a finding names. Most findings name one or two, kept in place: a map with
// thousands of findings then allocates and frees none for them. More go to the heap.
class Records {
 public:
  Records() = default;
  Records(std::initializer_list<Record> records) {
    for (const Record& r : records) push_back(r);
  }
  // Implicit, as the kinds that gather many records hand over a vector of them.
  Records(std::vector<Record> records) : size_(records.size()) {
    if (size_ > few_.size()) {
      many_ = std::move(records);
    } else {
      std::copy(records.begin(), records.end(), few_.begin());
    }
  }
  void push_back(const Record& r) {
    if (size_ < few_.size()) {
      few_[size_++] = r;
      return;
    }
    if (size_ == few_.size()) many_.assign(few_.begin(), few_.end());
    many_.push_back(r);
    ++size_;
  }
  void reserve(size_t n) {
    if (n > few_.size()) many_.reserve(n);
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Record* data() const { return size_ > few_.size() ? many_.data() : few_.data(); }
  const Record* begin() const { return data(); }
  const Record* end() const { return data() + size_; }
  const Record& operator[](size_t i) const { return data()[i]; }

 private:
  std::array<Record, 2> few_{};  // the records while there are at most two
  size_t size_ = 0;
  std::vector<Record> many_;  // all of them once there are more
};

struct Finding {
  std::string message;
  Records records;
  // Once --fix has run on the map, in memory or for good: why it leaves the finding; empty
  // when it mends it.
  std::string left{};
};

// The findings of one kind, the torvanel commands that mend them by hand (in the order to run
// them), and notes that are no fault.
struct Group {
  Kind kind;
  std::vector<Finding> findings;
  std::vector<std::string> commands;  // the words after "torvanel MAP"
  std::vector<std::string> notes;
  std::optional<std::string> tiles{};  // the tile list that --fix --seed draws from, if any
  std::optional<std::string> iwad{};   // the IWAD whose frames the sprites are, if any
};

class MapFacts;
class Fixing;

// A kind of finding: its --json id, its title in the report, its severity, the check that
// finds it and the mend that --fix runs for it. The table of kinds lists them in the order of
// Kind, which is the order of the report; the mends run in an order of their own.
struct KindRow {
  Kind kind;
  const char* id;
  const char* title;
  Severity severity;
  // What its mend does, as the help lists the mends; null with no mend.
  const char* mended;
  Group (*check)(MapFacts& facts);
  // Null when no mend reaches the kind; returns true when it moved or removed walls.
  bool (*mend)(Fixing& fixing);
  // Null, or what runs again after this mend and every later one that moves or removes walls,
  // round after round while a round moves them: the link
  // rebuild, the mend of the zero-width pairs that later mends make or leave mendable, the
  // cuts where holes touch their outline, once the winding's mend has turned them, the
  // winding of the loops those cuts and splits make, and the split of the sectors they leave
  // in pieces.
  bool (*again)(Fixing& fixing);
};

// The table of kinds, in the order of Kind.
std::span<const KindRow* const> kinds();
// The kinds whose mends --fix runs, in the order it runs them.
std::span<const Kind> mendorderkinds();
const KindRow& info(Kind kind);

// Every kind, in the order of Kind, empty ones included.
std::vector<Group> checkmap(const Map& map);
// The same from facts of the map, which the caller may keep for the mends.
std::vector<Group> checkmap(MapFacts& facts);
// One kind's check on the map as it stands.
Group checkkind(const Map& map, Kind kind);

// Whether a sprite has a tile or a status list that the engine refuses, so that it drops the
// sprite when it loads the map.
bool dropped(const spritetype& sprite);

// A mend made by --fix: a line saying what changed, and the records it names.
struct Mend {
  Kind kind;
  std::string message;
  std::vector<Record> records;
};

// What --fix needs beyond the map: the seed for the tile-0 surfaces (0: they stay) and the
// tile list to draw from (none: the map's own tiles).
class DoomInputs;
struct FixOptions {
  std::optional<std::string> tiles;
  int16_t seed = 0;
  int32_t threshold = kDefaultThreshold;
  // The IWADs and the things table that the checks of Doom's things read; none: those
  // checks find nothing.
  const DoomInputs* doom = nullptr;
  int16_t sky = kDefaultSky;  // the sky tile that parallax surfaces on no sky are given
  std::vector<Kind> skipped;  // the kinds --skip leaves unmended
  bool skips(Kind kind) const {
    return std::find(skipped.begin(), skipped.end(), kind) != skipped.end();
  }
};

// What --fix made of a map: its mends, the check of the mended map, and the errors that the
// mended map has and the map as read (checked as `before`) had not. A map with such errors
// must not be written.
struct FixResult {
  std::vector<Mend> mends;
  std::vector<Group> after;
  std::vector<Group> newerrors;  // only the new findings, by kind
};

// Throws Stop, naming it, when the tile list at `path` is not there or cannot be read: checked
// before any map is read.
void usabletilelist(const std::string& path);

// Why --fix leaves every finding of a map: errors that no mend reaches, or new errors in
// the mended map.
inline constexpr const char* kBlocked =
    "--fix mends nothing while errors that no mend reaches are left (sector wall ranges, wall "
    "loops)";
inline constexpr const char* kNewErrors = "--fix would leave new errors, so it writes nothing";

// The mends of --fix, made on `map` in memory in their order. `before` is the check of `map`
// as it stands, each of its findings then told what --fix makes of it (Finding::left), as is
// each one left after; `asread`, when given, the facts that check found, which the mends then
// start from (and change). std::nullopt when `before` has an error that no mend reaches (the
// map is then left as it was); throws Stop when the tile list has no tile where a draw needs
// one.
std::optional<FixResult> fixmap(Map& map, const FixOptions& options, std::vector<Group>& before,
                                MapFacts* asread = nullptr);

// An SVG picture of the map: every wall, sector numbers where they fit, the findings
// highlighted, a title naming `name` and a legend; with a sector (not -1), framed on that
// sector and its neighbours, the sector filled and its walls numbered.
std::string svgpicture(const Map& map, const std::vector<Group>& groups, int16_t sector,
                       const std::string& name);

// How a map's run ends, and the program with the worst of its maps'.
enum class Status : int {
  clean = 0,      // no error found, or none left after --fix; warnings allowed
  errors = 1,     // errors found, or left after --fix
  unusable = 2,   // a map that cannot be read, options that are wrong
  unwritten = 3,  // --fix could not write a backup or the map
};
constexpr Status worse(Status a, Status b) {
  return a > b ? a : b;
}

// The whole command: `torvanel-check [--fix] MAP... [options]`. Returns the Status, as a
// number, of the worst of its maps. The maps are read and
// written through `io`; the report goes to the console's standard output, each error as a
// line of its error stream.
int runcheck(std::span<const std::string_view> words, Console& console, FileIo& io = systemio());

}  // namespace torvanel::check
