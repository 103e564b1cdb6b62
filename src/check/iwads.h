// The Doom IWADs a converted map's sprites came from: where they are sought, which one explains
// a map's sprites, and the things table the sprites are mended by.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/things.h"
#include "io/fileio.h"
#include "map/map.h"
#include "wad/wad.h"

namespace torvanel::check {

struct Iwad {
  std::string path;
  wad::Directory directory;
  std::optional<wad::Range> frames;
};

// What the checks of Doom's things read: the IWADs found, the folders searched, and the table.
struct DoomInputs {
  std::vector<Iwad> iwads;
  std::vector<std::string> searched;  // the file given, or the folders sought in
  ThingTable things;
};

// The folder that Debian's freedoom package installs its IWADs into.
inline constexpr const char* kSystemWads = "/usr/share/games/doom";

// The IWADs: the file `given` alone (Stop when it cannot be read or is no IWAD); else the IWADs
// of the folders DOOMWADDIR and then each of DOOMWADPATH (":" between them) name, as Doom's
// ports seek them; else those of kSystemWads. A file of a folder that is no IWAD, or cannot
// be read, is passed over. `things` is the table to use.
DoomInputs finddoominputs(FileIo& io, const std::optional<std::string>& given, ThingTable things);

// The sprites of the map that WAD2MAP made from Doom's things, but the player starts (tile 1):
// those whose picnum an IWAD must explain.
std::vector<int16_t> doomsprites(const Map& map);

// The IWAD whose sprite frames are the frames WAD2MAP writes, at every picnum of those
// sprites; none with the reason when no IWAD is, or when two are that name some picnum
// differently.
struct Explained {
  const Iwad* iwad = nullptr;
  std::string why;
};
Explained explain(const Map& map, const std::vector<int16_t>& sprites, const DoomInputs& inputs);

// The frame's name at a picnum that the IWAD explains.
const std::string& framename(const Iwad& iwad, int16_t picnum);

}  // namespace torvanel::check
