// Doom's player and deathmatch starts as WAD2MAP left them: the player starts on tile 1, the
// sector effector, with lotag 0 (the game parks each as a lonely effector), the deathmatch
// starts on Doom's frame PLAYA1. --fix makes each the game's start, APLAYER: lotag 1 for a
// co-op start, 0 for a deathmatch one, facing as it faced; the header's start stays.
#include "base/ascii.h"
#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/iwads.h"
#include "check/kinds/kinds.h"
#include "game/rules.h"

namespace torvanel::check {
namespace {

// Doom keeps the first 10 deathmatch starts of a level.
constexpr size_t kDeathmatchStarts = 10;

struct Starts {
  std::vector<int16_t> coop, deathmatch;
  const Iwad* iwad = nullptr;  // whose frame the deathmatch starts show
};

Starts startsof(MapFacts& facts) {
  const Map& map = facts.map();
  Starts found;
  for (int16_t p = 0; p < map.numsprites(); ++p) {
    const spritetype& sprite = map.sprite(p);
    if (sprite.picnum == kSectorEffectorTile && wad2mapsprite(map, sprite)) found.coop.push_back(p);
  }
  found.iwad = explained(facts).iwad;
  if (!found.iwad) return found;
  for (int16_t p : doomsprites(map)) {
    if (asciiequal(framename(*found.iwad, map.sprite(p).picnum), kDeathmatchFrame))
      found.deathmatch.push_back(p);
  }
  return found;
}

std::string sprites(const std::vector<int16_t>& list) {
  std::string text = list.size() == 1 ? "sprite" : "sprites";
  for (size_t i = 0; i < list.size(); ++i)
    text += (i == 0 ? " " : i + 1 == list.size() ? " and " : ", ") + std::to_string(list[i]);
  return text;
}

// The start the game reads: where the sprite stands, at the height WAD2MAP gives the header's
// start above the floor, facing as it faced.
void becomestart(const Map& map, spritetype& sprite, int16_t lotag) {
  sprite.picnum = kPlayerStartTile;
  sprite.lotag = lotag;
  sprite.owner = -1;
  sprite.z = map.sector(sprite.sectnum).floorz - kStartHeight;
}

}  // namespace

Group starts(MapFacts& facts) {
  const Map& map = facts.map();
  Group group{Kind::starts, {}, {}, {}};
  Starts found = startsof(facts);
  if (!found.coop.empty()) {
    group.findings.push_back({sprites(found.coop) +
                                  ", Doom's player starts, are sector effectors without a lotag, "
                                  "which the game parks as lonely",
                              records(Table::sprites, found.coop)});
  }
  if (!found.deathmatch.empty()) {
    int16_t picnum = map.sprite(found.deathmatch[0]).picnum;
    group.findings.push_back(
        {format("%s, Doom's deathmatch starts, show Doom's frame %s as "
                "the game's tile %d",
                sprites(found.deathmatch).c_str(), std::string(kDeathmatchFrame).c_str(), picnum),
         records(Table::sprites, found.deathmatch)});
  }
  if (found.deathmatch.size() > kDeathmatchStarts) {
    std::vector<int16_t> unused(found.deathmatch.begin() + kDeathmatchStarts,
                                found.deathmatch.end());
    group.notes.push_back(
        format("Doom keeps the first %zu deathmatch starts: %s become starts "
               "that no game type reads (lotag %d)",
               kDeathmatchStarts, sprites(unused).c_str(), kUnusedStart));
  }
  return group;
}

bool mendstarts(Fixing& fixing) {
  Map& map = fixing.map();
  Starts found = startsof(fixing.facts());
  if (!found.coop.empty()) {
    for (int16_t p : found.coop) becomestart(map, map.sprites[static_cast<size_t>(p)], kCoopStart);
    size_t n = found.coop.size();
    fixing.mend(Kind::starts, identities(fixing, Table::sprites, found.coop), [n](const auto&) {
      return format("%zu player starts made co-op starts (tile %d, lotag %d)", n, kPlayerStartTile,
                    kCoopStart);
    });
  }
  for (size_t i = 0; i < found.deathmatch.size(); ++i) {
    spritetype& sprite = map.sprites[static_cast<size_t>(found.deathmatch[i])];
    becomestart(map, sprite, i < kDeathmatchStarts ? kDeathmatchStart : kUnusedStart);
  }
  if (!found.deathmatch.empty()) {
    size_t n = found.deathmatch.size();
    fixing.mend(Kind::starts, identities(fixing, Table::sprites, found.deathmatch),
                [n](const auto&) {
                  return format("%zu deathmatch starts made the game's (tile %d, lotag %d)", n,
                                kPlayerStartTile, kDeathmatchStart);
                });
  }
  if (!found.coop.empty() || !found.deathmatch.empty()) fixing.facts().forgetsprites();
  return false;
}

}  // namespace torvanel::check
