// Reading a whole file, replacing a file's contents without ever leaving it cut short or
// mixed, and taking turns with other runs on one file: the files the tools write (the map, the
// tile list, the checker's picture) go through here.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/console.h"

namespace torvanel {

// The system calls whose failure the tests inject. Everything else is called directly.
class FileIo {
 public:
  virtual ~FileIo() = default;
  virtual ssize_t readv(int fd, const iovec* pieces, int count);
  virtual ssize_t pwritev(int fd, const iovec* pieces, int count, off_t offset);
  virtual int fsync(int fd);
  virtual int close(int fd);
};

FileIo& systemio();

// A file's new contents as pieces of memory, one after the other: a map's header, counts and
// tables, say, written in one gather write.
using Pieces = std::span<const std::span<const uint8_t>>;

enum class WriteResult {
  written,      // the new contents are in place
  closefailed,  // the new contents reached the disk, but the file's final close failed
  failed,       // the file holds its old contents
  unopened,     // the file could not be opened for writing (or created); nothing changed
};

// Everything from the open file `fd` on, to its end, but never more than `limit` bytes;
// std::nullopt when a read fails.
std::optional<std::vector<uint8_t>> readall(FileIo& io, int fd, size_t limit = SIZE_MAX);

// Reads the next bytes of the open file `fd` into each of `pieces` in turn; false when a read
// fails or the file ends first.
bool readpieces(FileIo& io, int fd, std::span<const std::span<uint8_t>> pieces);

// Replaces the contents of the regular file at `path` with `image`, or creates it when
// `create` and the path names nothing. The new contents are written to an unnamed temporary
// file beside the target (after following symbolic links), flushed to disk, given the old
// file's permission bits, owner and group, and renamed over it; a signal that ends the
// process meanwhile leaves no temporary file behind. Where the temporary file cannot be made,
// cannot keep the owner, or cannot replace the target (a sticky folder), and where the target
// has several hard links, the file is overwritten in place instead, the fatal signals held
// back, and its old bytes are written back if that fails (see tidyafterkilledruns for a kill).
WriteResult savefile(FileIo& io, const std::string& path, Pieces image, bool create);
inline WriteResult savefile(FileIo& io, const std::string& path, std::span<const uint8_t> image,
                            bool create) {
  return savefile(io, path, Pieces(&image, 1), create);
}

// A new file put at `path` in place of the entry there, for a backup: a symbolic link or a
// hard link at `path` is replaced, never written through; anything else there (a folder, say)
// is not. The file holds `image`, flushed to
// disk, with the permission bits of `like` and, where they can be kept, its owner and group.
// The entry it replaced stays aside, under a hidden name beside it, until keep(); a
// replacement dropped without keep() takes the new file away and puts the old entry back.
class EntryReplacement {
 public:
  EntryReplacement(FileIo& io, const std::string& path, Pieces image, const struct stat& like);
  ~EntryReplacement();
  EntryReplacement(const EntryReplacement&) = delete;
  EntryReplacement& operator=(const EntryReplacement&) = delete;

  bool made() const { return made_; }
  // The new file stays and the old entry is removed.
  void keep();

 private:
  FileIo& io_;
  std::string path_, aside_;  // aside_: the old entry's hidden name, empty when there was none
  bool made_ = false;
};

// What a run on the file at `path` that was killed (SIGKILL, a power cut) may have left beside
// it, put right by the next run that writes it, while it holds the file's lock: its hidden
// temporary files ("." + name + "." + six letters or digits) and those of its backup
// (name + ".bak", beside the path as given) are removed, and the copy that an
// overwrite in place keeps (".<name>.torvanel-old") puts the old bytes back when the file is
// neither the old bytes nor the whole new image, and is removed. Each step is told on the
// console's error stream.
void tidyafterkilledruns(FileIo& io, const std::string& path, Console& console);

// An exclusive advisory lock (flock) on the file that a path names, or on its folder while
// the path names nothing, so that runs that edit one file take turns. Once it holds the lock
// it checks that the path still names what it locked (a finished run may have renamed a new
// file over it) and starts over when not. After a second of waiting it prints "torvanel:
// waiting for another run on <path>" on the error stream, once. A path that cannot be opened
// is not locked: the read that follows reports it.
class PathLock {
 public:
  PathLock(const std::string& path, Console& console);
  ~PathLock();
  PathLock(const PathLock&) = delete;
  PathLock& operator=(const PathLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace torvanel
