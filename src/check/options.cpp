// The checker's options: the words read, the combinations refused, the usage and the help.
#include "check/options.h"

#include <sstream>

namespace torvanel::check {
namespace {

constexpr const char* kUsage =
    "usage: torvanel-check [--fix [--no-backup] [--seed N [--tiles FILE] [--threshold N]]]\n"
    "                      [--json] [--verbose] MAP...\n"
    "       torvanel-check MAP --svg FILE [--sector N]\n"
    "       torvanel-check --version\n";

constexpr const char* kHelpStart =
    "torvanel-check reads BUILD maps made by WAD2MAP, finds what makes the engine refuse or\n"
    "corrupt them and what torvanel repairs, and with --fix mends what it can. Each map's\n"
    "report ends with the one command that mends all it can. Errors:\n";

constexpr const char* kHelpOptions =
    "\n"
    "  --fix          mend the map, keeping what the engine did with it: walls into sector\n"
    "                 order, walls of length 0 and open zero-width pairs taken out, blocking\n"
    "                 or masked pairs given a sector one unit wide, small sectors removed,\n"
    "                 wrong loops moved, loops turned the right way round, untagged sectors\n"
    "                 in pieces split, links rebuilt from the corners, sprites and the start\n"
    "                 filed under the sector that holds them, doors and elevators mended;\n"
    "                 the map as it was goes to MAP.bak first, and the first time to\n"
    "                 MAP.orig, which no later run replaces\n"
    "  --no-backup    with --fix: no MAP.bak and no MAP.orig\n"
    "  --seed N       with --fix: retexture the tile-0 surfaces as torvanel case 8 does,\n"
    "                 seeded with N (1 to 32767), from the tiles the map itself uses\n"
    "  --tiles FILE   with --seed: draw the tiles from this tile list instead\n"
    "  --threshold N  with --seed: the small-sector threshold (9000)\n"
    "  --json         print one JSON document instead of the report\n"
    "  -v, --verbose  with --fix: print the whole report before and after the mends, not\n"
    "                 only the mends and what is left\n"
    "  --svg FILE     also draw the map into FILE, the findings highlighted (one map)\n"
    "  --sector N     with --svg: frame sector N, its neighbours and the sectors a finding\n"
    "                 names with it, and number its walls\n"
    "  -V, --version  print the version\n"
    "  -h, --help     print this help\n"
    "An option's value may follow it after \"=\" (--seed=1), and \"--\" ends the options.\n"
    "\n"
    "Exit status: 0 when no error is found (or left after --fix), 1 when one is, 2 when a map\n"
    "cannot be read or the options are wrong, 3 when --fix could not write; with several\n"
    "maps, the highest.\n";

// The titles of the kinds of one severity, as the help lists them: in lines of at most 89
// characters, each indented by two.
std::string kindtitles(Severity severity) {
  std::string list;
  for (const KindRow* row : kinds()) {
    if (row->severity == severity) list += (list.empty() ? "" : ", ") + std::string(row->title);
  }
  std::string text, line = " ";
  std::istringstream words(list);
  for (std::string word; words >> word;) {
    if (line.size() + 1 + word.size() > 89) {
      text += line + "\n";
      line = " ";
    }
    line += " " + word;
  }
  return text + line + "\n";
}

// The words as options, their values as given; the word that is no option, or none.
struct Words {
  Options options;
  std::optional<std::string> seed, threshold;
};

// The options that take a value, given as the next word or after "=".
bool valued(std::string_view option) {
  return option == "--svg" || option == "--sector" || option == "--tiles" || option == "--seed" ||
         option == "--threshold";
}

// The value of the option words[i], after its "=" or as the next word (i then moves on to
// it); `option` is left the option's name alone.
std::optional<std::string> optionvalue(std::span<const std::string_view> words, size_t& i,
                                       std::string_view& option) {
  size_t equals = option.find('=');
  if (equals != std::string_view::npos && valued(option.substr(0, equals)) &&
      equals + 1 < option.size()) {
    std::string value(option.substr(equals + 1));
    option = option.substr(0, equals);
    return value;
  }
  if (valued(option) && i + 1 < words.size()) return std::string(words[++i]);
  return std::nullopt;
}

std::optional<std::string> readwords(std::span<const std::string_view> words, Words& read) {
  Options& o = read.options;
  bool optionsended = false;  // by "--": every word after it is a map
  for (size_t i = 1; i < words.size(); ++i) {
    std::string_view word = words[i];
    if (optionsended || word == "-" || !word.starts_with("-")) {
      o.maps.emplace_back(word);
      continue;
    }
    if (word == "--") {
      optionsended = true;
      continue;
    }
    std::optional<std::string> value = optionvalue(words, i, word);
    if (value) {
      if (word == "--svg") o.svg = *value;
      if (word == "--sector") o.sector = *value;
      if (word == "--tiles") o.fixing.tiles = *value;
      if (word == "--seed") read.seed = *value;
      if (word == "--threshold") read.threshold = *value;
    } else if (word == "--fix") {
      o.fix = true;
    } else if (word == "--no-backup") {
      o.backup = false;
    } else if (word == "--json") {
      o.json = true;
    } else if (word == "--verbose" || word == "-v") {
      o.verbose = true;
    } else {
      return "unknown option or missing value: " + std::string(words[i]);
    }
  }
  return std::nullopt;
}

// What is wrong with the options together, or none; the numbers are taken in.
std::optional<std::string> combinationerror(Words& read) {
  Options& o = read.options;
  if (o.maps.empty()) return "no map given";
  if (o.sector && !o.svg) return "--sector goes with --svg";
  if (o.svg && o.maps.size() > 1) return "--svg and --sector take one map";
  if ((!o.backup || o.fixing.tiles || read.seed || read.threshold) && !o.fix)
    return "--no-backup, --seed, --tiles and --threshold go with --fix";
  if (o.fixing.tiles && !read.seed) return "--tiles goes with --seed";
  if (read.threshold && !read.seed) return "--threshold goes with --seed";
  if (read.seed) {
    auto n = wholenumber(*read.seed);
    if (!n || *n < 1 || *n > 32767) return "--seed takes a number from 1 to 32767";
    o.fixing.seed = static_cast<int16_t>(*n);
  }
  if (read.threshold) {
    auto n = wholenumber(*read.threshold);
    if (!n) return "--threshold takes a whole number";
    o.fixing.threshold = *n;
  }
  return std::nullopt;
}

}  // namespace

// A whole decimal number within 32 bits, nothing else.
std::optional<int32_t> wholenumber(std::string_view word) {
  bool negative = word.starts_with("-");
  std::string_view digits = word.substr(negative ? 1 : 0);
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<Options> parse(std::span<const std::string_view> words, Console& console) {
  Words read;
  auto why = readwords(words, read);
  if (!why) why = combinationerror(read);
  if (why) {
    console.printerror("torvanel-check: " + *why + "\n" + kUsage);
    return std::nullopt;
  }
  return read.options;
}

std::string helptext() {
  return std::string(kUsage) + "\n" + kHelpStart + kindtitles(Severity::error) + "Warnings:\n" +
         kindtitles(Severity::warning) + kHelpOptions;
}

}  // namespace torvanel::check
