// The checker's command line and report.
#include <fstream>
#include <optional>

#include "check/check.h"
#include "driver/decimal.h"
#include "driver/outcome.h"
#include "driver/writeback.h"
#include "map/integers.h"

namespace torvanel::check {
namespace {

constexpr const char* kUsage = "usage: torvanel-check MAP [--svg FILE] [--sector N]\n";

constexpr const char* kHelp =
    "torvanel-check reads a BUILD map made by WAD2MAP (it never writes it), finds the faults\n"
    "that torvanel repairs and those that make the editor crash, and prints for each one the\n"
    "torvanel command that mends it:\n"
    "  integrity faults      references between records that point wrong (no command mends\n"
    "                        them; the right value is given)\n"
    "  wall loops given to the wrong sector   torvanel MAP 1 os ss fw lw, in the order given\n"
    "  doors and elevators   door tracks not oriented with the floor, no sound sprite:\n"
    "                        torvanel MAP 6\n"
    "  sprites outside their sector           torvanel MAP 2 sp se\n"
    "  tile-0 surfaces       torvanel MAP 8 1, which draws from TORVANEL.WFT\n"
    "\n"
    "  --svg FILE    also draw the map into FILE, the findings highlighted\n"
    "  --sector N    with --svg: frame sector N and its neighbours and number every wall\n"
    "\n"
    "Exit status: 0 when nothing is found, 1 when something is, 2 when the map cannot be read\n"
    "or the options are wrong.\n";

struct Options {
  std::string map;
  std::optional<std::string> svg;
  int16_t sector = -1;
};

// The path as a shell word: quoted unless it is made of plain characters only.
std::string shellword(const std::string& word) {
  bool plain = !word.empty();
  for (char c : word)
    plain = plain && (std::isalnum(static_cast<unsigned char>(c)) ||
                      std::string_view("_./-+,:").find(c) != std::string_view::npos);
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::optional<Options> parse(std::span<const std::string_view> words, std::ostream& err) {
  Options options;
  bool sectorgiven = false;
  for (size_t i = 1; i < words.size(); ++i) {
    std::string_view word = words[i];
    if ((word == "--svg" || word == "--sector") && i + 1 < words.size()) {
      if (word == "--svg") {
        options.svg = std::string(words[++i]);
      } else {
        options.sector = low16(static_cast<uint32_t>(readdecimal(words[++i])));
        sectorgiven = true;
      }
    } else if (word.starts_with("-") && word != "-") {
      err << "torvanel-check: unknown option or missing value: " << word << "\n" << kUsage;
      return std::nullopt;
    } else if (options.map.empty()) {
      options.map = std::string(word);
    } else {
      err << "torvanel-check: one map at a time\n" << kUsage;
      return std::nullopt;
    }
  }
  if (options.map.empty()) {
    err << kUsage;
    return std::nullopt;
  }
  if (sectorgiven && !options.svg) {
    err << "torvanel-check: --sector goes with --svg\n" << kUsage;
    return std::nullopt;
  }
  return options;
}

void print(std::ostream& out, const Group& group, const std::string& map) {
  out << "\n" << group.title << ": ";
  if (group.findings.empty() && group.notes.empty()) {
    out << "none\n";
    return;
  }
  out << group.findings.size() << "\n";
  for (const Finding& finding : group.findings) out << "  " << finding.text << "\n";
  for (const std::string& note : group.notes) out << "  note: " << note << "\n";
  for (const std::string& command : group.commands)
    out << "  run: torvanel " << map << " " << command << "\n";
}

}  // namespace

std::vector<Group> checkmap(const Map& map) {
  return {integrityfaults(map), wrongloops(map), doorfaults(map), strayprites(map), tilezero(map)};
}

int runcheck(std::span<const std::string_view> words, std::ostream& out, std::ostream& err) {
  for (std::string_view word : words.subspan(words.empty() ? 0 : 1)) {
    if (word == "--help" || word == "-h") {
      out << kUsage << "\n" << kHelp;
      return 0;
    }
  }
  auto options = parse(words, err);
  if (!options) return 2;
  Map map;
  try {
    map = decodemap(readmapfile(systemio(), options->map), options->map);
  } catch (const Stop& refusal) {
    std::string message = refusal.message;
    if (message.starts_with("\n")) message.erase(0, 1);
    err << "torvanel-check: " << message << "\n";
    return 2;
  }
  if (options->sector < -1 || options->sector >= map.numsectors()) {
    err << "torvanel-check: no sector " << options->sector << ", the map has " << map.numsectors()
        << " sectors\n";
    return 2;
  }
  auto groups = checkmap(map);
  if (options->svg) {
    std::ofstream picture(*options->svg, std::ios::binary | std::ios::trunc);
    picture << svgpicture(map, groups, options->sector);
    if (!picture.flush()) {
      err << "torvanel-check: cannot write " << *options->svg << "\n";
      return 2;
    }
  }
  out << "torvanel-check: " << options->map << ": " << map.numsectors() << " sectors, "
      << map.numwalls() << " walls, " << map.numsprites() << " sprites\n";
  size_t findings = 0;
  for (const Group& group : groups) {
    print(out, group, shellword(options->map));
    findings += group.findings.size();
  }
  if (findings == 0) {
    out << "\nno findings\n";
  } else {
    out << "\n"
        << findings << (findings == 1 ? " finding" : " findings")
        << "; run the commands of each kind in the order given\n";
  }
  return findings == 0 ? 0 : 1;
}

}  // namespace torvanel::check
