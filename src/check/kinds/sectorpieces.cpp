// Sectors in pieces: one sector of several outlines, as WAD2MAP keeps a Doom sector of
// separate areas. The engine copes, but the editor's loop checks, its split and its join
// assume one outline. --fix makes each outline of an untagged sector a sector of its own, a
// copy of the sector's fields, with the holes it is the innermost outline around; the first
// outline keeps the sector's number, the others come after the last sector. A tagged sector's
// pieces move together, so it stays whole.

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/kinds/kinds.h"
#include "game/rules.h"

namespace torvanel::check {
namespace {

struct Pieces {
  int16_t sector;
  std::vector<WallLoop> loops;
  std::vector<size_t> piece;     // of each loop: the loop of its outline
  std::vector<size_t> outlines;  // in wall order
  bool tangled;                  // loops that cross: split, it would hold other points
};

// The outline that each loop goes with: itself, or the innermost outline around it, or the
// first outline of the sector. A hole that belongs to another sector is no outline here: the
// wrong-loop kind moves it.
std::optional<Pieces> piecesof(MapFacts& facts, int16_t s, const std::vector<uint8_t>& misplaced) {
  const Map& map = facts.map();
  auto loops = facts.loops(s);
  if (loops.size() < 2) return std::nullopt;
  Nesting nest = facts.nesting(s);
  auto isoutline = [&](size_t i) {
    return nest.depth[i] % 2 == 0 && loops[i].area2 != 0 && !ismisplaced(misplaced, loops[i].first);
  };
  Pieces p{s, {loops.begin(), loops.end()}, std::vector<size_t>(loops.size()), {}, false};
  for (size_t i = 0; i < loops.size(); ++i) {
    if (isoutline(i)) p.outlines.push_back(i);
  }
  if (p.outlines.size() < 2) return std::nullopt;
  p.tangled = anycross(map, loops);
  for (size_t i = 0; i < loops.size(); ++i) {
    int up = static_cast<int>(i);
    while (up != -1 && !isoutline(static_cast<size_t>(up)))
      up = nest.parent[static_cast<size_t>(up)];
    p.piece[i] = up == -1 ? p.outlines[0] : static_cast<size_t>(up);
  }
  return p;
}

// The sectors in pieces, worked out once for the facts: the check and the mend ask.
const std::vector<Pieces>& sectorsinpieces(MapFacts& facts) {
  return facts.worked(Kind::sectorpieces, [&facts] {
    const std::vector<uint8_t>& misplaced = misplacedloops(facts);
    std::vector<Pieces> found;
    for (int16_t s = 0; s < facts.map().numsectors(); ++s) {
      if (!facts.index().readable(s)) continue;
      if (auto p = piecesof(facts, s, misplaced)) found.push_back(std::move(*p));
    }
    return found;
  });
}

// Whether --fix splits the sector: an untagged one whose loops do not cross.
bool splittable(const Map& map, const Pieces& p) {
  return ordinary(map.sector(p.sector)) && !p.tangled;
}

// How many sectors the map would have with every untagged sector in pieces split.
size_t aftersplitting(const Map& map, const std::vector<Pieces>& found) {
  size_t n = map.sectors.size();
  for (const Pieces& p : found) {
    if (splittable(map, p)) n += p.outlines.size() - 1;
  }
  return n;
}

std::string limitnote(size_t needed) {
  return format(
      "splitting every untagged sector in pieces would take %zu sectors, more than %d: --fix "
      "splits those that fit, those of the fewest pieces and then the largest first",
      needed, kMaxSectors);
}

// What decides which sectors are split when not all fit: the sectors added, then the area of
// the pieces and their walls, all of which a turned, mirrored or renumbered map keeps.
struct SplitOrder {
  size_t added;
  Area area;
  size_t walls;
  auto operator<=>(const SplitOrder&) const = default;
};

SplitOrder splitorder(const Pieces& p) {
  Area area = 0;
  size_t walls = 0;
  for (size_t outline : p.outlines) area += p.loops[outline].area2;
  for (const WallLoop& loop : p.loops) walls += static_cast<size_t>(loop.last - loop.first + 1);
  return {p.outlines.size() - 1, -area, walls};
}

// The sectors to split among the splittable ones, `room` sectors at most to add: in their
// split order, each run of equals whole or not at all, so that the choice never rests on
// sector numbers.
std::vector<bool> tosplit(const Map& map, const std::vector<Pieces>& found, size_t room) {
  std::vector<std::pair<SplitOrder, size_t>> order;
  for (size_t i = 0; i < found.size(); ++i) {
    if (splittable(map, found[i])) order.emplace_back(splitorder(found[i]), i);
  }
  std::sort(order.begin(), order.end());
  std::vector<bool> chosen(found.size(), false);
  for (size_t run = 0; run < order.size();) {
    size_t end = run, added = 0;
    while (end < order.size() && order[end].first == order[run].first)
      added += order[end++].first.added;
    if (added <= room) {
      room -= added;
      for (size_t k = run; k < end; ++k) chosen[order[k].second] = true;
    }
    run = end;
  }
  return chosen;
}

}  // namespace

Group sectorpieces(MapFacts& facts) {
  const Map& map = facts.map();
  Group group{Kind::sectorpieces, {}, {}, {}};
  auto found = sectorsinpieces(facts);
  for (const Pieces& p : found) {
    std::string firsts;
    for (size_t i = 0; i < p.outlines.size() && i < 4; ++i)
      firsts += (i == 0 ? "" : ", ") + std::to_string(p.loops[p.outlines[i]].first);
    if (p.outlines.size() > 4) firsts += format(" and %zu more", p.outlines.size() - 4);
    const sectortype& sector = map.sector(p.sector);
    std::string tagged =
        !ordinary(sector)
            ? format("; tagged (lotag %d), it stays whole, as its pieces move together",
                     sector.lotag)
        : p.tangled ? std::string("; its loops cross, so it stays whole")
                    : std::string();
    group.findings.push_back({format("sector %d is drawn in %zu pieces, outlines from walls %s%s",
                                     p.sector, p.outlines.size(), firsts.c_str(), tagged.c_str()),
                              {{Table::sectors, p.sector}}});
  }
  size_t needed = aftersplitting(map, found);
  if (needed > size_t{kMaxSectors}) group.notes.push_back(limitnote(needed));
  return group;
}

namespace {

// Each outline of the sector a sector of its own, with the holes it holds.
// Returns the identities of the pieces, the first the sector's own.
std::vector<int> split(Fixing& fixing, Drawing& drawing, const Pieces& p) {
  DrawnSector& whole = drawing[static_cast<size_t>(p.sector)];
  std::vector<DrawnLoop> loops = std::move(whole.loops);
  std::vector<Record> records{fixing.sector(p.sector)};
  // The holes of each outline, in the order of the loops, gathered in one pass.
  std::vector<std::vector<size_t>> holes(loops.size());
  for (size_t i = 0; i < loops.size(); ++i) {
    if (p.piece[i] != i) holes[p.piece[i]].push_back(i);
  }
  for (size_t k = 0; k < p.outlines.size(); ++k) {
    size_t outline = p.outlines[k];
    DrawnSector piece{whole.sector, k == 0 ? whole.id : fixing.newsector(), {loops[outline]}};
    for (size_t i : holes[outline]) piece.loops.push_back(loops[i]);
    if (k == 0) {
      whole.loops = std::move(piece.loops);
    } else {
      records.push_back({Table::sectors, piece.id});
      drawing.push_back(std::move(piece));
    }
  }
  fixing.mend(Kind::sectorpieces, records, [](const std::vector<std::string>& names) {
    std::string rest;
    for (size_t i = 1; i < names.size(); ++i) rest += (i > 1 ? ", " : "") + names[i];
    return format("%s split into one sector for each of its %zu pieces: %s added", names[0].c_str(),
                  names.size(), rest.c_str());
  });
  std::vector<int> pieces;
  for (const Record& r : records) pieces.push_back(r.index);
  return pieces;
}

// Why the sector that is not split stays whole.
std::string whole(const Map& map, const Pieces& p) {
  if (!ordinary(map.sector(p.sector))) return "it is tagged, and its pieces move together";
  if (p.tangled) return "its loops cross";
  return format("splitting it too would pass %d sectors", kMaxSectors);
}

// One pass of the mend over the sectors in pieces, or (after the first) over those that
// `only` names by identity; the identities of the sectors it split and made, nothing where it
// split none.
std::optional<std::set<int>> splitpass(Fixing& fixing, const std::set<int>* only) {
  const Map& map = fixing.map();
  auto found = sectorsinpieces(fixing.facts());
  if (only != nullptr) {
    std::erase_if(found,
                  [&](const Pieces& p) { return !only->contains(fixing.sector(p.sector).index); });
  }
  if (found.empty()) return std::nullopt;
  auto drawing = fixing.drawing();
  if (!drawing) return std::nullopt;
  size_t needed = aftersplitting(map, found);
  size_t room = size_t{kMaxSectors} - std::min(drawing->size(), size_t{kMaxSectors});
  std::vector<bool> chosen = tosplit(map, found, room);
  if (needed > size_t{kMaxSectors} && only == nullptr) {
    std::string note = limitnote(needed);
    fixing.mend(Kind::sectorpieces, {}, [note](const auto&) { return note; });
  }
  drawing->reserve(std::min(needed, size_t{kMaxSectors}));
  std::set<int> made;
  for (size_t i = 0; i < found.size(); ++i) {
    if (!chosen[i]) {
      if (only == nullptr)
        fixing.leave(Kind::sectorpieces, {fixing.sector(found[i].sector)}, whole(map, found[i]));
      continue;
    }
    for (int piece : split(fixing, *drawing, found[i])) made.insert(piece);
  }
  if (made.empty()) return std::nullopt;
  fixing.redraw(*drawing, Kind::sectorpieces);
  return made;
}

}  // namespace

// A piece of a sector whose loops cross or touch may itself be in pieces once it stands
// alone: the pieces that a pass made are split again until a pass splits none.
bool mendsectorpieces(Fixing& fixing) {
  auto made = splitpass(fixing, nullptr);
  if (!made) return false;
  while (auto more = splitpass(fixing, &*made)) made = std::move(more);
  return true;
}

}  // namespace torvanel::check
