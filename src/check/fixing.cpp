// The records' identities through the mends, and the mend lines.
#include "check/fixing.h"

#include <algorithm>
#include <numeric>

namespace torvanel::check {

Fixing::Fixing(Map& map, const FixOptions& options)
    : map_(map),
      options_(options),
      sectors_(map.sectors.size()),
      walls_(map.walls.size()),
      sprites_(map.sprites.size()),
      nextsprite_(map.numsprites()),
      sectorsasread_(map.sectors.size()),
      startasread_(map.cursectnum) {
  std::iota(sectors_.begin(), sectors_.end(), 0);
  std::iota(walls_.begin(), walls_.end(), 0);
  std::iota(sprites_.begin(), sprites_.end(), 0);
}

MapFacts& Fixing::facts() {
  if (!facts_) facts_.emplace(map_);
  return *facts_;
}

const std::vector<int>& Fixing::ids(Table table) const {
  return table == Table::sectors ? sectors_ : table == Table::walls ? walls_ : sprites_;
}

int Fixing::id(Table table, int index) const {
  return ids(table)[static_cast<size_t>(index)];
}

Record Fixing::asread(const Record& record) const {
  if (record.table == Table::header) return record;
  return {record.table, id(record.table, record.index)};
}

void Fixing::mend(Kind kind, std::vector<Record> records, Text text) {
  pending_.push_back({kind, std::move(records), std::move(text)});
}

void Fixing::renumberwalls(const std::vector<int16_t>& order,
                           const std::vector<int16_t>& newindex) {
  std::vector<walltype> walls;
  std::vector<int> wallids;
  walls.reserve(order.size());
  for (int16_t old : order) {
    walls.push_back(map_.wall(old));
    wallids.push_back(walls_[static_cast<size_t>(old)]);
  }
  auto inwalls = [&](int16_t w) { return w >= 0 && static_cast<size_t>(w) < newindex.size(); };
  for (walltype& w : walls) {
    w.point2 = newindex[static_cast<size_t>(w.point2)];
    if (inwalls(w.nextwall) && newindex[static_cast<size_t>(w.nextwall)] != -1)
      w.nextwall = newindex[static_cast<size_t>(w.nextwall)];
  }
  map_.walls = std::move(walls);
  walls_ = std::move(wallids);
  changed();
}

void Fixing::keepsectors(std::vector<sectortype> kept, const std::vector<int16_t>& newsector) {
  std::vector<int> keptids(kept.size());
  for (size_t s = 0; s < newsector.size(); ++s) {
    if (newsector[s] != -1) keptids[static_cast<size_t>(newsector[s])] = sectors_[s];
  }
  map_.sectors = std::move(kept);
  sectors_ = std::move(keptids);
  changed();
}

void Fixing::followmove(const WallMove& move) {
  std::vector<int> moved(walls_.size());
  for (size_t v = 0; v < walls_.size(); ++v)
    moved[static_cast<size_t>(move.remap(static_cast<int16_t>(v)))] = walls_[v];
  walls_ = std::move(moved);
  changed();
}

void Fixing::removesprites(const std::vector<bool>& gone) {
  size_t kept = 0;
  for (size_t p = 0; p < map_.sprites.size(); ++p) {
    if (gone[p]) continue;
    map_.sprites[kept] = map_.sprites[p];
    sprites_[kept] = sprites_[p];
    ++kept;
  }
  map_.sprites.resize(kept);
  sprites_.resize(kept);
  if (facts_) facts_->forgetsprites();
}

void Fixing::spriteadded() {
  sprites_.push_back(nextsprite_++);
  if (facts_) facts_->forgetsprites();
}

std::optional<int16_t> Fixing::removedstart() const {
  if (startasread_ < 0 || static_cast<size_t>(startasread_) >= sectorsasread_) return std::nullopt;
  bool kept = std::find(sectors_.begin(), sectors_.end(), startasread_) != sectors_.end();
  return kept ? std::nullopt : std::optional<int16_t>(startasread_);
}

std::vector<Mend> Fixing::finish() const {
  // For each table, the final index of each identity, -1 for the removed.
  std::vector<std::vector<int>> numbers(3);
  for (Table table : {Table::sectors, Table::walls, Table::sprites}) {
    const auto& of = ids(table);
    auto& number = numbers[static_cast<size_t>(table)];
    number.assign(static_cast<size_t>(std::max(nextsprite_, int{kMaxWalls})), -1);
    for (size_t i = 0; i < of.size(); ++i) number[static_cast<size_t>(of[i])] = static_cast<int>(i);
  }
  auto name = [](Table table, int index, bool removed) {
    const char* what = table == Table::sectors ? "sector"
                       : table == Table::walls ? "wall"
                                               : "sprite";
    return std::string(what) + " " + std::to_string(index) + (removed ? " (removed)" : "");
  };
  std::vector<Mend> mends;
  for (const Pending& p : pending_) {
    Mend m{p.kind, {}, {}};
    std::vector<std::string> names;
    for (const Record& r : p.records) {
      int found = r.table == Table::header
                      ? r.index
                      : numbers[static_cast<size_t>(r.table)][static_cast<size_t>(r.index)];
      bool gone = found == -1;
      int index = gone ? r.index : found;
      names.push_back(name(r.table, index, gone));
      m.records.push_back({r.table, index, gone});
    }
    m.message = p.text(names);
    mends.push_back(std::move(m));
  }
  return mends;
}

}  // namespace torvanel::check
