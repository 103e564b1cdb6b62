// The checker's options: one table of them, from which the words are read, the combinations
// refused, and the usage, the help and the man page's list of options are written.
#include "check/options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>

#include "base/decimal.h"

namespace torvanel::check {
namespace {

// Where an option stands in the usage: among the bracketed options before the maps, as the
// picture's line, on a line of its own, or only in the help.
enum class Form { listed, picture, alone, unlisted };

// One option: its names, the value it takes ("" for a switch), the option it goes with ("" for
// none) and its text in the help, one line of it after another.
struct OptionRow {
  std::string_view name;
  std::string_view shortname;
  std::string_view value;
  std::string_view with;
  Form form;
  std::string_view help;
};

constexpr OptionRow kOptionRows[] = {
    {kFix, "", "", "", Form::listed,
     "mend the map, keeping what the engine did with it: {mends}; the map as it was goes to "
     "MAP.bak first, and the first time to MAP.orig, which no later run replaces"},
    {"--no-backup", "", "", kFix, Form::listed, "with --fix: no MAP.bak and no MAP.orig"},
    {kSeed, "", "N", kFix, Form::listed,
     "with --fix: retexture the tile-0 surfaces as torvanel case 8 does, seeded with N (1 to "
     "32767), from the tiles the map itself uses"},
    {kTiles, "", "FILE", kSeed, Form::listed,
     "with --seed: draw the tiles from this tile list instead"},
    {"--threshold", "", "N", kSeed, Form::listed, "with --seed: the small-sector threshold (9000)"},
    {"--sky", "", "TILE", kFix, Form::listed,
     "with --fix: the sky that parallax surfaces on no sky of the game are given: 78 "
     "(CLOUDYOCEAN, the default), 79, 80, 84, 89, 98 or 99"},
    {"--skip", "", "KIND,...", kFix, Form::listed,
     "with --fix: leave these kinds unmended, named by their ids, as the report gives them in "
     "brackets (things, for a mapper who places his own monsters)"},
    {"--iwad", "", "FILE", "", Form::listed,
     "the IWAD that the map's Doom things were converted from, in place of those found in "
     "DOOMWADDIR, DOOMWADPATH or /usr/share/games/doom"},
    {"--things", "", "FILE", "", Form::listed,
     "the table of what Doom's things become, in place of the one built in"},
    {"--json", "", "", "", Form::listed, "print one JSON document instead of the report"},
    {"--verbose", "-v", "", "", Form::listed,
     "with --fix: print the whole report before and after the mends, not only the mends and what "
     "is left"},
    {"--svg", "", "FILE", "", Form::picture,
     "also draw the map into FILE, the findings highlighted (one map)"},
    {"--sector", "", "N", "--svg", Form::listed,
     "with --svg: frame sector N, its neighbours and the sectors a finding names with it, and "
     "number its walls"},
    {"--print-things", "", "", "", Form::alone,
     "print the table of what Doom's things become, as built in"},
    {"--version", "-V", "", "", Form::alone, "print the version"},
    {"--help", "-h", "", "", Form::unlisted, "print this help"},
};

constexpr size_t kOptions = std::size(kOptionRows);

constexpr const char* kProgram = "torvanel-check";
constexpr size_t kWidth = 89;     // of the usage's and the help's lines
constexpr size_t kManWidth = 95;  // of the man page's

constexpr const char* kHelpStart =
    "torvanel-check reads BUILD maps made by WAD2MAP, finds what makes the engine refuse or\n"
    "corrupt them and what torvanel repairs, and with --fix mends what it can. Each map's\n"
    "report ends with the one command that mends all it can. Errors:\n";

constexpr const char* kHelpEnd =
    "An option's value may follow it after \"=\" (--seed=1), and \"--\" ends the options.\n"
    "\n"
    "Exit status: 0 when no error is found (or left after --fix), 1 when one is, 2 when a map\n"
    "cannot be read or the options are wrong, 3 when --fix could not write; with several\n"
    "maps, the highest.\n";

const OptionRow* findoption(std::string_view name) {
  for (const OptionRow& row : kOptionRows) {
    if (name == row.name || (!row.shortname.empty() && name == row.shortname)) return &row;
  }
  return nullptr;
}

size_t rowof(std::string_view name) {
  return static_cast<size_t>(findoption(name) - kOptionRows);
}

// The options that go with `row`, and those that go with them, in the table's order.
std::vector<const OptionRow*> below(const OptionRow& row) {
  std::vector<const OptionRow*> found;
  for (const OptionRow& other : kOptionRows) {
    const OptionRow* up = &other;
    while (up != &row && !up->with.empty()) up = findoption(up->with);
    if (up == &row && &other != &row) found.push_back(&other);
  }
  return found;
}

// "a", "a and b", "a, b and c".
std::string namelist(const std::vector<const OptionRow*>& rows) {
  std::string list;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) list += i + 1 == rows.size() ? " and " : ", ";
    list += rows[i]->name;
  }
  return list;
}

// The option as the usage gives it, the options that go with it bracketed after it.
std::string usageterm(const OptionRow& row) {
  std::string term(row.name);
  if (!row.value.empty()) term += " " + std::string(row.value);
  for (const OptionRow& other : kOptionRows) {
    if (other.with == row.name) term += " [" + usageterm(other) + "]";
  }
  return term;
}

std::string usage() {
  const std::string head = std::string("usage: ") + kProgram;
  const std::string indent(head.size() - std::string_view(kProgram).size(), ' ');
  std::string text = head;
  size_t linestart = 0;
  auto add = [&](const std::string& term) {
    if (text.size() - linestart + 1 + term.size() > kWidth) {
      text += "\n";
      linestart = text.size();
      text += std::string(head.size(), ' ');
    }
    text += " " + term;
  };
  for (const OptionRow& row : kOptionRows) {
    if (row.form == Form::listed && row.with.empty()) add("[" + usageterm(row) + "]");
  }
  add("MAP...");
  text += "\n";
  for (const OptionRow& row : kOptionRows) {
    if (row.form == Form::picture) text += indent + kProgram + " MAP " + usageterm(row) + "\n";
    if (row.form == Form::alone) text += indent + kProgram + " " + std::string(row.name) + "\n";
  }
  return text;
}

// The option's names as the help and the man page give them: "-v, --verbose", "--seed N".
std::string names(const OptionRow& row) {
  std::string text = row.shortname.empty() ? "" : std::string(row.shortname) + ", ";
  return text + std::string(row.name);
}

// The option's help, "{mends}" the mends of --fix in the order they run.
std::string helpof(const OptionRow& row) {
  std::string help(row.help);
  size_t at = help.find("{mends}");
  if (at == std::string::npos) return help;
  std::string mends;
  for (Kind kind : mendorderkinds())
    mends += (mends.empty() ? "" : ", ") + std::string(info(kind).mended);
  return help.replace(at, std::string_view("{mends}").size(), mends);
}

// The words in lines of at most `width` characters, each after `indent` spaces but the first,
// which follows `first`.
std::string wrapped(const std::string& first, size_t indent, const std::string& text,
                    size_t width) {
  std::string out, line = first;
  bool empty = true;  // no word on the line yet
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (!empty && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line = std::string(indent, ' ');
      empty = true;
    }
    line += (empty ? "" : " ") + word;
    empty = false;
  }
  return out + line + "\n";
}

std::string helpoptions() {
  constexpr size_t kNames = 15;  // the column of the names, after two spaces
  constexpr size_t kHelpWidth = 87;
  std::string text;
  for (const OptionRow& row : kOptionRows) {
    std::string named = names(row) + (row.value.empty() ? "" : " " + std::string(row.value));
    named = "  " + named + std::string(kNames - std::min(named.size(), kNames - 2), ' ');
    text += wrapped(named, 2 + kNames, helpof(row), kHelpWidth);
  }
  return text;
}

// The text as roff sets it: the dashes of an option are minus signs, so that it can be copied
// from the page.
std::string roff(std::string_view text) {
  std::string out;
  bool option = false;  // within a word that starts with a dash
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool wordstart = i == 0 || text[i - 1] == ' ' || text[i - 1] == '\n' || text[i - 1] == '(';
    if (wordstart) option = c == '-';
    if (c == ' ' || c == '\n') option = false;
    out += c == '-' && option ? "\\-" : std::string(1, c);
  }
  return out;
}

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
    if (line.size() + 1 + word.size() > kWidth) {
      text += line + "\n";
      line = " ";
    }
    line += " " + word;
  }
  return text + line + "\n";
}

// The value given for each option of the table, "" for a switch given.
using Given = std::array<std::optional<std::string>, kOptions>;

std::optional<std::string> readwords(std::span<const std::string_view> words, Given& given,
                                     std::vector<std::string>& maps) {
  bool optionsended = false;  // by "--": every word after it is a map
  for (size_t i = 1; i < words.size(); ++i) {
    std::string_view word = words[i];
    if (optionsended || word == "-" || !word.starts_with("-")) {
      maps.emplace_back(word);
      continue;
    }
    if (word == "--") {
      optionsended = true;
      continue;
    }
    size_t equals = word.find('=');
    const OptionRow* row =
        equals == std::string_view::npos ? nullptr : findoption(word.substr(0, equals));
    if (row && !row->value.empty() && equals + 1 < word.size()) {
      given[rowof(row->name)] = std::string(word.substr(equals + 1));
      continue;
    }
    row = findoption(word);
    if (row && row->value.empty()) {
      given[rowof(row->name)] = "";
    } else if (row && i + 1 < words.size()) {
      given[rowof(row->name)] = std::string(words[++i]);
    } else {
      return "unknown option or missing value: " + std::string(word);
    }
  }
  return std::nullopt;
}

// What is wrong with the options together, or none: an option given without the one it goes
// with, the options that go with --fix told together.
std::optional<std::string> combinationerror(const Given& given, size_t maps) {
  if (maps == 0) return "no map given";
  for (const OptionRow& row : kOptionRows) {
    if (!row.with.empty() || given[rowof(row.name)]) continue;
    auto rows = below(row);
    bool any = std::any_of(rows.begin(), rows.end(),
                           [&](const OptionRow* r) { return given[rowof(r->name)].has_value(); });
    if (any)
      return namelist(rows) + (rows.size() == 1 ? " goes with " : " go with ") +
             std::string(row.name);
  }
  for (const OptionRow& row : kOptionRows) {
    if (given[rowof(row.name)] && !row.with.empty() && !given[rowof(row.with)])
      return std::string(row.name) + " goes with " + std::string(row.with);
  }
  if (given[rowof("--svg")] && maps > 1) {
    std::vector<const OptionRow*> picture{findoption("--svg")};
    for (const OptionRow* r : below(*picture[0])) picture.push_back(r);
    return namelist(picture) + " take one map";
  }
  return std::nullopt;
}

// The kinds that --skip names, by their ids, into `kinds`; what is wrong, or none.
std::optional<std::string> skipped(std::string_view ids, std::vector<Kind>& kinds) {
  for (size_t at = 0; at <= ids.size();) {
    size_t comma = std::min(ids.find(',', at), ids.size());
    std::string_view id = ids.substr(at, comma - at);
    at = comma + 1;
    const KindRow* found = nullptr;
    for (const KindRow* row : check::kinds()) {
      if (row->id == id && row->mended != nullptr) found = row;
    }
    if (!found)
      return "--skip takes the ids of kinds that --fix mends, as the report names them; " +
             std::string(id) + " is none";
    kinds.push_back(found->kind);
  }
  return std::nullopt;
}

// The options as given, the numbers taken in; what is wrong with a number, or none.
std::optional<std::string> takein(const Given& given, Options& o) {
  auto value = [&](std::string_view name) { return given[rowof(name)]; };
  o.fix = value(kFix).has_value();
  o.backup = !value("--no-backup");
  o.json = value("--json").has_value();
  o.verbose = value("--verbose").has_value();
  o.svg = value("--svg");
  o.sector = value("--sector");
  o.fixing.tiles = value(kTiles);
  o.iwad = value("--iwad");
  o.things = value("--things");
  if (auto seed = value(kSeed)) {
    auto n = wholenumber(*seed);
    if (!n || *n < 1 || *n > 32767) return "--seed takes a number from 1 to 32767";
    o.fixing.seed = static_cast<int16_t>(*n);
  }
  if (auto sky = value("--sky")) {
    auto n = wholenumber(*sky);
    if (!n || *n < INT16_MIN || *n > INT16_MAX || !skytile(static_cast<int16_t>(*n)))
      return "--sky takes one of the game's sky tiles: 78, 79, 80, 84, 89, 98 or 99";
    o.fixing.sky = static_cast<int16_t>(*n);
  }
  if (auto skip = value("--skip")) {
    if (auto why = skipped(*skip, o.fixing.skipped)) return why;
  }
  if (auto threshold = value("--threshold")) {
    auto n = wholenumber(*threshold);
    if (!n) return "--threshold takes a whole number";
    o.fixing.threshold = *n;
  }
  return std::nullopt;
}

}  // namespace

Asked asked(std::span<const std::string_view> words) {
  for (std::string_view word : words.subspan(words.empty() ? 0 : 1)) {
    if (word == "--") break;  // a map of that name follows
    if (findoption(word) == findoption("--version")) return Asked::version;
    if (findoption(word) == findoption("--help")) return Asked::help;
    if (findoption(word) == findoption("--print-things")) return Asked::things;
  }
  return Asked::run;
}

std::optional<Options> parse(std::span<const std::string_view> words, Console& console) {
  Given given;
  Options options;
  auto why = readwords(words, given, options.maps);
  if (!why) why = combinationerror(given, options.maps.size());
  if (!why) why = takein(given, options);
  if (why) {
    console.printerror(std::string(kProgram) + ": " + *why + "\n" + usage());
    return std::nullopt;
  }
  return options;
}

std::string helptext() {
  return usage() + "\n" + kHelpStart + kindtitles(Severity::error) + "Warnings:\n" +
         kindtitles(Severity::warning) + "\n" + helpoptions() + kHelpEnd;
}

std::string manoptions() {
  std::string text;
  for (const OptionRow& row : kOptionRows) {
    text += ".TP\n" + std::string(row.value.empty() ? ".B \"" : ".BI \"") + roff(names(row)) +
            (row.value.empty() ? "\"" : " \" " + std::string(row.value)) + "\n";
    std::string help = helpof(row);
    help[0] = static_cast<char>(std::toupper(help[0]));
    text += wrapped("", 0, roff(help) + ".", kManWidth);
  }
  return text;
}

}  // namespace torvanel::check
