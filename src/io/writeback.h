// Loading the map file and writing the edited map back over it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/fileio.h"
#include "map/map.h"

namespace torvanel {

// The bytes of the map file, at most `limit` (by default one byte more than the largest map,
// as the bytes after the sprites are dropped anyway); Stop "\ncannot open <path>" (also for
// anything but a regular file) or "\nerror reading <path>".
std::vector<uint8_t> readmapfile(FileIo& io, const std::string& path,
                                 size_t limit = kMaxMapSize + 1);

// Replaces the map file's contents with `image` (see `savefile`). The file must still exist
// and be writable (Stop "\ncannot open <path> for write" otherwise, the file untouched). After
// a failure the file holds its old bytes and the run stops with "\nerror writing <path>".
// Returns WriteResult::written, or WriteResult::closefailed when only the final close failed.
WriteResult writeback(FileIo& io, const std::string& path, std::span<const uint8_t> image);

}  // namespace torvanel
