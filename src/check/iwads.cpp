// Seeking the IWADs, and the one whose frames a map's sprites are.
#include "check/iwads.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "base/ascii.h"
#include "base/outcome.h"
#include "game/rules.h"
#include "io/wadfile.h"

namespace torvanel::check {
namespace {

// The length must exceed 4, so a file called just ".wad" is refused; the ending matches in either
// case, as in "DOOM.WAD".
bool wadname(const std::string& name) {
  return name.size() > 4 && asciiequal(name.substr(name.size() - 4), ".wad");
}

// The IWADs of the folder, by name.
std::vector<Iwad> folderiwads(FileIo& io, const std::string& folder) {
  // The unique_ptr closes the folder on each way out, and skips closedir when opendir gave null.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  std::vector<std::string> names;
  if (!dir) return {};
  while (dirent* entry = ::readdir(dir.get())) {
    if (wadname(entry->d_name)) names.emplace_back(entry->d_name);
  }
  // readdir promises no order. Sorting fixes which IWAD comes first, and explain() keeps the first
  // of several that agree.
  std::sort(names.begin(), names.end());
  std::vector<Iwad> found;
  for (const std::string& name : names) {
    std::string path = folder + "/" + name;
    try {
      wad::Directory directory = loadwaddirectory(io, path);
      if (!directory.iwad) continue;
      found.emplace_back(path, std::move(directory));
    } catch (const Stop&) {
      continue;  // a file that is no WAD, or cannot be read
    }
  }
  return found;
}

std::vector<std::string> environmentfolders() {
  std::vector<std::string> folders;
  if (const char* dir = std::getenv("DOOMWADDIR"); dir && *dir) folders.emplace_back(dir);
  if (const char* path = std::getenv("DOOMWADPATH"); path) {
    for (std::string_view rest = path; !rest.empty();) {
      // With no colon left, find gives npos and min turns it into the length of the rest. So
      // "/a::/b" yields "/a", then an empty piece that is skipped, then "/b".
      size_t colon = std::min(rest.find(':'), rest.size());
      if (colon > 0) folders.emplace_back(rest.substr(0, colon));
      // The last piece has no colon after it to drop, and remove_prefix must not go past the end.
      rest.remove_prefix(std::min(colon + 1, rest.size()));
    }
  }
  return folders;
}

}  // namespace

// `frames` is worked out from the member `directory`, as `lumps` has been moved from by then. This
// relies on the class declaring `directory` before `frames`.
Iwad::Iwad(std::string file, wad::Directory lumps)
    : path(std::move(file)),
      directory(std::move(lumps)),
      frames(wad::spriteframes(directory)),
      known_(directory.lumps.size(), 0) {}

// The range test comes first, so a lump outside the frames, such as a negative one, is answered
// without indexing `known_`.
bool Iwad::wad2map(int16_t lump) const {
  if (!frames || !frames->contains(lump)) return false;
  uint8_t& known = known_[static_cast<size_t>(lump)];
  if (known == 0) known = wad2mapframe(directory.lumps[static_cast<size_t>(lump)].name) ? 2 : 1;
  return known == 2;
}

// With no file given, `iwads_` stays unset, which is what tells iwads() to seek in the folders at
// its first call.
DoomInputs::DoomInputs(FileIo& io, const std::optional<std::string>& given, ThingTable things)
    : io_(io), things_(std::move(things)) {
  if (!given) return;
  wad::Directory directory = loadwaddirectory(io, *given);
  if (!directory.iwad) stop(format("\n<%s> is a PWAD, not an IWAD", given->c_str()));
  iwads_.emplace();
  iwads_->emplace_back(*given, std::move(directory));
  searched_.push_back(*given);
}

// `iwads_` is set before the search, so even an empty result is kept and the folders are read only
// once. Explained::iwad points into this vector, so it must not change after it is returned.
const std::vector<Iwad>& DoomInputs::iwads() const {
  if (iwads_) return *iwads_;
  iwads_.emplace();
  for (const std::string& folder : environmentfolders()) {
    searched_.push_back(folder);
    for (Iwad& iwad : folderiwads(io_, folder)) iwads_->push_back(std::move(iwad));
  }
  if (iwads_->empty()) {
    searched_.push_back(kSystemWads);
    *iwads_ = folderiwads(io_, kSystemWads);
  }
  return *iwads_;
}

const std::vector<std::string>& DoomInputs::searched() const {
  // The folders are noted only while the IWADs are sought, so that must happen before the list is
  // returned.
  iwads();
  return searched_;
}

std::vector<int16_t> doomsprites(const Map& map) {
  std::vector<int16_t> found;
  for (int16_t p = 0; p < map.numsprites(); ++p) {
    const spritetype& sprite = map.sprite(p);
    if (sprite.picnum != kSectorEffectorTile && wad2mapsprite(map, sprite)) found.push_back(p);
  }
  return found;
}

// The picnum serves directly as a lump index, unchecked: call this only for a picnum that
// wad2map() accepted for this IWAD.
const std::string& framename(const Iwad& iwad, int16_t picnum) {
  return iwad.directory.lumps[static_cast<size_t>(picnum)].name;
}

namespace {

Explained explain(const Map& map, const std::vector<int16_t>& sprites, const DoomInputs& inputs) {
  auto explains = [&](const Iwad& iwad) {
    return iwad.frames && std::all_of(sprites.begin(), sprites.end(), [&](int16_t p) {
             int16_t picnum = map.sprite(p).picnum;
             return iwad.wad2map(picnum);
           });
  };
  Explained found;
  // Needed also because all_of is true of an empty list: every IWAD with frames would seem to
  // explain the map.
  if (sprites.empty()) return found;  // nothing to explain: no IWAD is sought
  for (const Iwad& iwad : inputs.iwads()) {
    if (!explains(iwad)) continue;
    if (!found.iwad) {
      found.iwad = &iwad;
      continue;
    }
    // Later candidates are compared with the first alone. If they name every used picnum alike,
    // ignoring case, the first stays chosen; one difference makes the choice ambiguous and ends
    // the search with no IWAD.
    bool same = std::all_of(sprites.begin(), sprites.end(), [&](int16_t p) {
      return asciiequal(framename(iwad, map.sprite(p).picnum),
                        framename(*found.iwad, map.sprite(p).picnum));
    });
    if (!same)
      return {nullptr, format("both %s and %s explain the sprites, as different frames; "
                              "--iwad FILE names the one",
                              found.iwad->path.c_str(), iwad.path.c_str())};
  }
  if (found.iwad) return found;
  std::string searched;
  for (const std::string& place : inputs.searched())
    searched += (searched.empty() ? "" : ", ") + place;
  found.why = inputs.iwads().empty() ? "no IWAD found in " + searched
                                     : "no IWAD found in " + searched + " explains their frames";
  return found;
}

}  // namespace

const Explained& explained(MapFacts& facts) {
  return facts.worked(Kind::things, [&facts] {
    // Without Doom inputs the result has neither an IWAD nor a reason, just as for a map with no
    // Doom sprites.
    return facts.doom() ? explain(facts.map(), doomsprites(facts.map()), *facts.doom())
                        : Explained{};
  });
}

}  // namespace torvanel::check
