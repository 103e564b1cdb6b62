// The facts about a map that the checks and the mends share: worked out once for one state of
// the map, when first asked for, so that a kind's check and its mend decide by the same rule.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "check/check.h"
#include "check/geometry.h"
#include "check/walls.h"
#include "map/map.h"

namespace torvanel::check {

class MapFacts {
 public:
  explicit MapFacts(const Map& map, const DoomInputs* doom = nullptr) : map_(map), doom_(doom) {}
  MapFacts(const MapFacts&) = delete;
  MapFacts& operator=(const MapFacts&) = delete;

  const Map& map() const { return map_; }
  // The IWADs and the things table, or none.
  const DoomInputs* doom() const { return doom_; }
  // The sector whose range holds each wall (see wallowners). Asked for in the loops over the
  // walls and sectors, these three are answered in place once they are worked out.
  const std::vector<int16_t>& owners() {
    if (!owners_) owners_ = wallowners(map_);
    return *owners_;
  }
  // The walls by their first corner, for their reverse edges.
  const EdgeIndex& edges() {
    if (!edges_) edges_.emplace(map_);
    return *edges_;
  }
  // Which sector holds a point.
  const SectorIndex& index() {
    if (!index_) index_.emplace(map_);
    return *index_;
  }
  // The wall loops of a readable sector (see loopsof), worked out for every sector at once.
  std::span<const WallLoop> loops(int16_t s);
  // How the loops of a readable sector lie in each other (see nest), in the order of loops(s).
  Nesting nesting(int16_t s);
  // Every sector's range sound: no finding of the sector-range kind.
  bool soundranges();
  // How many sound sprites are filed under sector s.
  int soundsprites(int16_t s);
  // The sector that sprite p belongs under: the one it is filed under when that one holds it,
  // otherwise the lowest-numbered sector that holds it; none when no sector does.
  std::optional<int16_t> home(int16_t p);
  // The same for the start position and cursectnum.
  std::optional<int16_t> starthome();
  // The sprites changed, the walls and sectors did not: the facts about sprites go.
  void forgetsprites();
  // A sprite was added at the end of the table, the others stand as they were.
  void spriteadded();
  // The walls' links changed (nextwall, nextsector), their corners did not: what the kinds
  // worked out goes, the facts of the corners stay.
  void forgetworked();
  // What a kind works out from these facts and the walls' links, made by make() when first
  // asked for and kept for the kinds and the mend that ask after it, while the walls and
  // sectors stand as the facts found them. No kind works out anything from the sprites.
  template <typename Make>
  const std::invoke_result_t<Make>& worked(Kind kind, Make&& make) {
    std::any& slot = worked_[static_cast<size_t>(kind)];
    if (!slot.has_value()) slot = make();
    return *std::any_cast<std::invoke_result_t<Make>>(&slot);
  }
  // What worked() keeps for a kind, when it is worked out already; otherwise nullptr.
  template <typename Kept>
  const Kept* kept(Kind kind) const {
    return std::any_cast<Kept>(&worked_[static_cast<size_t>(kind)]);
  }

 private:
  // The sector that a sprite belongs under, as home() tells it.
  std::optional<int16_t> homeof(const spritetype& sprite);

  const Map& map_;
  const DoomInputs* doom_;
  std::optional<std::vector<int16_t>> owners_;
  std::optional<EdgeIndex> edges_;
  std::optional<SectorIndex> index_;
  // Every readable sector's loops, those of sector s at loops_[loopstart_[s] .. loopstart_[s + 1]).
  std::vector<WallLoop> loops_;
  std::vector<uint32_t> loopstart_;
  // The nesting of every loop in loops_, worked out for the sectors asked for.
  std::vector<int> depth_;
  std::vector<int> parent_;
  std::vector<bool> nested_;
  std::optional<bool> soundranges_;
  std::optional<std::vector<int>> soundsprites_;
  std::optional<std::vector<std::optional<int16_t>>> homes_;
  std::array<std::any, kKinds> worked_;
};

// Where a sprite or the start stands, in the words of the findings.
inline std::string where(std::optional<int16_t> sector) {
  return sector ? "stands in sector " + std::to_string(*sector)
                : std::string("stands in no sector");
}

}  // namespace torvanel::check
