// The checker's report of a map, in text and in JSON: its kinds, their findings and how
// --fix mends them, the counts and the map's mend line.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "check/check.h"
#include "io/console.h"

namespace torvanel::check {

struct Counts {
  int errors = 0;
  int warnings = 0;
};
Counts count(const std::vector<Group>& groups);
// "1 error", "2 errors".
std::string plural(int n, const char* word);
// The path as a shell word: quoted unless it is made of plain characters only.
std::string shellword(const std::string& word);

// The report of a map's findings, which the text and the JSON both give: each kind, its
// findings and how --fix mends them, the counts and the map's mend line. It refers to the
// groups it is made from.
struct KindReport {
  const KindRow* kind = nullptr;
  const Group* group = nullptr;
  bool mended = false;                 // whether --fix mends any of its findings
  std::vector<std::string> mendlines;  // each after "mend: "; none without findings
};
struct MapReport {
  std::vector<KindReport> kinds;
  // What the torvanel commands that would do a kind's mend by hand start with: "torvanel MAP ".
  std::string byhand;
  Counts counts;
  // The one command that mends all that --fix can, or why there is none; neither for a map
  // without findings.
  std::optional<std::string> mend, notmended;
};
// `map` as a shell word, `seed` the one given to --fix (0: none).
MapReport reportof(const std::vector<Group>& groups, const std::string& map, int16_t seed);

// The counts' line: "no findings", or "3 findings: 1 error, 2 warnings".
std::string counted(const Counts& counts);
// The kinds (with `all`, the empty ones too), their findings and how they are mended, the
// counts, and the map's mend line.
void printreport(Console& console, const MapReport& report, bool all = true);

nlohmann::json recordsjson(std::span<const Record> records);
nlohmann::json findingsjson(const MapReport& report);
// Every kind as the report prints it: its count, whether --fix mends any of it, the torvanel
// commands that would do it by hand and the notes.
nlohmann::json kindsjson(const MapReport& report);
// The map's mend line in JSON: the command, or null and why.
void mapmendjson(nlohmann::json& entry, const MapReport& report);

// The errors that the mends would leave and the map as read did not have: nothing is written.
void printnewerrors(Console& console, const MapReport& errors);

// What a --fix that wrote the map did: its mends, where the map and its backups went (after
// "written: "), and what is left.
struct FixReport {
  const std::vector<Mend>* mends = nullptr;
  std::string written;
  MapReport left;
};
// With `all`, every kind left is printed, the empty ones too; else those with findings.
void printfix(Console& console, const FixReport& report, bool all);
void fixjson(nlohmann::json& entry, const FixReport& report);

}  // namespace torvanel::check
