// torvanel-check: finds what WAD2MAP left wrong in a map, what makes the engine refuse or
// corrupt it, and mends it with --fix. Without --fix it only reads the map.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "map/map.h"
#include "repair/repair.h"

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
  zerowalls,       // walls of length 0
  lostsprites,     // sprites inside no sector
  start,           // the start position and its sector
  doors,           // doors and elevators without oriented tracks or a sound sprite
  tilezero,        // tile-0 surfaces
};
inline constexpr size_t kKinds = 13;

struct KindInfo {
  const char* id;     // the kind in --json
  const char* title;  // the kind in the report
  Severity severity;
  bool fixable;  // whether --fix mends it
};
const KindInfo& info(Kind kind);

enum class Table { sectors, walls, sprites, header };
struct Record {
  Table table;
  int index;
  bool removed = false;  // a mend's record that --fix removed: its index is as read
  bool operator==(const Record&) const = default;
};

struct Finding {
  std::string message;
  std::vector<Record> records;
};

// The findings of one kind, the torvanel commands that mend them by hand (in the order to run
// them), and notes that are no fault.
struct Group {
  Kind kind;
  std::vector<Finding> findings;
  std::vector<std::string> commands;  // the words after "torvanel MAP"
  std::vector<std::string> notes;
};

// Every kind, in the order of Kind, empty ones included.
std::vector<Group> checkmap(const Map& map);

// The checks, each over the map as it stands.
Group sectorranges(const Map& map);
Group wallorder(const Map& map);
Group smallsectors(const Map& map);
Group wallloops(const Map& map);
Group walllinks(const Map& map);
// The checks that ask which sector holds a point share one index of the sectors.
class SectorIndex;
Group wrongloops(const Map& map, const SectorIndex& index);
// Sprite sectors, sprites the engine drops, sprites in no sector.
std::array<Group, 3> spritefindings(const Map& map, const SectorIndex& index);
Group start(const Map& map, const SectorIndex& index);
Group zerowalls(const Map& map);
Group doorfaults(const Map& map);
Group tilezero(const Map& map);

// Whether a sprite has a tile or a status list that the engine refuses, so that it drops the
// sprite when it loads the map.
bool dropped(const spritetype& sprite);

// A move of a wall loop given to the wrong sector, as case 1 makes it: the walls as the moves
// before it left them, and case 1's refusal when it cannot be made.
struct LoopMove {
  int16_t os, ss, fw, lw;
  std::string refusal;  // empty when the loop was moved
};
// Moves every wall loop given to the wrong sector, in sector and wall order; `moved` sees each
// move made, so that a caller can follow the walls.
std::vector<LoopMove> movewrongloops(Map& map,
                                     const std::function<void(const WallMove&)>& moved = {});

// Whether every sector's range is sound, so that each sector's walls can be followed: no
// finding of the sector-range kind.
bool soundranges(const Map& map);

// A mend made by --fix: a line saying what changed, and the records it names.
struct Mend {
  Kind kind;
  std::string message;
  std::vector<Record> records;
};

// What --fix needs beyond the map: the tile list and the seed for the tile-0 surfaces.
struct FixOptions {
  std::optional<std::string> tiles;
  int16_t seed = 0;
  int32_t threshold = 9000;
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

// The mends of --fix, made on `map` in memory in their order. std::nullopt when an error that
// no mend reaches is there (the map is then left as it was); throws Stop when the tile list
// has no tile where a draw needs one.
std::optional<FixResult> fixmap(Map& map, const FixOptions& options,
                                const std::vector<Group>& before);

// An SVG picture of the map: every wall, sector numbers where they fit, the findings
// highlighted, a title naming `name` and a legend; with a sector (not -1), framed on that
// sector and its neighbours, the sector filled and its walls numbered.
std::string svgpicture(const Map& map, const std::vector<Group>& groups, int16_t sector,
                       const std::string& name);

// The whole command: `torvanel-check [--fix] MAP... [options]`. Returns 0 when no error is
// found (or left after --fix), 1 when one is, 2 when a map cannot be read or the options are
// wrong, 3 when --fix could not write; with several maps, the highest.
int runcheck(std::span<const std::string_view> words, std::ostream& out, std::ostream& err);

}  // namespace torvanel::check
