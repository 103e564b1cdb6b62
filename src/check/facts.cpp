// The shared facts about a map, each worked out on first use.
#include "check/facts.h"

#include <algorithm>

#include "check/walls.h"
#include "game/rules.h"
#include "map/references.h"

namespace torvanel::check {

std::span<const WallLoop> MapFacts::loops(int16_t s) {
  // The leading 0 pushed below marks the table as built, even for a map whose sectors yield no
  // loops.
  if (loopstart_.empty()) {
    loopstart_.reserve(map_.sectors.size() + 1);
    loopstart_.push_back(0);
    // A loop has a wall at least: held at that bound, the pages are touched as the loops
    // fill them, not copied as the table grows.
    loops_.reserve(map_.walls.size());
    std::vector<WallLoop> one;
    for (int16_t k = 0; k < map_.numsectors(); ++k) {
      if (index().readable(k)) {
        loopsof(map_, k, one);
        loops_.insert(loops_.end(), one.begin(), one.end());
      }
      // An unreadable sector gets an entry too, which makes its range empty and keeps the later
      // sectors in step: loop counts of 2, none and 1 give starts 0, 2, 2, 3.
      loopstart_.push_back(static_cast<uint32_t>(loops_.size()));
    }
  }
  auto at = static_cast<size_t>(s);
  return std::span(loops_).subspan(loopstart_[at], loopstart_[at + 1] - loopstart_[at]);
}

Nesting MapFacts::nesting(int16_t s) {
  auto of = loops(s);
  // The offset of the sector's first loop in loops_, which serves depth_ and parent_ as well,
  // since they run parallel to it.
  auto at = static_cast<size_t>(of.data() - loops_.data());
  // Sized once for every loop of the map, so that spans already handed out stay valid while other
  // sectors are nested later.
  if (nested_.empty()) {
    nested_.resize(map_.sectors.size());
    depth_.resize(loops_.size());
    parent_.resize(loops_.size());
  }
  Nesting found{std::span(depth_).subspan(at, of.size()),
                std::span(parent_).subspan(at, of.size())};
  if (!nested_[static_cast<size_t>(s)]) {
    nest(map_, of, found);
    nested_[static_cast<size_t>(s)] = true;
  }
  return found;
}

bool MapFacts::soundranges() {
  if (!soundranges_) {
    // Set before the search, because the callback writes through the optional, which must hold a
    // value by then.
    soundranges_ = true;
    rangefaults(map_, owners(), [this](const RangeFault&) { return *soundranges_ = false; });
  }
  return *soundranges_;
}

int MapFacts::soundsprites(int16_t s) {
  if (!soundsprites_) {
    soundsprites_.emplace(map_.sectors.size(), 0);
    for (const spritetype& sprite : map_.sprites) {
      if (filedsound(map_, sprite)) ++(*soundsprites_)[static_cast<size_t>(sprite.sectnum)];
    }
  }
  return (*soundsprites_)[static_cast<size_t>(s)];
}

std::optional<int16_t> MapFacts::homeof(const spritetype& sprite) {
  // A sector number outside the table is passed on as -1, filed nowhere.
  int16_t filed = map_.hassector(sprite.sectnum) ? sprite.sectnum : int16_t{-1};
  return index().fileunder(mappoint(sprite.x, sprite.y), filed);
}

std::optional<int16_t> MapFacts::home(int16_t p) {
  if (!homes_) {
    homes_.emplace();
    homes_->reserve(map_.sprites.size());
    for (const spritetype& sprite : map_.sprites) homes_->push_back(homeof(sprite));
  }
  return (*homes_)[static_cast<size_t>(p)];
}

void MapFacts::forgetsprites() {
  soundsprites_.reset();
  homes_.reset();
}

void MapFacts::spriteadded() {
  const spritetype& sprite = map_.sprites.back();
  // The sprite must already be last in the map's table. A fact not yet worked out is left alone,
  // as its first use will take in this sprite; counting it here as well would need a table that
  // does not exist yet.
  if (soundsprites_ && filedsound(map_, sprite))
    ++(*soundsprites_)[static_cast<size_t>(sprite.sectnum)];
  if (homes_) homes_->push_back(homeof(sprite));
}

void MapFacts::forgetworked() {
  // References got from worked() and pointers from kept() dangle after this.
  for (std::any& slot : worked_) slot.reset();
}

std::optional<int16_t> MapFacts::starthome() {
  int16_t filed = map_.hassector(map_.cursectnum) ? map_.cursectnum : int16_t{-1};
  return index().fileunder(mappoint(map_.posx, map_.posy), filed);
}

}  // namespace torvanel::check
