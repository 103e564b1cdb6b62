// Loading the map file and writing the edited map back over it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/fileio.h"
#include "map/map.h"

namespace torvanel {

// The map in the file at `path`, read straight into its tables (see readmap). With `rest`,
// the bytes after the last sprite are read into it too, at most `restlimit` of them (a run that
// backs the file up keeps them); without, they are never read. Stop "\ncannot open <path>"
// (also for anything but a regular file), "\nerror reading <path>", or the refusals of
// readmap.
Map loadmap(FileIo& io, const std::string& path, std::vector<uint8_t>* rest = nullptr,
            size_t restlimit = 0);

// Replaces the map file's contents with the file image of `map`, written from its tables (see
// `savefile`). The file must still exist and be writable (Stop "\ncannot open <path> for
// write" otherwise, the file untouched). After a failure the file holds its old bytes and the
// run stops with "\nerror writing <path>". Returns WriteResult::written, or
// WriteResult::closefailed when only the final close failed.
WriteResult writeback(FileIo& io, const std::string& path, const Map& map);

}  // namespace torvanel
