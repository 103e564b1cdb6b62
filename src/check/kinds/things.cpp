// Doom's things still on the sprite frames WAD2MAP gave them: the game draws the frame's
// directory index in the IWAD as one of its own tiles, unrelated art or another actor (a
// zombieman as a rubber can, an armour bonus as a shark). --fix gives each the tile and
// fields of the things table's row for its frame: monsters become enemies, items pickups,
// decorations scenery. Which IWAD the frames are read from is told; where none explains
// them, nothing is mended.
#include <filesystem>
#include <map>

#include "base/ascii.h"
#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/iwads.h"
#include "check/kinds/kinds.h"

namespace torvanel::check {
namespace {

// The sprites that WAD2MAP made from Doom's things, and the IWAD they are explained by.
struct Frames {
  std::vector<int16_t> sprites;  // but the starts, which have a kind of their own
  Explained explained;
  // By frame name, in the order of their first sprites: the sprites on it.
  std::vector<std::pair<std::string, std::vector<int16_t>>> byframe;
};

Frames framesof(MapFacts& facts) {
  const Map& map = facts.map();
  Frames frames;
  std::vector<int16_t> all = doomsprites(map);
  frames.explained = explained(facts);
  if (!frames.explained.iwad) {
    frames.sprites = std::move(all);
    return frames;
  }
  std::map<int16_t, size_t> at;  // by picnum, which names one frame of the IWAD
  for (int16_t p : all) {
    int16_t picnum = map.sprite(p).picnum;
    const std::string& name = framename(*frames.explained.iwad, picnum);
    if (asciiequal(name, kDeathmatchFrame)) continue;
    frames.sprites.push_back(p);
    auto [it, fresh] = at.try_emplace(picnum, frames.byframe.size());
    if (fresh) frames.byframe.push_back({name, {}});
    frames.byframe[it->second].second.push_back(p);
  }
  return frames;
}

std::string filename(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// "1 sprite", "3 sprites", and the verb after it: "1 sprite shows", "3 sprites show".
std::string countof(const std::vector<int16_t>& sprites) {
  return sprites.size() == 1 ? "1 sprite" : format("%zu sprites", sprites.size());
}
const char* shows(const std::vector<int16_t>& sprites) {
  return sprites.size() == 1 ? "shows" : "show";
}

std::string norow(const std::string& frame) {
  return "the things table has no row for frame " + frame;
}

}  // namespace

Group things(MapFacts& facts) {
  const Map& map = facts.map();
  Group group{Kind::things, {}, {}, {}};
  if (!facts.doom()) return group;
  const DoomInputs& doom = *facts.doom();
  Frames frames = framesof(facts);
  if (frames.sprites.empty()) return group;
  const Iwad* iwad = frames.explained.iwad;
  if (!iwad) {
    group.findings.push_back({format("%s made by WAD2MAP from Doom's things: %s",
                                     countof(frames.sprites).c_str(), frames.explained.why.c_str()),
                              records(Table::sprites, frames.sprites)});
    return group;
  }
  group.iwad = iwad->path;
  group.notes.push_back("the sprites' frames are those of " + iwad->path);
  for (const auto& [frame, sprites] : frames.byframe) {
    int16_t picnum = map.sprite(sprites[0]).picnum;
    const ThingRow* row = doom.things().find(frame);
    std::string what = row ? std::string(describe(row->kind)) : norow(frame);
    group.findings.push_back({format("%s %s Doom's frame %s (lump %d of %s, %s) as the game's "
                                     "tile %d",
                                     countof(sprites).c_str(), shows(sprites), frame.c_str(),
                                     picnum, filename(iwad->path).c_str(), what.c_str(), picnum),
                              records(Table::sprites, sprites)});
  }
  return group;
}

bool mendthings(Fixing& fixing) {
  MapFacts& facts = fixing.facts();
  if (!facts.doom()) return false;
  Map& map = fixing.map();
  Frames frames = framesof(facts);
  if (frames.sprites.empty()) return false;
  if (!frames.explained.iwad) {
    fixing.leave(Kind::things, identities(fixing, Table::sprites, frames.sprites),
                 frames.explained.why);
    return false;
  }
  for (const auto& [frame, sprites] : frames.byframe) {
    const ThingRow* row = facts.doom()->things().find(frame);
    if (!row) {
      fixing.leave(Kind::things, identities(fixing, Table::sprites, sprites), norow(frame));
      continue;
    }
    for (int16_t p : sprites) becomething(map.sprites[static_cast<size_t>(p)], *row);
    std::string what =
        format("%s on Doom's frame %s now %s tile %d, %s", countof(sprites).c_str(), frame.c_str(),
               shows(sprites), row->tile, std::string(describe(row->kind)).c_str());
    fixing.mend(Kind::things, identities(fixing, Table::sprites, sprites),
                [what](const auto&) { return what; });
  }
  facts.forgetsprites();
  return false;
}

}  // namespace torvanel::check
