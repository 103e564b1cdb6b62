// The table of kinds, the check of a map as the table lists them, and --fix's mends in the
// order of their places, with the guard that never lets a mended map with new errors out.
#include "check/kinds/kinds.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "io/console.h"
#include "io/fileio.h"
#include "textures/textures.h"

namespace torvanel::check {

namespace {

// The kinds in the report's order, the errors first, then the warnings: the --json id, the
// title, the severity, what the mend does, the check, the mend, and what runs again after the
// later mends that move walls.
constexpr KindRow kRows[] = {
    {Kind::sectorranges, "sector-ranges", "sector wall ranges", Severity::error, nullptr,
     sectorranges, nullptr, nullptr},
    {Kind::wallorder, "wall-order", "walls out of sector order", Severity::error,
     "walls into sector order", wallorder, mendwallorder, nullptr},
    {Kind::smallsectors, "small-sectors", "sectors of fewer than 3 walls", Severity::error,
     "small sectors removed", smallsectors, mendsmallsectors, nullptr},
    {Kind::wallloops, "wall-loops", "wall loops", Severity::error, nullptr, wallloops, nullptr,
     nullptr},
    {Kind::walllinks, "wall-links", "wall links", Severity::error, "links rebuilt from the corners",
     walllinks, mendwalllinks, mendwalllinks},
    {Kind::wrongloops, "wrong-loops", "wall loops given to the wrong sector", Severity::error,
     "wrong loops moved", wrongloops, mendwrongloops, nullptr},
    {Kind::spritesectors, "sprite-sectors", "sprites outside their sector", Severity::error,
     "sprites filed under the sector that holds them", spritesectors, mendspritesectors, nullptr},
    {Kind::droppedsprites, "dropped-sprites", "sprites the engine drops", Severity::error,
     "the sprites the engine drops removed", droppedsprites, menddroppedsprites, nullptr},
    {Kind::zerowalls, "zero-walls", "walls of length 0", Severity::warning,
     "walls of length 0 taken out", zerowalls, mendzerowalls, nullptr},
    {Kind::zeropairs, "zero-pairs", "zero-width wall pairs", Severity::warning,
     "open zero-width pairs taken out, blocking or masked ones given a sector one unit wide",
     zeropairs, mendzeropairs, mendmovedpairs},
    {Kind::loopwinding, "loop-winding", "loops wound the wrong way", Severity::warning,
     "loops turned the right way round", loopwinding, mendloopwinding, mendloopwinding},
    {Kind::sectorpieces, "sector-pieces", "sectors in pieces", Severity::warning,
     "untagged sectors in pieces split", sectorpieces, mendsectorpieces, mendsectorpieces},
    {Kind::looptouches, "loop-touches", "loops that touch themselves or their outline",
     Severity::warning,
     "loops split where they touch themselves, untagged sectors cut in two where a hole touches "
     "the outline",
     looptouches, mendlooptouches, mendlooptouches},
    {Kind::floorceiling, "floor-ceiling", "floors above their ceilings", Severity::warning, nullptr,
     floorceiling, nullptr, nullptr},
    {Kind::lostsprites, "lost-sprites", "sprites in no sector", Severity::warning, nullptr,
     lostsprites, nullptr, nullptr},
    {Kind::start, "start", "the start position", Severity::warning,
     "the start filed under the sector that holds it", start, mendstart, nullptr},
    {Kind::doors, "doors", "doors and elevators", Severity::warning, "doors and elevators mended",
     doors, menddoors, nullptr},
    {Kind::tilezero, "tile-zero", "tile-0 surfaces", Severity::warning,
     "with --seed the tile-0 surfaces retextured", tilezero, mendtilezero, nullptr},
    {Kind::things, "things", "Doom's things on WAD2MAP's frames", Severity::warning,
     "Doom's things made the game's actors, pickups and scenery", things, mendthings, nullptr},
    {Kind::starts, "starts", "Doom's starts left as WAD2MAP wrote them", Severity::warning,
     "Doom's player and deathmatch starts made the game's", starts, mendstarts, nullptr},
    {Kind::skies, "skies", "parallax surfaces on WAD2MAP's sky tile", Severity::warning,
     "parallax surfaces given a sky tile", skies, mendskies, nullptr},
};
static_assert(std::size(kRows) == kKinds);

// The order of the mends of --fix, each on what the ones before it left: the walls into
// sector order first, the links rebuilt once the walls stand, the sprites filed under the
// sectors as they end, the tile-0 surfaces last, over every sector there is.
constexpr Kind kMendOrder[] = {
    Kind::wallorder,  Kind::zerowalls,     Kind::zeropairs,      Kind::smallsectors,
    Kind::wrongloops, Kind::looptouches,   Kind::loopwinding,    Kind::sectorpieces,
    Kind::walllinks,  Kind::spritesectors, Kind::droppedsprites, Kind::starts,
    Kind::things,     Kind::doors,         Kind::start,          Kind::tilezero,
    Kind::skies,
};

// The rows follow Kind, and the mend order names each kind whose row tells what its mend does,
// once. (That these are the kinds with a mend is a test's: a sanitizer's build does not take
// the mends' addresses for constants.)
constexpr bool tablesagree() {
  for (size_t i = 0; i < kKinds; ++i) {
    if (kRows[i].kind != static_cast<Kind>(i)) return false;
    size_t listed = 0;
    for (Kind kind : kMendOrder) listed += kind == kRows[i].kind;
    if (listed > 1 || (kRows[i].mended != nullptr) != (listed == 1)) return false;
  }
  return true;
}
static_assert(tablesagree(),
              "kRows must follow Kind, and kMendOrder name once each kind whose mend it tells");

constexpr std::array<const KindRow*, kKinds> table() {
  std::array<const KindRow*, kKinds> rows{};
  for (size_t i = 0; i < kKinds; ++i) rows[i] = &kRows[i];
  return rows;
}
constexpr std::array<const KindRow*, kKinds> kTable = table();

// The rows with a mend, in the order of the mends.
std::array<const KindRow*, std::size(kMendOrder)> mendorder() {
  std::array<const KindRow*, std::size(kMendOrder)> rows{};
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = kTable[static_cast<size_t>(kMendOrder[i])];
  return rows;
}

// No error that no mend reaches, by the check of the map as it stands.
bool mendable(const std::vector<Group>& groups) {
  return std::none_of(groups.begin(), groups.end(), [](const Group& group) {
    const KindRow& row = info(group.kind);
    return row.severity == Severity::error && row.mend == nullptr && !group.findings.empty();
  });
}

// At most this many rounds of the mends run again after one mend: each round that moves walls
// settles what the one before left, and a map that never settles is not mended round and
// round.
constexpr int kAgainRounds = 8;

// Each mend on what the one before left; after a mend that moved or removed walls, what runs
// again for it and the mends before it, in their order, round after round while a round
// moves walls: a cut that one of them makes may leave a loop for one that ran before it.
void mendall(Fixing& fixing) {
  auto rows = mendorder();
  const FixOptions& options = fixing.options();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (options.skips(rows[i]->kind) || !rows[i]->mend(fixing)) continue;
    bool moved = true;
    for (int round = 0; moved && round < kAgainRounds; ++round) {
      moved = false;
      for (size_t before = 0; before <= i; ++before) {
        if (rows[before]->again != nullptr && !options.skips(rows[before]->kind))
          moved = rows[before]->again(fixing) || moved;
      }
    }
  }
}

// A finding's kind and records, the records by their identity as read.
using FindingKey = std::pair<Kind, std::vector<std::pair<Table, int>>>;

FindingKey key(Kind kind, std::span<const Record> records) {
  std::vector<std::pair<Table, int>> named;
  for (const Record& r : records) named.emplace_back(r.table, r.index);
  std::sort(named.begin(), named.end());
  return {kind, std::move(named)};
}

// The findings of the mended map, by group, each by its kind and its records followed back
// through the mends' renumbering to their identity as read.
std::vector<std::vector<FindingKey>> keysasread(const std::vector<Group>& after,
                                                const Fixing& fixing) {
  std::vector<std::vector<FindingKey>> keys(after.size());
  std::vector<Record> records;
  for (size_t g = 0; g < after.size(); ++g) {
    keys[g].reserve(after[g].findings.size());
    for (const Finding& f : after[g].findings) {
      records.clear();
      for (const Record& r : f.records) records.push_back(fixing.asread(r));
      keys[g].push_back(key(after[g].kind, records));
    }
  }
  return keys;
}

// A loop that touches itself or its outline is one that the editor's check refuses: WAD2MAP
// draws some, but a mended map with one that the map as read did not have is worse, as with an
// error. A touch names the walls at its corner, where a mend may put a wall of its own: it was
// had when it names one of the walls of a touch as read.
bool touchwashad(const FindingKey& touch, const std::set<std::pair<Table, int>>& touchedasread) {
  return std::any_of(touch.second.begin(), touch.second.end(),
                     [&](const auto& record) { return touchedasread.contains(record); });
}

// The errors of the mended map that the map as read did not have: the same kind naming the
// same records, as read, counts as had.
std::vector<Group> newerrors(const std::vector<Group>& before, const std::vector<Group>& after,
                             const std::vector<std::vector<FindingKey>>& afterkeys) {
  std::set<FindingKey> had;
  std::set<std::pair<Table, int>> touchedasread;
  for (const Group& group : before) {
    for (const Finding& f : group.findings) {
      had.insert(key(group.kind, f.records));
      if (group.kind != Kind::looptouches) continue;
      for (const Record& r : f.records) touchedasread.emplace(r.table, r.index);
    }
  }
  std::vector<Group> found;
  for (size_t g = 0; g < after.size(); ++g) {
    bool touches = after[g].kind == Kind::looptouches;
    if (info(after[g].kind).severity != Severity::error && !touches) continue;
    Group fresh{after[g].kind, {}, {}, {}};
    for (size_t i = 0; i < after[g].findings.size(); ++i) {
      const FindingKey& k = afterkeys[g][i];
      bool was = touches ? touchwashad(k, touchedasread) : had.contains(k);
      if (!was) fresh.findings.push_back(after[g].findings[i]);
    }
    if (!fresh.findings.empty()) found.push_back(std::move(fresh));
  }
  return found;
}

constexpr const char* kNoMend = "no mend of --fix reaches it";

// The reasons that the mends gave for what they left, found by the kind and a record they
// name; one that names no record serves every finding of its kind.
class Reasons {
 public:
  explicit Reasons(const Fixing& fixing)
      : refusals_(fixing.refusals()), options_(fixing.options()) {
    for (size_t i = 0; i < refusals_.size(); ++i) {
      const auto& records = refusals_[i].records;
      bykey_.emplace(keyof(refusals_[i].kind, records.empty() ? nullptr : &records[0]), i);
    }
  }
  // Why the mends left the finding: every reason given for it.
  std::string of(const FindingKey& finding) const {
    Kind kind = finding.first;
    const auto& records = finding.second;  // a lambda below takes it: no structured binding
    std::string why;
    auto given = [&](const Key& key) {
      auto [from, to] = bykey_.equal_range(key);
      for (auto it = from; it != to; ++it) {
        const Fixing::Refusal& refusal = refusals_[it->second];
        bool named =
            std::all_of(refusal.records.begin(), refusal.records.end(), [&](const Record& r) {
              return std::binary_search(records.begin(), records.end(),
                                        std::pair(r.table, r.index));
            });
        if (named && why.find(refusal.reason) == std::string::npos)
          why += (why.empty() ? "" : "; ") + refusal.reason;
      }
    };
    given(Key(kind, Table::header, -1));  // the kind's reasons that name no record
    for (const auto& [table, index] : records) given(Key(kind, table, index));
    if (!why.empty()) return why;
    if (info(kind).mend == nullptr) return kNoMend;
    return options_.skips(kind) ? "--skip leaves it" : "--fix left it as it was";
  }

 private:
  using Key = std::tuple<Kind, Table, int>;
  static Key keyof(Kind kind, const Record* record) {
    return record == nullptr ? Key(kind, Table::header, -1)
                             : Key(kind, record->table, record->index);
  }
  std::vector<Fixing::Refusal> refusals_;
  std::multimap<Key, size_t> bykey_;
  const FixOptions& options_;
};

// Each finding left after the mends gets the reason that its mend gave, or its kind's; each
// finding of the map as read the reason of the same finding left after, none when it is gone.
// Tile-0 surfaces that --fix left for want of --seed are ones that it mends with one, and
// they count as mended when some were retextured, whatever kind of surface is left.
void explain(std::vector<Group>& before, std::vector<Group>& after,
             const std::vector<std::vector<FindingKey>>& afterkeys, const Fixing& fixing,
             const FixOptions& options) {
  Reasons reasons(fixing);
  std::map<FindingKey, std::string> left;
  for (size_t g = 0; g < after.size(); ++g) {
    bool wantsseed = after[g].kind == Kind::tilezero && options.seed == 0;
    for (size_t i = 0; i < after[g].findings.size(); ++i) {
      Finding& f = after[g].findings[i];
      f.left = wantsseed ? std::string() : reasons.of(afterkeys[g][i]);
      left.emplace(afterkeys[g][i], f.left);
    }
  }
  for (Group& group : before) {
    bool retextured = group.kind == Kind::tilezero && fixing.mended(Kind::tilezero);
    for (Finding& f : group.findings) {
      auto it = left.find(key(group.kind, f.records));
      f.left = it == left.end() || retextured ? std::string() : it->second;
    }
  }
}

// Every finding of the map left, and why.
void leaveall(std::vector<Group>& groups, const std::string& why) {
  for (Group& group : groups) {
    bool reached = info(group.kind).mend != nullptr;
    for (Finding& f : group.findings) f.left = reached ? why : kNoMend;
  }
}

}  // namespace

std::span<const KindRow* const> kinds() {
  return kTable;
}

std::span<const Kind> mendorderkinds() {
  return kMendOrder;
}

const KindRow& info(Kind kind) {
  return *kTable[static_cast<size_t>(kind)];
}

std::vector<Group> checkmap(const Map& map) {
  MapFacts facts(map);
  return checkmap(facts);
}

namespace {

// Case 1 moves the walls of a range as whole loops: on a map whose loops or sector ranges are
// broken, the range it is given may not be one, and moving it would leave walls outside the
// loops they belong to. Its commands are not printed there.
void withholdcase1(std::vector<Group>& groups) {
  if (mendable(groups)) return;
  for (Group& group : groups) {
    if (group.kind != Kind::wrongloops || group.commands.empty()) continue;
    group.commands.clear();
    group.notes.push_back(
        "no torvanel command: with the wall loops or sector wall ranges broken, case 1 could "
        "move walls that are not whole loops");
  }
}

}  // namespace

std::vector<Group> checkmap(MapFacts& facts) {
  std::vector<Group> groups;
  groups.reserve(kKinds);
  for (const KindRow* row : kTable) groups.push_back(row->check(facts));
  withholdcase1(groups);
  return groups;
}

Group checkkind(const Map& map, Kind kind) {
  MapFacts facts(map);
  return info(kind).check(facts);
}

void usabletilelist(const std::string& path) {
  if (!std::filesystem::exists(path)) stop(format("no tile list at %s", path.c_str()));
  SilentConsole quiet;
  try {
    readtiles(path, quiet, systemio());
  } catch (const Stop&) {
    stop(format("cannot read the tile list %s (a regular file of at most %zu bytes)", path.c_str(),
                kMaxTileListSize));
  }
}

std::optional<FixResult> fixmap(Map& map, const FixOptions& options, std::vector<Group>& before,
                                MapFacts* asread) {
  if (!mendable(before)) {
    leaveall(before, kBlocked);
    return std::nullopt;
  }
  Fixing fixing(map, options, asread);
  mendall(fixing);
  // The check after starts from the facts that the mends kept of the map as it stands.
  FixResult result{fixing.finish(), checkmap(fixing.facts()), {}};
  auto afterkeys = keysasread(result.after, fixing);
  result.newerrors = newerrors(before, result.after, afterkeys);
  explain(before, result.after, afterkeys, fixing, options);
  if (!result.newerrors.empty()) leaveall(before, kNewErrors);
  return result;
}

}  // namespace torvanel::check
