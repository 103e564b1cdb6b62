// Reading the directory of a Doom WAD file: its header and directory, never its lumps.
#pragma once

#include <string>

#include "io/fileio.h"
#include "wad/wad.h"

namespace torvanel {

// The most lumps a directory is read with: a Doom IWAD has a few thousand.
inline constexpr uint32_t kMaxWadLumps = uint32_t{1} << 20;

// The directory of the WAD file at `path`. Stop as ReadOnlyFile does, "\nerror reading
// <path>", "\n<path> has N lumps, more than ...", or the refusals of wad::readheader and
// wad::readdirectory.
wad::Directory loadwaddirectory(FileIo& io, const std::string& path);

}  // namespace torvanel
