// The shared facts about a map, each worked out on first use.
#include "check/facts.h"

#include <algorithm>

#include "map/references.h"
#include "map/tags.h"

namespace torvanel::check {

const std::vector<int16_t>& MapFacts::owners() {
  if (!owners_) owners_ = wallowners(map_);
  return *owners_;
}

const EdgeIndex& MapFacts::edges() {
  if (!edges_) edges_.emplace(map_);
  return *edges_;
}

const SectorIndex& MapFacts::index() {
  if (!index_) index_.emplace(map_);
  return *index_;
}

bool MapFacts::soundranges() {
  if (soundranges_) return *soundranges_;
  std::vector<uint8_t> claimed(map_.walls.size(), 0);
  soundranges_ = [&] {
    for (const sectortype& sec : map_.sectors) {
      if (sec.wallnum < 0) return false;
      if (sec.wallnum == 0) continue;
      if (!wholeinside(map_, sec)) return false;
      for (int w = sec.wallptr; w < sec.wallptr + sec.wallnum; ++w) {
        if (claimed[static_cast<size_t>(w)]++ != 0) return false;
      }
    }
    return std::find(claimed.begin(), claimed.end(), 0) == claimed.end();
  }();
  return *soundranges_;
}

int MapFacts::soundsprites(int16_t s) {
  if (!soundsprites_) {
    soundsprites_.emplace(map_.sectors.size(), 0);
    for (const spritetype& sprite : map_.sprites) {
      if (sprite.picnum == kSoundSpriteTile && map_.hassector(sprite.sectnum))
        ++(*soundsprites_)[static_cast<size_t>(sprite.sectnum)];
    }
  }
  return (*soundsprites_)[static_cast<size_t>(s)];
}

std::optional<int16_t> MapFacts::home(int16_t p) {
  if (!homes_) {
    homes_.emplace();
    homes_->reserve(map_.sprites.size());
    for (const spritetype& sprite : map_.sprites) {
      int16_t filed = map_.hassector(sprite.sectnum) ? sprite.sectnum : int16_t{-1};
      homes_->push_back(index().fileunder(mappoint(sprite.x, sprite.y), filed));
    }
  }
  return (*homes_)[static_cast<size_t>(p)];
}

void MapFacts::forgetsprites() {
  soundsprites_.reset();
  homes_.reset();
}

std::optional<int16_t> MapFacts::starthome() {
  int16_t filed = map_.hassector(map_.cursectnum) ? map_.cursectnum : int16_t{-1};
  return index().fileunder(mappoint(map_.posx, map_.posy), filed);
}

}  // namespace torvanel::check
