// The checker's command line, its report in text or JSON, and --fix's writes.
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "base/outcome.h"
#include "base/utf8.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/geometry.h"
#include "io/console.h"
#include "io/fileio.h"
#include "io/signals.h"
#include "io/writeback.h"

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

constexpr const char* kVersion = TORVANEL_VERSION;

// The largest map file that --fix reads, to keep all of it in the backup: as much as an
// overwrite in place can keep in its journal.
constexpr size_t kMaxBackedUp = kMaxJournaledSize;

struct Options {
  std::vector<std::string> maps;
  bool fix = false;
  bool backup = true;
  bool json = false;
  bool verbose = false;
  FixOptions fixing;
  std::optional<std::string> svg;
  std::optional<std::string> sector;
};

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

// The system's reason for the failure just seen, after ": "; nothing when it gave none. The
// steps of a write clear errno before they start, so that a reason told is theirs.
std::string because() {
  return errno == 0 ? std::string() : std::string(": ") + std::strerror(errno);
}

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

struct Counts {
  int errors = 0;
  int warnings = 0;
};

Counts count(const std::vector<Group>& groups) {
  Counts c;
  for (const Group& g : groups) {
    int n = static_cast<int>(g.findings.size());
    (info(g.kind).severity == Severity::error ? c.errors : c.warnings) += n;
  }
  return c;
}

std::string plural(int n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// What --fix does with a kind's findings, as the report words it: the tile-0 surfaces take a
// seed.
std::string fixword(Kind kind) {
  return kind == Kind::tilezero ? "--fix --seed" : "--fix";
}

bool mended(const Finding& f) {
  return f.left.empty();
}

// A finding's records, by table: "walls 10 and 11", "sector 5".
std::string recordnames(const Records& records) {
  static constexpr const char* kNames[] = {"sector", "wall", "sprite", "the start position"};
  std::string text;
  for (size_t i = 0; i < records.size();) {
    Table table = records[i].table;
    std::vector<std::string> numbers;
    for (; i < records.size() && records[i].table == table; ++i)
      numbers.push_back(std::to_string(records[i].index));
    std::string name = kNames[static_cast<size_t>(table)];
    if (table == Table::header) {
      numbers.clear();
    } else if (numbers.size() > 1) {
      name += "s";
    }
    std::string list;
    for (size_t k = 0; k < numbers.size(); ++k)
      list += (k == 0 ? " " : k + 1 == numbers.size() ? " and " : ", ") + numbers[k];
    text += (text.empty() ? "" : ", ") + name + list;
  }
  return text;
}

// The records of the findings left for one reason, named: findings of one record of one
// table as one list ("sectors 79, 80 and 81"), others each by its records; eight at most.
std::string leftnames(const std::vector<const Finding*>& findings) {
  constexpr size_t kNamed = 8;
  size_t shown = std::min(findings.size(), kNamed);
  bool single = std::all_of(findings.begin(), findings.end(), [&](const Finding* f) {
    return f->records.size() == 1 && f->records[0].table == findings[0]->records[0].table;
  });
  std::string list;
  if (single) {
    Records records;
    for (size_t k = 0; k < shown; ++k) records.push_back(findings[k]->records[0]);
    list = recordnames(records);
  } else {
    for (size_t k = 0; k < shown; ++k)
      list += (k == 0 ? "" : "; ") + recordnames(findings[k]->records);
  }
  if (findings.size() > kNamed) list += format(" and %zu more", findings.size() - kNamed);
  return list;
}

// The group's mend lines, each after "mend: ": --fix for what it mends, none and why for what
// it leaves, the findings left for one reason on one line.
std::vector<std::string> mendlines(const Group& group) {
  std::vector<std::pair<std::string, std::vector<const Finding*>>> byreason;
  size_t left = 0;
  for (const Finding& f : group.findings) {
    if (mended(f)) continue;
    ++left;
    auto it = std::find_if(byreason.begin(), byreason.end(),
                           [&f](const auto& r) { return r.first == f.left; });
    if (it == byreason.end()) it = byreason.insert(byreason.end(), {f.left, {}});
    it->second.push_back(&f);
  }
  if (left == 0) return {fixword(group.kind)};
  if (left == group.findings.size() && byreason.size() == 1) return {"none: " + byreason[0].first};
  std::vector<std::string> lines;
  if (left < group.findings.size()) lines.push_back(fixword(group.kind));
  for (const auto& [reason, findings] : byreason) {
    std::string names = leftnames(findings);
    lines.push_back("none" + (names.empty() ? "" : " for " + names) + ": " + reason);
  }
  return lines;
}

// The one command that mends all that --fix can of the map, or why there is none; nothing for
// a map without findings.
struct MapMend {
  std::optional<std::string> command, none;
};

MapMend mapmend(const std::vector<Group>& groups, const std::string& map, int16_t seed) {
  const Group* tiles = nullptr;
  bool any = false, found = false;
  std::optional<std::string> reason;  // the one reason of all findings left, or none
  bool reasons = false;               // more than one
  for (const Group& group : groups) {
    for (const Finding& f : group.findings) {
      found = true;
      if (!mended(f)) {
        // What keeps --fix from writing at all is the map's reason.
        if (f.left == kBlocked || f.left == kNewErrors) return {std::nullopt, f.left};
        reasons = reasons || (reason && *reason != f.left);
        if (!reason) reason = f.left;
        continue;
      }
      any = true;
      if (group.kind == Kind::tilezero) tiles = &group;
    }
  }
  if (!found) return {};
  if (!any)
    return {std::nullopt, reasons ? "--fix leaves every finding, each for its reason" : *reason};
  std::string command = "torvanel-check --fix";
  if (tiles && tiles->tiles) command += " --tiles " + shellword(*tiles->tiles);
  if (tiles) command += format(" --seed %d", seed == 0 ? 1 : seed);
  return {command + " " + map, std::nullopt};
}

nlohmann::json textjson(const std::optional<std::string>& text) {
  return text ? nlohmann::json(validutf8(*text)) : nlohmann::json(nullptr);
}

// The report's lines go to the console some pages at a time: a group may hold thousands of
// lines.
class Lines {
 public:
  // Held at its full size from the start: grown by doubling, it would touch twice the pages.
  explicit Lines(Console& console) : console_(console) { text_.reserve(kPages); }
  ~Lines() { console_.print(text_); }
  void add(std::string_view lead, std::string_view rest = {}) {
    text_.append(lead).append(rest).push_back('\n');
    if (text_.size() >= kPages) {
      console_.print(text_);
      text_.clear();
    }
  }

 private:
  static constexpr size_t kPages = 64 << 10;
  Console& console_;
  std::string text_;
};

constexpr const char* kByHand = "by hand, instead of --fix: torvanel ";

std::string counted(const std::vector<Group>& groups) {
  Counts c = count(groups);
  if (c.errors + c.warnings == 0) return "no findings";
  return plural(c.errors + c.warnings, "finding") + ": " + plural(c.errors, "error") + ", " +
         plural(c.warnings, "warning");
}

// The kinds (with `all`, the empty ones too), their findings and how they are mended, the
// counts, and the map's mend line.
void printgroups(Console& console, const std::vector<Group>& groups, const std::string& map,
                 int16_t seed, bool all = true) {
  {
    Lines lines(console);
    for (const Group& group : groups) {
      const KindRow& kind = info(group.kind);
      int n = static_cast<int>(group.findings.size());
      if (n == 0 && !all) continue;
      lines.add("");
      lines.add(
          std::string(kind.title) + ": " +
          (n == 0 ? "none" : plural(n, kind.severity == Severity::error ? "error" : "warning")));
      for (const Finding& finding : group.findings) lines.add("  ", finding.message);
      for (const std::string& note : group.notes) lines.add("  note: ", note);
      if (n == 0) continue;
      for (const std::string& line : mendlines(group)) lines.add("  mend: ", line);
      std::string byhand = std::string("  ") + kByHand + map + " ";
      for (const std::string& command : group.commands) lines.add(byhand, command);
    }
  }
  MapMend mend = mapmend(groups, map, seed);
  std::string last = "\n" + counted(groups) + "\n";
  if (mend.command) last += "mend: " + *mend.command + "\n";
  if (mend.none) last += "mend: none: " + *mend.none + "\n";
  console.print(last);
}

nlohmann::json recordsjson(std::span<const Record> records) {
  static constexpr const char* kTables[] = {"sectors", "walls", "sprites", "header"};
  auto list = nlohmann::json::array();
  for (const Record& r : records) {
    nlohmann::json record = {{"table", kTables[static_cast<size_t>(r.table)]}, {"index", r.index}};
    if (r.removed) record["removed"] = true;
    list.push_back(record);
  }
  return list;
}

// A finding's or a kind's mend: "--fix" (or "--fix --seed"), or null and the reason.
void mendjson(nlohmann::json& entry, Kind kind, const std::string& left) {
  entry["mend"] = left.empty() ? nlohmann::json(fixword(kind)) : nlohmann::json(nullptr);
  if (!left.empty()) entry["not-mended"] = validutf8(left);
}

nlohmann::json findingsjson(const std::vector<Group>& groups) {
  auto list = nlohmann::json::array();
  for (const Group& group : groups) {
    const KindRow& kind = info(group.kind);
    for (const Finding& f : group.findings) {
      nlohmann::json entry = {{"kind", kind.id},
                              {"severity", kind.severity == Severity::error ? "error" : "warning"},
                              {"records", recordsjson(f.records)},
                              {"message", validutf8(f.message)}};
      mendjson(entry, group.kind, f.left);
      list.push_back(std::move(entry));
    }
  }
  return list;
}

// Every kind as the report prints it: its count, whether --fix mends any of it, the torvanel
// commands that would do it by hand and the notes.
nlohmann::json kindsjson(const std::vector<Group>& groups, const std::string& map) {
  auto list = nlohmann::json::array();
  for (const Group& group : groups) {
    const KindRow& kind = info(group.kind);
    auto byhand = nlohmann::json::array(), notes = nlohmann::json::array();
    for (const std::string& command : group.commands)
      byhand.push_back(validutf8("torvanel " + map + " " + command));
    for (const std::string& note : group.notes) notes.push_back(validutf8(note));
    bool any = std::any_of(group.findings.begin(), group.findings.end(), mended);
    list.push_back({{"kind", kind.id},
                    {"title", kind.title},
                    {"severity", kind.severity == Severity::error ? "error" : "warning"},
                    {"findings", group.findings.size()},
                    {"mend", any ? nlohmann::json(fixword(group.kind)) : nlohmann::json(nullptr)},
                    {"by-hand", byhand},
                    {"notes", notes}});
  }
  return list;
}

// The map's mend line in JSON: the command, or null and why.
void mapmendjson(nlohmann::json& entry, const std::vector<Group>& groups, const std::string& map,
                 int16_t seed) {
  MapMend mend = mapmend(groups, map, seed);
  entry["mend"] = textjson(mend.command);
  if (mend.none) entry["not-mended"] = validutf8(*mend.none);
}

using FileId = std::pair<dev_t, ino_t>;

std::optional<FileId> fileid(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId(st.st_dev, st.st_ino);
}

// Whether a file written through `followed` (its links followed, as the picture is) would land
// on the entry `entry` (replaced where it is, as a backup is): the same name once the folders'
// links are resolved, or the same file by another link.
bool samenames(const std::string& followed, const std::string& entry) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path target = fs::weakly_canonical(followed, error);
  fs::path place = fs::path(entry).parent_path();
  place = fs::weakly_canonical(place.empty() ? "." : place, error) / fs::path(entry).filename();
  struct stat linked {};
  auto written = fileid(followed);
  return target == place || (written && ::lstat(entry.c_str(), &linked) == 0 &&
                             *written == FileId(linked.st_dev, linked.st_ino));
}

// A console for the messages of the map's lock and of the tidying after killed runs: each a
// line of the error stream.
class ErrorConsole final : public Console {
 public:
  explicit ErrorConsole(Console& console) : console_(console) {}
  void print(std::string_view) override {}
  void printerror(std::string_view text) override { console_.printerror(std::string(text) + "\n"); }
  std::optional<unsigned char> readkey() override { return std::nullopt; }

 private:
  Console& console_;
};

// One map's run: its report (or JSON record) and its status.
class MapRun {
 public:
  MapRun(const std::string& path, const Options& options, FileIo& io, Console& console)
      : path_(path), word_(shellword(path)), options_(options), io_(io), console_(console) {}

  // The check, and with --fix the mends, up to the write: with a mended map to write,
  // writing() is true and finish() gives the status once the batch's files are in place.
  int run() {
    if (options_.fix) {
      ErrorConsole told(console_);
      tidyafterkilledruns(io_, path_, told, true);
    }
    std::vector<uint8_t> rest;
    Map& map = map_;
    if (!load(map, rest)) return 2;
    json_ = {{"path", validutf8(path_)},
             {"sectors", map.numsectors()},
             {"walls", map.numwalls()},
             {"sprites", map.numsprites()}};
    // The sector to frame is known once the map is: before any picture, backup or map.
    std::optional<int16_t> framed = framedsector(map);
    if (!framed) {
      json_["status"] = 2;
      return 2;
    }
    MapFacts facts(map);  // kept for the mends, which start from them
    auto groups = checkmap(facts);
    found_ = count(groups);
    left_ = found_;
    header_ = format("torvanel-check: %s: %d sectors, %d walls, %d sprites\n", path_.c_str(),
                     map.numsectors(), map.numwalls(), map.numsprites());
    // Drawn from the map as read, before any mend in memory; written once the report is out.
    if (options_.svg)
      svg_ = svgpicture(map, groups, *framed, std::filesystem::path(path_).filename().string());
    int status = 0;
    if (options_.fix) {
      status = fix(map, rest, groups, facts);
    } else {
      plan(map, groups, facts);
      report(groups, true);
      status = found_.errors > 0 ? 1 : 0;
    }
    status = std::max(status, drawn_);
    json_["status"] = status;
    return status;
  }

  const nlohmann::json& json() const { return json_; }
  std::string summary() const {
    std::string line =
        format("%s: %s and %s found", path_.c_str(), plural(found_.errors, "error").c_str(),
               plural(found_.warnings, "warning").c_str());
    if (unreadable_) return path_ + ": cannot be read";
    if (!options_.fix) return line;
    return line + format(", %zu mended, %s and %s left", mends_,
                         plural(left_.errors, "error").c_str(),
                         plural(left_.warnings, "warning").c_str());
  }

 private:
  // Reads the map; false, told, when it cannot be. Only --fix reads the bytes after the
  // sprites, into `rest`, to keep the whole file in the backup.
  bool load(Map& map, std::vector<uint8_t>& rest) {
    try {
      map = loadmap(io_, path_, options_.fix ? &rest : nullptr, kMaxBackedUp + 1);
      if (imagesize(map) + rest.size() > kMaxBackedUp)
        stop(format("<%s> is larger than %zu bytes, which --fix backs up at most", path_.c_str(),
                    kMaxBackedUp));
    } catch (const Stop& refusal) {
      unreadable(refusal);
      return false;
    }
    return true;
  }

  // The report of the map as read, its findings told what --fix makes of them: with `whole`,
  // every kind, else only the header and the counts.
  void report(const std::vector<Group>& groups, bool whole) {
    if (options_.json) {
      json_["findings"] = findingsjson(groups);
      json_["kinds"] = kindsjson(groups, word_);
      mapmendjson(json_, groups, word_, options_.fixing.seed);
    } else {
      console_.print(header_);
      if (whole) {
        printgroups(console_, groups, word_, options_.fixing.seed);
      } else {
        console_.print(counted(groups) + "\n");
      }
    }
    if (svg_) drawn_ = picture(*svg_);
  }

  // What --fix would make of each finding, found by running its mends on the map in memory,
  // as --fix with the printed line's options would: the report prints no mend that does not
  // work. The map is not written, and the facts are not used again.
  void plan(Map& map, std::vector<Group>& groups, MapFacts& facts) {
    if (count(groups).errors + count(groups).warnings == 0) return;
    FixOptions printed;
    printed.seed = 1;
    printed.tiles = groups[static_cast<size_t>(Kind::tilezero)].tiles;
    // Only a tile list can refuse the mends: the rest are then found as without a seed.
    std::optional<Map> asread;
    if (printed.tiles) asread = map;
    try {
      fixmap(map, printed, groups, &facts);
    } catch (const Stop& refusal) {
      map = std::move(*asread);
      MapFacts fresh(map);
      fixmap(map, FixOptions{}, groups, &fresh);
      for (Finding& f : groups[static_cast<size_t>(Kind::tilezero)].findings)
        f.left = refusal.line();
    }
  }

  void unreadable(const Stop& refusal) {
    std::string message = refusal.because();
    unreadable_ = true;
    json_ = {{"path", validutf8(path_)}, {"error", validutf8(message)}, {"status", 2}};
    if (!options_.json) console_.printerror("torvanel-check: " + message + "\n");
  }

  // The sector that --sector names, -1 without it; std::nullopt (told) when the map has none
  // such.
  std::optional<int16_t> framedsector(const Map& map) {
    if (!options_.sector) return int16_t{-1};
    auto n = wholenumber(*options_.sector);
    if (!n || *n < 0 || *n >= map.numsectors()) {
      console_.printerror(
          format("torvanel-check: --sector takes a sector of the map, 0 to %d, not ",
                 map.numsectors() - 1) +
          *options_.sector + "\n");
      return std::nullopt;
    }
    return static_cast<int16_t>(*n);
  }

  int picture(const std::string& svg) {
    if (fileid(*options_.svg) && fileid(*options_.svg) == fileid(path_)) {
      console_.printerror("torvanel-check: " + *options_.svg + " is the map itself, not written\n");
      return 2;
    }
    if (options_.fix && options_.backup &&
        (samenames(*options_.svg, path_ + kLatestBackup) ||
         samenames(*options_.svg, path_ + kFirstBackup))) {
      console_.printerror("torvanel-check: " + *options_.svg +
                          " is the map's backup, not written\n");
      return 2;
    }
    auto bytes = std::span(reinterpret_cast<const uint8_t*>(svg.data()), svg.size());
    errno = 0;
    WriteResult result = savefile(io_, *options_.svg, bytes, true);
    if (result != WriteResult::written && result != WriteResult::closefailed) {
      console_.printerror("torvanel-check: cannot write " + *options_.svg + because() + "\n");
      return 2;
    }
    console_.printerror("picture written: " + *options_.svg + "\n");
    json_["picture"] = validutf8(*options_.svg);
    return 0;
  }

  // Mends `map` in place; `rest` is what the file held after the sprites. A mended map is
  // left to write with the batch. The report of the map as read is whole with --verbose, and
  // where nothing is written the kinds with findings, which are all left.
  int fix(Map& map, std::vector<uint8_t>& rest, std::vector<Group>& before, MapFacts& facts) {
    json_["mends"] = nlohmann::json::array();  // until a mended map is written
    auto outgoing = std::make_unique<Outgoing>(map);
    std::optional<FixResult> fixed;
    try {
      fixed = fixmap(map, options_.fixing, before, &facts);
    } catch (const Stop& refusal) {
      report(before, false);
      console_.printerror("torvanel-check: " + refusal.line() + ", nothing written\n");
      return 2;
    }
    bool changed = fixed && fixed->newerrors.empty() && !(map == outgoing->asread);
    report(before, options_.verbose);
    if (!changed && !options_.verbose && !options_.json)
      printgroups(console_, before, word_, options_.fixing.seed, false);
    if (!fixed) {
      say("\nnot mended: errors that no mend reaches (sector wall ranges, wall loops); nothing "
          "written\n");
      return 1;
    }
    if (!fixed->newerrors.empty()) return refusenewerrors(fixed->newerrors);
    if (!changed) {
      say("\nnothing to mend; nothing written\n");
      return found_.errors > 0 ? 1 : 0;
    }
    outgoing->fixed = std::move(*fixed);
    outgoing->rest = std::move(rest);
    outgoing_ = std::move(outgoing);
    return 0;
  }

 public:
  bool writing() const { return outgoing_ != nullptr; }
  // The bytes held for the write: the mended map and the file as read.
  size_t held() const { return writing() ? 2 * imagesize(map_) + outgoing_->rest.size() : 0; }

  // The backups of the file as read (new files with the map's mode, and its owner where that
  // can be kept: the first one only where none is) and the mended map, each written to its
  // temporary file.
  void stage() {
    Outgoing& out = *outgoing_;
    errno = 0;
    if (options_.backup) {
      out.oldimage.emplace(out.asread);
      out.backupfile.assign(out.oldimage->pieces().begin(), out.oldimage->pieces().end());
      out.backupfile.push_back(out.rest);
      struct stat mapfile {
      }, first{};
      if (::stat(path_.c_str(), &mapfile) != 0) return backupfailed(kLatestBackup);
      out.backups.emplace_back(
          std::make_unique<EntryReplacement>(io_, path_ + kLatestBackup, out.backupfile, mapfile));
      if (::lstat((path_ + kFirstBackup).c_str(), &first) != 0) {
        out.backups.emplace_back(
            std::make_unique<EntryReplacement>(io_, path_ + kFirstBackup, out.backupfile, mapfile,
                                               EntryReplacement::Placing::onlyifnone));
      }
    }
    out.newimage.emplace(map_);
    out.file.emplace(io_, path_, out.newimage->pieces(), false);
  }

  // Each flushed to disk; a file that cannot be is told, and the map is not written.
  void flush() {
    Outgoing& out = *outgoing_;
    errno = 0;
    for (size_t i = 0; i < out.backups.size(); ++i) {
      if (!out.backups[i]->flush()) return backupfailed(suffix(i));
    }
    if (out.file && !out.file->flush()) return mapfailed();
  }

  // The temporary files dropped unplaced, the map and the backup as they were.
  void drop() {
    outgoing_->file.reset();
    outgoing_->backups.clear();
  }

  // The backups, then the map, in place; status 3 when one fails, the map and the older
  // backups as they were.
  void place() {
    Outgoing& out = *outgoing_;
    errno = 0;
    for (size_t i = 0; i < out.backups.size(); ++i) {
      if (!out.backups[i]->place()) return backupfailed(suffix(i));
    }
    if (!out.file) return;
    WriteResult result = out.file->place();
    if (result != WriteResult::written && result != WriteResult::closefailed) mapfailed();
  }

  // The folders whose entries the write renamed.
  std::vector<std::string> folders() const {
    const Outgoing& out = *outgoing_;
    std::vector<std::string> names;
    for (const auto& backup : out.backups) names.push_back(backup->folder());
    if (out.file) names.push_back(out.file->folder());
    return names;
  }

  // The status, once the folders are synced: the mends and what is left are told now.
  int finish(int status) {
    Outgoing& out = *outgoing_;
    if (out.failed) return std::max(status, 3);
    for (const auto& backup : out.backups) backup->keep();
    return std::max(status, tellwritten(out.fixed));
  }

 private:
  // The map as read and what it takes to write it back mended.
  struct Outgoing {
    explicit Outgoing(const Map& map) : asread(map) {}
    const Map asread;
    std::vector<uint8_t> rest;
    FixResult fixed;
    std::optional<MapImage> oldimage, newimage;
    std::vector<std::span<const uint8_t>> backupfile;
    std::vector<std::unique_ptr<EntryReplacement>> backups;  // the latest, then the first
    std::optional<StagedFile> file;
    bool failed = false;
  };

  static const char* suffix(size_t backup) { return backup == 0 ? kLatestBackup : kFirstBackup; }
  void backupfailed(const char* suffix) {
    console_.printerror("torvanel-check: cannot write " + path_ + suffix + because() +
                        "; nothing written\n");
    drop();
    outgoing_->failed = true;
  }
  // The older backup is put back.
  void mapfailed() {
    console_.printerror("torvanel-check: cannot write " + path_ + because() +
                        "; the map is as it was\n");
    drop();
    outgoing_->failed = true;
  }

  // The mends and what is left, once the mended map is written.
  int tellwritten(const FixResult& fixed) {
    mends_ = fixed.mends.size();
    auto list = nlohmann::json::array();
    say("\nmends: " + std::to_string(mends_) + "\n");
    for (const Mend& m : fixed.mends) {
      say("  " + m.message + "\n");
      if (options_.json) {
        list.push_back({{"kind", info(m.kind).id},
                        {"records", recordsjson(m.records)},
                        {"message", validutf8(m.message)}});
      }
    }
    json_["mends"] = list;
    left_ = count(fixed.after);
    if (options_.json) {
      json_["left"] = findingsjson(fixed.after);
      nlohmann::json mend;
      mapmendjson(mend, fixed.after, word_, options_.fixing.seed);
      json_["left-mend"] = mend;
    } else {
      console_.print("\nwritten: " + path_ + (options_.backup ? backupsaid() : "") +
                     "\n\nleft after the mends:");
      if (left_.errors + left_.warnings == 0) {
        console_.print(" none\n");
      } else {
        console_.print("\n");
        printgroups(console_, fixed.after, word_, options_.fixing.seed, options_.verbose);
      }
    }
    return left_.errors > 0 ? 1 : 0;
  }

  // Where the backups are, once written: the first one is named while a file is there.
  std::string backupsaid() const {
    struct stat first {};
    std::string said = ", the map as it was in " + path_ + kLatestBackup;
    if (::lstat((path_ + kFirstBackup).c_str(), &first) == 0 && S_ISREG(first.st_mode))
      said += ", as --fix first found it in " + path_ + kFirstBackup;
    return said;
  }

  // A mended map that the check finds new errors in is never written.
  int refusenewerrors(const std::vector<Group>& errors) {
    int n = 0;
    std::string lines;
    for (const Group& group : errors) {
      for (const Finding& f : group.findings) {
        lines += "  " + std::string(info(group.kind).title) + ": " + f.message + "\n";
        ++n;
      }
    }
    say(format("\n--fix would leave new errors: %s\n", plural(n, "error").c_str()) + lines +
        "nothing written\n");
    if (options_.json) json_["new-errors"] = findingsjson(errors);
    return 1;
  }

  void say(const std::string& text) {
    if (!options_.json) console_.print(text);
  }

  std::string path_, word_, header_;
  std::optional<std::string> svg_;  // the picture to write
  int drawn_ = 0;                   // the picture's status
  Map map_;
  std::unique_ptr<Outgoing> outgoing_;
  const Options& options_;
  FileIo& io_;
  Console& console_;
  nlohmann::json json_;
  Counts found_, left_;
  size_t mends_ = 0;
  bool unreadable_ = false;
};

// The files that the options name, checked before any map is read: the tile list must be one
// that can be read, the picture must go into a folder that is there.
bool pathsusable(const Options& options, Console& console) {
  if (options.fixing.tiles) {
    try {
      usabletilelist(*options.fixing.tiles);
    } catch (const Stop& refusal) {
      console.printerror("torvanel-check: " + refusal.line() + ", nothing written\n");
      return false;
    }
  }
  if (options.svg) {
    std::filesystem::path folder = std::filesystem::path(*options.svg).parent_path();
    struct stat st {};
    errno = ::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 ? errno
            : S_ISDIR(st.st_mode) ? 0
                                  : ENOTDIR;
    if (errno != 0) {
      console.printerror("torvanel-check: cannot write " + *options.svg + because() + "\n");
      return false;
    }
  }
  return true;
}

// What --fix leaves out of the maps it is given, each with the note that says why: a map named
// twice (by the same path or another) is mended once, as the second pass would take the first
// one's output for the map as it was; and a backup of another map named in the run is not
// mended, as that map's backup is written over it or was the map before. The files are told
// apart before any is written, as a write gives the map a new file.
std::vector<std::optional<std::string>> leftout(const std::vector<std::string>& maps) {
  std::vector<std::optional<FileId>> ids;
  std::vector<std::array<std::optional<FileId>, 2>> backups;
  for (const std::string& map : maps) {
    ids.push_back(fileid(map));
    backups.push_back({fileid(map + kLatestBackup), fileid(map + kFirstBackup)});
  }
  std::vector<std::optional<std::string>> notes(maps.size());
  for (size_t i = 0; i < maps.size(); ++i) {
    if (!ids[i]) continue;
    for (size_t j = 0; j < maps.size() && !notes[i]; ++j) {
      if (j < i && ids[j] == ids[i]) {
        notes[i] = "torvanel-check: " + maps[i] + " was given before; it is mended once\n";
      } else if (j != i && ids[j] &&
                 std::find(backups[j].begin(), backups[j].end(), ids[i]) != backups[j].end()) {
        notes[i] = "torvanel-check: " + maps[i] + " is the backup of " + maps[j] +
                   ", given in the same run; it is left out\n";
      }
    }
  }
  return notes;
}

// The maps' blocks, their summaries and their JSON records, in the order of the maps.
struct Reports {
  Reports(const Options& options, Console& console) : options_(options), console_(console) {}
  int status = 0;
  std::vector<std::string> summaries;
  nlohmann::json maps = nlohmann::json::array();

  // Before a map's block: the blank line after the one before.
  void begin() {
    if (!summaries.empty() && !options_.json) console_.print("\n");
  }
  void end(const MapRun& run, int runstatus) {
    status = std::max(status, runstatus);
    summaries.push_back(run.summary());
    maps.push_back(run.json());
  }

 private:
  const Options& options_;
  Console& console_;
};

// A console that keeps what is printed, until a batch's writes are done, and passes the
// errors on.
class BlockConsole final : public Console {
 public:
  explicit BlockConsole(Console& console) : console_(console) {}
  void print(std::string_view text) override { block.append(text); }
  void printerror(std::string_view text) override { console_.printerror(text); }
  std::optional<unsigned char> readkey() override { return std::nullopt; }
  std::string block;

 private:
  Console& console_;
};

// A map of a --fix batch, its block kept until its write is done.
struct BatchedMap {
  BatchedMap(const std::string& path, const Options& options, FileIo& io, Console& console)
      : told(console), run(path, options, io, told) {}
  BlockConsole told;
  MapRun run;
  int status = 0;
};

// The mended maps of a batch written together: every temporary file and backup written, then
// each flushed, then each put in place, then each folder synced once; a map is always its old
// or its new self, whatever stops the run. The blocks are told after, "written:" with them.
void writebatch(std::vector<std::unique_ptr<BatchedMap>>& batch, FileIo& io, Reports& reports,
                Console& console) {
  {
    HoldSignals hold;
    std::vector<BatchedMap*> writing;
    for (auto& map : batch) {
      if (map->run.writing()) writing.push_back(map.get());
    }
    for (BatchedMap* map : writing) map->run.stage();
    for (BatchedMap* map : writing) map->run.flush();
    // A signal held back meanwhile ends the run with every map as it was.
    if (hold.stopping()) {
      for (BatchedMap* map : writing) map->run.drop();
      return;
    }
    std::vector<std::string> folders;
    for (BatchedMap* map : writing) {
      map->run.place();
      auto names = map->run.folders();
      folders.insert(folders.end(), names.begin(), names.end());
    }
    syncfolders(io, folders);
  }
  for (auto& map : batch) {
    if (map->run.writing()) map->status = map->run.finish(map->status);
    reports.begin();
    console.print(map->told.block);
    reports.end(map->run, map->status);
  }
  batch.clear();
}

// The locks of the files that a batch may write, the maps and their backups, each file once,
// taken in the order of the files, so that two batches that share maps do not each wait for
// the other, and no other run mends a backup while this one replaces it.
std::vector<std::unique_ptr<PathLock>> lockmaps(std::span<const std::string> paths, bool backups,
                                                Console& console, FileIo& io) {
  std::vector<std::pair<FileId, std::string>> files;
  auto add = [&files](const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      files.push_back({{st.st_dev, st.st_ino}, path});
  };
  for (const std::string& path : paths) {
    add(path);
    if (backups) {
      add(path + kLatestBackup);
      add(path + kFirstBackup);
    }
  }
  std::sort(files.begin(), files.end());
  // Two locks of one file would wait for each other.
  files.erase(std::unique(files.begin(), files.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; }),
              files.end());
  std::vector<std::unique_ptr<PathLock>> locks;
  for (const auto& [file, path] : files)
    locks.push_back(std::make_unique<PathLock>(path, console, io));
  return locks;
}

// A batch holds at most this many maps, and writes early once the bytes it holds pass
// kMaxBackedUp.
constexpr size_t kBatchMaps = 32;

void fixmaps(const Options& options, FileIo& io, Reports& reports, Console& console) {
  ErrorConsole waiting(console);
  auto notes = leftout(options.maps);
  for (size_t first = 0; first < options.maps.size(); first += kBatchMaps) {
    size_t end = std::min(first + kBatchMaps, options.maps.size());
    std::vector<std::string> paths;
    for (size_t i = first; i < end; ++i) {
      if (!notes[i]) paths.push_back(options.maps[i]);
    }
    auto locks = lockmaps(paths, options.backup, waiting, io);
    std::vector<std::unique_ptr<BatchedMap>> batch;
    size_t held = 0;
    for (size_t i = first; i < end; ++i) {
      if (notes[i]) {
        console.printerror(*notes[i]);
        continue;
      }
      auto& map =
          batch.emplace_back(std::make_unique<BatchedMap>(options.maps[i], options, io, console));
      map->status = map->run.run();
      held += map->run.held();
      if (held > kMaxBackedUp) {
        writebatch(batch, io, reports, console);
        held = 0;
      }
    }
    writebatch(batch, io, reports, console);
  }
}

}  // namespace

int runcheck(std::span<const std::string_view> words, Console& console, FileIo& io) {
  for (std::string_view word : words.subspan(words.empty() ? 0 : 1)) {
    if (word == "--") break;  // a map of that name
    if (word == "--version" || word == "-V") {
      console.print(std::string("torvanel-check ") + kVersion + "\n");
      return 0;
    }
    if (word == "--help" || word == "-h") {
      console.print(std::string(kUsage) + "\n" + kHelpStart + kindtitles(Severity::error) +
                    "Warnings:\n" + kindtitles(Severity::warning) + kHelpOptions);
      return 0;
    }
  }
  auto options = parse(words, console);
  if (!options || !pathsusable(*options, console)) return 2;
  Reports reports(*options, console);
  if (options->fix) {
    fixmaps(*options, io, reports, console);
  } else {
    for (const std::string& path : options->maps) {
      reports.begin();
      MapRun run(path, *options, io, console);
      reports.end(run, run.run());
    }
  }
  if (options->json) {
    // Every text is valid UTF-8 by now; the replacing dump is a second guard, never an abort.
    console.print(nlohmann::json{{"version", kVersion}, {"maps", reports.maps}}.dump(
                      2, ' ', false, nlohmann::json::error_handler_t::replace) +
                  "\n");
  } else if (reports.summaries.size() > 1) {
    console.print("\nsummary:\n");
    for (const std::string& line : reports.summaries) console.print("  " + line + "\n");
  }
  return reports.status;
}

}  // namespace torvanel::check
