// The checker's report: the text, and the same in JSON.
#include "check/report.h"

#include <algorithm>

#include "base/format.h"
#include "base/utf8.h"
#include "check/options.h"

namespace torvanel::check {
namespace {

// What --fix does with a kind's findings, as the report words it: the tile-0 surfaces take a
// seed.
std::string fixword(Kind kind) {
  return std::string(kFix) + (kind == Kind::tilezero ? " " + std::string(kSeed) : "");
}

// left holds the reason a finding stays, so an empty one means --fix mends it. The mend lines, the
// map's command and the JSON all take this as their test.
bool mended(const Finding& f) {
  return f.left.empty();
}

// A finding's records, by table: "walls 10 and 11", "sector 5".
std::string recordnames(const Records& records) {
  std::string text;
  // The outer loop has no step of its own: the inner one moves i past a run of records of one
  // table, and takes at least one each time. Only neighbours are joined, so wall 1, sector 2, wall
  // 3 stay three names.
  for (size_t i = 0; i < records.size();) {
    Table table = records[i].table;
    std::vector<std::string> numbers;
    for (; i < records.size() && records[i].table == table; ++i)
      numbers.push_back(std::to_string(records[i].index));
    std::string name = nameof(table).record;
    // The header's index is dropped, and this test comes before the plural, so several header
    // records in a row still give the bare name.
    if (table == Table::header) {
      numbers.clear();
    } else if (numbers.size() > 1) {
      name += "s";
    }
    std::string list;
    // For 79, 80 and 81 the pieces are " 79", ", 80" and " and 81"; a list of one takes only the
    // leading space.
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
  // A finding with no record or with several makes this false, as does a second table among the
  // findings. All findings are tested, not only the ones shown, so one beyond the eighth can
  // change the form of the list.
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
  // Ten findings name eight and end in " and 2 more".
  if (findings.size() > kNamed) list += format(" and %zu more", findings.size() - kNamed);
  return list;
}

// The group's mend lines, each after "mend: ": --fix for what it mends, none and why for what
// it leaves, the findings left for one reason on one line.
std::vector<std::string> mendlines(const Group& group) {
  // A vector searched in turn, not a map, keeps the reasons in the order the findings first give
  // them. The pointers lead into group.findings, which must not change while they are in use.
  std::vector<std::pair<std::string, std::vector<const Finding*>>> byreason;
  size_t left = 0;
  for (const Finding& f : group.findings) {
    if (mended(f)) continue;
    ++left;
    auto it = std::find_if(byreason.begin(), byreason.end(),
                           [&f](const auto& r) { return r.first == f.left; });
    // The insertion may move the whole vector, so the iterator is taken anew from what insert
    // returns.
    if (it == byreason.end()) it = byreason.insert(byreason.end(), {f.left, {}});
    it->second.push_back(&f);
  }
  // A group without findings would end here too and be promised a mend, which is why reportof asks
  // for lines only when there are findings.
  if (left == 0) return {fixword(group.kind)};
  // One reason for the whole group needs no names, since the findings are listed just above the
  // line.
  if (left == group.findings.size() && byreason.size() == 1) return {"none: " + byreason[0].first};
  std::vector<std::string> lines;
  // With five findings, two of them mended and sectors 7, 8 and 9 left for one reason, the lines
  // are "--fix" and "none for sectors 7, 8 and 9: " with the reason.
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
        // The comparison comes before the first reason is stored, so that the first one met does
        // not count as a second.
        reasons = reasons || (reason && *reason != f.left);
        if (!reason) reason = f.left;
        continue;
      }
      any = true;
      // Set only by a tile-0 finding that --fix mends: when all of them are left, the command
      // names neither --seed nor --tiles.
      if (group.kind == Kind::tilezero) tiles = &group;
    }
  }
  if (!found) return {};
  // Findings without a mended one have all passed through the branch above, so reason holds a
  // value here.
  if (!any)
    return {std::nullopt, reasons ? "--fix leaves every finding, each for its reason" : *reason};
  std::string command = "torvanel-check " + std::string(kFix);
  if (tiles && tiles->tiles) command += " " + std::string(kTiles) + " " + shellword(*tiles->tiles);
  // A seed of 0 stands for none chosen. The command then names 1, the lowest that --seed takes.
  if (tiles) command += " " + std::string(kSeed) + format(" %d", seed == 0 ? 1 : seed);
  // The map goes in as it stands, unlike the tile list's path, so it has to arrive as a shell word
  // already.
  return {command + " " + map, std::nullopt};
}

// An absent text becomes null rather than a missing key. Texts pass through validutf8 because
// nlohmann's dump throws by default on a string that is not UTF-8.
nlohmann::json textjson(const std::optional<std::string>& text) {
  return text ? nlohmann::json(validutf8(*text)) : nlohmann::json(nullptr);
}

// The report's lines go to the console some pages at a time: a group may hold thousands of
// lines.
class Lines {
 public:
  // Held at its full size from the start: grown by doubling, it would touch twice the pages.
  explicit Lines(Console& console) : console_(console) { text_.reserve(kPages); }
  // Prints what is still held, so the last lines appear only when the object goes out of scope.
  ~Lines() { console_.print(text_); }
  void add(std::string_view lead, std::string_view rest = {}) {
    text_.append(lead).append(rest).push_back('\n');
    // Tested after the line is added: a block may run somewhat past kPages, but a line is never
    // split between two prints.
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

constexpr const char* kByHand = "by hand, instead of --fix: ";

// A finding's or a kind's mend: "--fix" (or "--fix --seed"), or null and the reason.
void mendjson(nlohmann::json& entry, Kind kind, const std::string& left) {
  // "mend" is there in both cases, null for a finding left; "not-mended" appears only with a
  // reason.
  entry["mend"] = left.empty() ? nlohmann::json(fixword(kind)) : nlohmann::json(nullptr);
  if (!left.empty()) entry["not-mended"] = validutf8(left);
}

}  // namespace

Counts count(const std::vector<Group>& groups) {
  Counts c;
  for (const Group& g : groups) {
    // Severity belongs to the kind, so a group's findings all go to one of the two counts, mended
    // or not.
    int n = static_cast<int>(g.findings.size());
    (info(g.kind).severity == Severity::error ? c.errors : c.warnings) += n;
  }
  return c;
}

std::string plural(int n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// The path as a shell word: quoted unless it is made of plain characters only.
std::string shellword(const std::string& word) {
  // An empty word is not plain: it comes out as '' and so remains a word of the command.
  bool plain = !word.empty();
  for (char c : word)
    plain = plain && (std::isalnum(static_cast<unsigned char>(c)) ||
                      std::string_view("_./-+,:").find(c) != std::string_view::npos);
  if (plain) return word;
  std::string quoted = "'";
  // Nothing can be escaped within single quotes, so a quote closes them, stands escaped and opens
  // them again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string counted(const Counts& c) {
  if (c.errors + c.warnings == 0) return "no findings";
  return plural(c.errors + c.warnings, "finding") + ": " + plural(c.errors, "error") + ", " +
         plural(c.warnings, "warning");
}

// The report points into groups instead of copying the findings, so groups must outlive it and
// stay unchanged. Each group gets an entry, even an empty one, in the same order.
MapReport reportof(const std::vector<Group>& groups, const std::string& map, int16_t seed) {
  MapReport report;
  for (const Group& group : groups) {
    KindReport& kind = report.kinds.emplace_back();
    kind.kind = &info(group.kind);
    kind.group = &group;
    // True as soon as one finding is mended, so it does not say that the whole kind is.
    kind.mended = std::any_of(group.findings.begin(), group.findings.end(), mended);
    if (!group.findings.empty()) kind.mendlines = mendlines(group);
  }
  // Only the start of a command: the printers append each of the group's commands to it.
  report.byhand = "torvanel " + map + " ";
  report.counts = count(groups);
  MapMend mend = mapmend(groups, map, seed);
  report.mend = mend.command;
  report.notmended = mend.none;
  return report;
}

void printreport(Console& console, const MapReport& report, bool all) {
  {
    // The enclosing block makes lines print its rest before the totals below; without it they
    // would come out ahead of the report's last lines.
    Lines lines(console);
    const std::string byhand = "  " + std::string(kByHand) + report.byhand;
    for (const KindReport& kind : report.kinds) {
      const Group& group = *kind.group;
      int n = static_cast<int>(group.findings.size());
      if (n == 0 && !all) continue;
      lines.add("");
      lines.add(std::string(kind.kind->title) + " (" + kind.kind->id + "): " +
                (n == 0 ? "none"
                        : plural(n, kind.kind->severity == Severity::error ? "error" : "warning")));
      for (const Finding& finding : group.findings) lines.add("  ", finding.message);
      for (const std::string& note : group.notes) lines.add("  note: ", note);
      for (const std::string& line : kind.mendlines) lines.add("  mend: ", line);
      // With all set, a kind without findings still shows its title and notes, but no commands to
      // run by hand.
      if (n == 0) continue;
      for (const std::string& command : group.commands) lines.add(byhand, command);
    }
  }
  // A map without findings has neither a command nor a reason, so its report ends with "no
  // findings".
  std::string last = "\n" + counted(report.counts) + "\n";
  if (report.mend) last += "mend: " + *report.mend + "\n";
  if (report.notmended) last += "mend: none: " + *report.notmended + "\n";
  console.print(last);
}

nlohmann::json recordsjson(std::span<const Record> records) {
  auto list = nlohmann::json::array();
  for (const Record& r : records) {
    nlohmann::json record = {{"table", nameof(r.table).json}, {"index", r.index}};
    if (r.removed) record["removed"] = true;
    list.push_back(record);
  }
  return list;
}

nlohmann::json findingsjson(const MapReport& report) {
  auto list = nlohmann::json::array();
  for (const KindReport& kind : report.kinds) {
    for (const Finding& f : kind.group->findings) {
      nlohmann::json entry = {
          {"kind", kind.kind->id},
          {"severity", kind.kind->severity == Severity::error ? "error" : "warning"},
          {"records", recordsjson(f.records)},
          {"message", validutf8(f.message)}};
      mendjson(entry, kind.group->kind, f.left);
      list.push_back(std::move(entry));
    }
  }
  return list;
}

// Unlike findingsjson, this lists kinds without findings as well, with a count of 0 and a null
// mend.
nlohmann::json kindsjson(const MapReport& report) {
  auto list = nlohmann::json::array();
  for (const KindReport& kind : report.kinds) {
    auto byhand = nlohmann::json::array(), notes = nlohmann::json::array();
    for (const std::string& command : kind.group->commands)
      byhand.push_back(validutf8(report.byhand + command));
    for (const std::string& note : kind.group->notes) notes.push_back(validutf8(note));
    list.push_back({{"kind", kind.kind->id},
                    {"title", kind.kind->title},
                    {"severity", kind.kind->severity == Severity::error ? "error" : "warning"},
                    {"findings", kind.group->findings.size()},
                    {"mend", kind.mended ? nlohmann::json(fixword(kind.group->kind))
                                         : nlohmann::json(nullptr)},
                    {"by-hand", byhand},
                    {"notes", notes}});
  }
  return list;
}

void mapmendjson(nlohmann::json& entry, const MapReport& report) {
  entry["mend"] = textjson(report.mend);
  if (report.notmended) entry["not-mended"] = validutf8(*report.notmended);
}

void printnewerrors(Console& console, const MapReport& errors) {
  std::string lines;
  for (const KindReport& kind : errors.kinds) {
    for (const Finding& f : kind.group->findings)
      lines += "  " + std::string(kind.kind->title) + ": " + f.message + "\n";
  }
  // The closing words tell the user that no file was touched, so this must be called in place of
  // writing, not after it.
  console.print(format("\n--fix would leave new errors: %s\n",
                       plural(errors.counts.errors + errors.counts.warnings, "error").c_str()) +
                lines + "nothing written\n");
}

// report.mends is dereferenced untested, so it must be set even when there were no mends.
void printfix(Console& console, const FixReport& report, bool all) {
  std::string text = "\nmends: " + std::to_string(report.mends->size()) + "\n";
  for (const Mend& m : *report.mends) text += "  " + m.message + "\n";
  text += "\nwritten: " + report.written + "\n\nleft after the mends:";
  // The heading has no line end yet, so "none" can follow on its line. This return comes before
  // all is looked at, so kinds without findings are not listed here.
  if (report.left.counts.errors + report.left.counts.warnings == 0) {
    console.print(text + " none\n");
    return;
  }
  console.print(text + "\n");
  printreport(console, report.left, all);
}

void fixjson(nlohmann::json& entry, const FixReport& report) {
  auto list = nlohmann::json::array();
  for (const Mend& m : *report.mends) {
    list.push_back({{"kind", info(m.kind).id},
                    {"records", recordsjson(m.records)},
                    {"message", validutf8(m.message)}});
  }
  entry["mends"] = list;
  entry["left"] = findingsjson(report.left);
  // mapmendjson writes under fixed keys, so it gets an object of its own and leaves any "mend" in
  // entry alone.
  nlohmann::json mend;
  mapmendjson(mend, report.left);
  entry["left-mend"] = mend;
}

}  // namespace torvanel::check
