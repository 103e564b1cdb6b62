// --fix does not depend on how the map is turned or numbered: on each map changed in a way
// that keeps its game (see support/transforms.h), and on chains of two to four such changes,
// --fix of the changed map and the change of --fix's result agree on what was found before
// and after, on the mends of the zero-width pairs and of the sectors in pieces, on the editor's
// loop rules and on what the engine shows at every place of the level.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

#include "base/outcome.h"
#include "check/check.h"
#include "check/geometry.h"
#include "examplemaps.h"
#include "game/rules.h"
#include "support/harness.h"
#include "support/looprules.h"
#include "support/places.h"
#include "support/transforms.h"

namespace torvanel {
namespace {

using check::Kind;
using testing::LoopRules;
using testing::Transform;

std::vector<size_t> countsbykind(const std::vector<check::Group>& groups) {
  std::vector<size_t> counts;
  for (const auto& g : groups) counts.push_back(g.findings.size());
  return counts;
}

// A mend line with its record numbers blanked, which the changes renumber, and without the
// numbers as read that a line gives where they differ from those as written: a renumbering
// may make them the same.
std::string unnumbered(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
      out += c;
    } else if (out.empty() || out.back() != '#') {
      out += '#';
    }
  }
  for (size_t at; (at = out.find(" (# as read)")) != std::string::npos;) out.erase(at, 12);
  return out;
}

struct Fixed {
  Map map;  // as --fix leaves it: mended, or as it was when --fix writes nothing
  std::vector<size_t> before, after;
  std::multiset<std::string> mends;  // of the zero-width pairs and the sectors in pieces
  LoopRules rules;
};

Fixed fixed(const Map& map) {
  Fixed f{map, {}, {}, {}, {}};
  auto groups = check::checkmap(map);
  f.before = f.after = countsbykind(groups);
  Map mended = map;
  auto result = check::fixmap(mended, {}, groups);
  if (result && result->newerrors.empty()) {
    f.map = mended;
    f.after = countsbykind(result->after);
    for (const auto& m : result->mends) {
      if (m.kind == Kind::zeropairs || m.kind == Kind::sectorpieces)
        f.mends.insert(unnumbered(m.message));
    }
  }
  f.rules = testing::looprules(f.map);
  return f;
}

using Chain = std::vector<Transform>;

std::string describe(const std::string& map, const Chain& chain) {
  std::string text = map;
  for (Transform t : chain) text += ", " + testing::name(t);
  return text;
}

// The chain made on the map, or std::nullopt where one of its changes cannot be made.
std::optional<Map> along(Map map, const Chain& chain) {
  for (Transform t : chain) {
    if (!testing::applies(map, t)) return std::nullopt;
    map = testing::transformed(map, t);
  }
  return map;
}

// Checks one chain on the map whose --fix is `asis`; false when it could not be made.
bool expectinvariant(const std::string& name, const Map& map, const Fixed& asis,
                     const Chain& chain) {
  auto changed = along(map, chain);
  auto changedfix = along(asis.map, chain);
  if (!changed || !changedfix) return false;
  SCOPED_TRACE(describe(name, chain));
  Fixed other = fixed(*changed);
  EXPECT_EQ(other.before, asis.before);
  EXPECT_EQ(other.after, asis.after);
  EXPECT_EQ(other.mends, asis.mends);
  EXPECT_EQ(other.rules, asis.rules);
  EXPECT_EQ(testing::placeschanged(*changedfix, other.map, 24), std::vector<std::string>{});
  return true;
}

std::vector<std::pair<std::string, Map>> maps() {
  std::vector<std::pair<std::string, Map>> all;
  all.emplace_back("case1.map", helpcase1map());
  all.emplace_back("demo.map", demomap());
  std::vector<std::string> files = testing::corpusmaps();
  // The fixtures, and for a long run the maps of a folder more (a fuzzer's corpus, say).
  std::vector<std::string> folders{std::string(TORVANEL_SOURCE_DIR) + "/tests/check/fixtures"};
  if (const char* more = std::getenv("TORVANEL_INVARIANCE_MAPS")) folders.emplace_back(more);
  std::error_code missing;
  for (const auto& folder : folders) {
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
      if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
  }
  for (const auto& file : files) {
    if (file.find("overlimit") != std::string::npos) continue;
    try {
      all.emplace_back(std::filesystem::path(file).filename().string(),
                       decodemap(testing::readbytes(file), file));
    } catch (const Stop&) {
      // A file that is no map the tools can read: the loader's tests have it.
    }
  }
  return all;
}

// Every change alone, and chains of two to four of them: in CI a fixed few for each map, in
// a long run (TORVANEL_INVARIANCE_CHAINS) that many drawn at random per map.
std::vector<Chain> chains(size_t map) {
  std::vector<Chain> all;
  for (Transform t : testing::kTransforms) all.push_back({t});
  constexpr size_t n = std::size(testing::kTransforms);
  const char* asked = std::getenv("TORVANEL_INVARIANCE_CHAINS");
  size_t drawn = asked != nullptr ? std::strtoul(asked, nullptr, 10) : 3;
  std::minstd_rand random(static_cast<unsigned>(map + 1));
  for (size_t i = 0; i < drawn; ++i) {
    Chain chain;
    for (size_t length = 2 + i % 3; chain.size() < length;)
      chain.push_back(testing::kTransforms[random() % n]);
    all.push_back(chain);
  }
  return all;
}

TEST(Invariance, FixDoesNotDependOnHowTheMapIsTurnedOrNumbered) {
  size_t runs = 0, findings = 0, refused = 0;
  auto all = maps();
  for (size_t i = 0; i < all.size(); ++i) {
    const auto& [name, map] = all[i];
    Fixed asis = fixed(map);
    // A map whose sector ranges or loops are broken is refused by --fix, and where a loop
    // does not close, which side of it a point lies on is not the map's own.
    if (asis.before[static_cast<size_t>(Kind::sectorranges)] > 0 ||
        asis.before[static_cast<size_t>(Kind::wallloops)] > 0) {
      ++refused;
      continue;
    }
    for (size_t c : asis.before) findings += c;
    for (const Chain& chain : chains(i)) runs += expectinvariant(name, map, asis, chain);
  }
  std::printf(
      "invariance: %zu maps (%zu more refused by --fix), %zu changed maps fixed, %zu findings "
      "on the maps as they are\n",
      all.size() - refused, refused, runs, findings);
}

}  // namespace
}  // namespace torvanel
