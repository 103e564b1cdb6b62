// Reading a whole file, and replacing a file's contents without ever leaving it cut short or
// mixed: the two files the tool writes (the map and the tile list) go through here.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace torvanel {

// The system calls whose failure the tests inject. Everything else is called directly.
class FileIo {
 public:
  virtual ~FileIo() = default;
  virtual ssize_t pwrite(int fd, const void* data, size_t size, off_t offset);
  virtual int fsync(int fd);
  virtual int close(int fd);
};

FileIo& systemio();

enum class WriteResult {
  written,      // the new contents are in place
  closefailed,  // the new contents reached the disk, but the file's final close failed
  failed,       // the file holds its old contents
  notmade,      // no temporary file could be made beside the target; nothing changed
};

// Everything from the open file `fd` to its end; std::nullopt when a read fails. The result
// has room for at least `capacity` bytes, for a caller that reuses it.
std::optional<std::vector<uint8_t>> readall(int fd, size_t capacity = 0);

// Writes `image` to a new temporary file beside `target` (after following symbolic links),
// flushes it to disk, gives it `mode` (and the owner of the old file, when known) and renames
// it over the target. On any failure the temporary file is removed.
WriteResult replaceviatemp(FileIo& io, const std::string& target, std::span<const uint8_t> image,
                           mode_t mode, std::optional<std::pair<uid_t, gid_t>> owner);

// Writes `image` over the file at `path`, already open for writing as `fd`, in place, and
// closes `fd`. The old contents are read first and written back when the write fails part-way;
// a file whose old contents cannot be read is not touched.
WriteResult overwriteinplace(FileIo& io, const std::string& path, int fd,
                             std::span<const uint8_t> image);

}  // namespace torvanel
