// torvanel-check: finds what WAD2MAP left wrong in a map and the torvanel command that mends
// each fault. It only reads the map.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "map/map.h"

namespace torvanel::check {

// One finding: a line of text, and the records a picture of the map highlights for it.
struct Finding {
  std::string text;
  std::vector<int16_t> walls;
  std::vector<int16_t> sprites;
};

// The findings of one kind, the torvanel commands that mend them (in the order to run them),
// and notes that are no fault.
struct Group {
  std::string title;
  std::vector<Finding> findings;
  std::vector<std::string> commands;  // the words after "torvanel MAP"
  std::vector<std::string> notes;
};

// The five kinds, in this order: integrity faults, wall loops given to the wrong sector,
// doors and elevators, sprites outside their sector, tile-0 surfaces.
std::vector<Group> checkmap(const Map& map);

Group integrityfaults(const Map& map);
Group wrongloops(const Map& map);
Group doorfaults(const Map& map);
Group strayprites(const Map& map);
Group tilezero(const Map& map);

// An SVG picture of the map: every wall, sector numbers, the findings highlighted; with a
// sector (not -1), framed on that sector and its neighbours with every wall numbered.
std::string svgpicture(const Map& map, const std::vector<Group>& groups, int16_t sector);

// The whole command: `torvanel-check MAP [--svg FILE] [--sector N]`. Returns 0 when nothing
// is found, 1 when something is, 2 when the map cannot be read or the options are wrong.
int runcheck(std::span<const std::string_view> words, std::ostream& out, std::ostream& err);

}  // namespace torvanel::check
