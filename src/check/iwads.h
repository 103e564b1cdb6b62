// The Doom IWADs a converted map's sprites came from: where they are sought, which one explains
// a map's sprites, and the things table the sprites are mended by.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/facts.h"
#include "game/things.h"
#include "io/fileio.h"
#include "map/map.h"
#include "wad/wad.h"

namespace torvanel::check {

struct Iwad {
  Iwad(std::string path, wad::Directory directory);
  std::string path;
  wad::Directory directory;
  std::optional<wad::Range> frames;
  // Whether the lump is a sprite frame that WAD2MAP writes: worked out for a lump when a map
  // first asks, and kept for every map of the run.
  bool wad2map(int16_t lump) const;

 private:
  mutable std::vector<uint8_t> known_;  // by lump: 0 not worked out, 1 no, 2 yes
};

// The folder that Debian's freedoom package installs its IWADs into.
inline constexpr const char* kSystemWads = "/usr/share/games/doom";

// What the checks of Doom's things read: the IWADs and the things table. The IWADs are the
// file `given` alone, read at once (Stop when it cannot be read or is no IWAD); else those of
// the folders DOOMWADDIR and then each of DOOMWADPATH (":" between them) name, as Doom's
// ports seek them, else those of kSystemWads, sought when a map first needs them. A file of
// a folder that is no IWAD, or cannot be read, is passed over.
class DoomInputs {
 public:
  DoomInputs(FileIo& io, const std::optional<std::string>& given, ThingTable things);
  const std::vector<Iwad>& iwads() const;
  // The file given, or the folders sought in.
  const std::vector<std::string>& searched() const;
  const ThingTable& things() const { return things_; }

 private:
  FileIo& io_;
  ThingTable things_;
  mutable std::optional<std::vector<Iwad>> iwads_;
  mutable std::vector<std::string> searched_;
};

// The sprites of the map that WAD2MAP made from Doom's things, but the player starts (tile 1):
// those whose picnum an IWAD must explain.
std::vector<int16_t> doomsprites(const Map& map);

// The IWAD whose sprite frames are the frames WAD2MAP writes, at every picnum of the map's
// Doom sprites; none with the reason when no IWAD is, or when two are that name some picnum
// differently, or when the facts have no IWADs. Worked out once for the facts, as the kinds
// of Doom's things and starts both ask: the things mend, which runs after the starts mend has
// made the starts the game's, reads the IWAD chosen from all of the sprites.
struct Explained {
  const Iwad* iwad = nullptr;
  std::string why;
};
const Explained& explained(MapFacts& facts);

// The frame's name at a picnum that the IWAD explains.
const std::string& framename(const Iwad& iwad, int16_t picnum);

}  // namespace torvanel::check
