// Loading the map file and writing the edited map back over it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "driver/fileio.h"

namespace torvanel {

// The bytes of the map file; Stop "\ncannot open <path>" or "\nerror reading <path>".
std::vector<uint8_t> readmapfile(const std::string& path);

// Replaces the map file's contents with `image`. The file must still exist and be writable
// (Stop "\ncannot open <path> for write" otherwise, the file untouched). The new contents go
// through a temporary file and a rename; a map with several hard links, or in a directory
// where no temporary file can be made, is overwritten in place, and its old bytes are written
// back if that fails. After a failure the file holds its old bytes
// and the run stops with "\nerror writing <path>". Returns true, or false when only the final
// close failed.
bool writeback(FileIo& io, const std::string& path, std::span<const uint8_t> image);

}  // namespace torvanel
