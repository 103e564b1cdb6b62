// The checker's report of a map, in text and in JSON: its kinds, their findings and how
// --fix mends them, the counts and the map's mend line.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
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

// The counts' line: "no findings", or "3 findings: 1 error, 2 warnings".
std::string counted(const std::vector<Group>& groups);
// The kinds (with `all`, the empty ones too), their findings and how they are mended, the
// counts, and the map's mend line; `map` as a shell word, `seed` the one given to --fix (0:
// none).
void printgroups(Console& console, const std::vector<Group>& groups, const std::string& map,
                 int16_t seed, bool all = true);

nlohmann::json recordsjson(std::span<const Record> records);
nlohmann::json findingsjson(const std::vector<Group>& groups);
// Every kind as the report prints it: its count, whether --fix mends any of it, the torvanel
// commands that would do it by hand and the notes.
nlohmann::json kindsjson(const std::vector<Group>& groups, const std::string& map);
// The map's mend line in JSON: the command, or null and why.
void mapmendjson(nlohmann::json& entry, const std::vector<Group>& groups, const std::string& map,
                 int16_t seed);

}  // namespace torvanel::check
