// Reading a whole file, replacing a file's contents without ever leaving it cut short or
// mixed, and taking turns with other runs on one file: the files the tools write (the map, the
// tile list, the checker's picture) go through here.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/console.h"

namespace torvanel {

// The system calls whose failure the tests inject, and the one wait they shorten. Everything
// else is called directly.
class FileIo {
 public:
  virtual ~FileIo() = default;
  virtual ssize_t readv(int fd, const iovec* pieces, int count);
  virtual ssize_t pwritev(int fd, const iovec* pieces, int count, off_t offset);
  virtual int fsync(int fd);
  virtual int close(int fd);
  // How long a run waits for another run's lock on a file before it says that it waits.
  virtual std::chrono::milliseconds lockpatience() const { return std::chrono::seconds(1); }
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

// A regular file open for reading, closed however the run ends. Stop "\ncannot open <path>"
// with the system's reason (also for anything but a regular file).
struct ReadOnlyFile {
  explicit ReadOnlyFile(const std::string& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  int fd = -1;
  uint64_t size = 0;
};

// Everything from the open file `fd` on, to its end, but never more than `limit` bytes;
// std::nullopt when a read fails.
std::optional<std::vector<uint8_t>> readall(FileIo& io, int fd, size_t limit = SIZE_MAX);

// Reads the next bytes of the open file `fd` into each of `pieces` in turn; false when a read
// fails or the file ends first.
bool readpieces(FileIo& io, int fd, std::span<const std::span<uint8_t>> pieces);

// A new file beside a file being replaced, written before it takes the file's place: see
// opentemp in fileio.cpp.
struct TempFile {
  int fd = -1;
  int guard = -1;  // holds the file's lock while it lives, so that no other run's tidying takes it
  bool unnamed = false;
  std::string name;  // while it has one
  // Removes the file's name, if it has one, and lets go of the file.
  void forget();
  // The file is in place under another name: lets go of it.
  void placed();
};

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

// savefile in steps, for a run that replaces several files: each one's new contents are
// written to its temporary file (made), flushed to disk (flush), put in its place (place), and
// each folder is synced once when all are in place (syncfolders). The caller holds the fatal
// signals (HoldSignals) from the first one made to the last one placed, and places none once
// HoldSignals::stopping(); one dropped before place() takes its temporary file away, the
// file as it was. A file that savefile would overwrite in place is overwritten by place(),
// whole and durably. `image` must outlive it.
class StagedFile {
 public:
  StagedFile(FileIo& io, const std::string& path, Pieces image, bool create);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // False when the file can no longer be replaced (place() then tells why).
  bool flush();
  WriteResult place();
  // The folder whose entry place() renamed, to be synced; empty for none.
  std::string folder() const;

 private:
  bool stagetemp(const struct stat* old);

  FileIo& io_;
  std::string path_, real_;
  Pieces image_;
  struct stat old_ {};
  TempFile temp_;
  int fd_ = -1;  // the file itself, when it is overwritten in place
  bool creating_ = false, named_ = false, closed_ = true, renamed_ = false;
  std::optional<WriteResult> settled_;  // once the outcome is known
};

// Syncs each of the folders once, however many names it is given by (empty ones left out), so
// that the renames into them last; a folder that cannot be synced is no failure, the new
// contents being in place.
void syncfolders(FileIo& io, const std::vector<std::string>& folders);

// A new file put at `path` in place of the entry there, for a backup, in the steps of a
// StagedFile: a symbolic link or a hard link at `path` is replaced, never written through;
// anything else there (a folder, say) is not. With `Placing::onlyifnone`, the file is put at
// `path` only while nothing is there, and an entry there is kept as it is (place() then does
// nothing, and succeeds). The file holds `image`, flushed to disk, with
// the permission bits of `like` and, where they can be kept, its owner and group. The entry
// it replaced stays aside, under a hidden name beside it, until keep(); a replacement dropped
// without keep() takes the new file away and puts the old entry back.
class EntryReplacement {
 public:
  enum class Placing { replace, onlyifnone };
  EntryReplacement(FileIo& io, const std::string& path, Pieces image, const struct stat& like,
                   Placing placing = Placing::replace);
  ~EntryReplacement();
  EntryReplacement(const EntryReplacement&) = delete;
  EntryReplacement& operator=(const EntryReplacement&) = delete;

  // Each false when the new file cannot be put in place; nothing has changed then.
  bool flush();
  bool place();
  // The folder to sync once the new file is in place.
  std::string folder() const;
  // The new file stays and the old entry is removed.
  void keep();

 private:
  bool putaside(const std::string& dir, const std::string& base, const struct stat& old);
  void dropaside();
  bool placeifnone();

  FileIo& io_;
  Placing placing_;
  std::string path_, aside_;  // aside_: the old entry's hidden name, empty when there was none
  int guard_ = -1;            // holds the old entry's lock while it is aside
  TempFile temp_;
  bool written_ = false;
  bool made_ = false;
};

// The most bytes an overwrite in place keeps of a file's old contents, and of its new ones,
// in the journal beside it: as many as any run reads of a file whole (the checker's backup of
// a map with bytes after its sprites).
inline constexpr size_t kMaxJournaledSize = size_t{64} << 20;

// What the checker's --fix adds to a map's name for its backups: the map as it was before the
// latest run, replaced by each run, and as it was before the first, made once and never
// replaced.
inline constexpr const char* kLatestBackup = ".bak";
inline constexpr const char* kFirstBackup = ".orig";

// What a run on the file at `path` that was killed (SIGKILL, a power cut) may have left beside
// it, put right by the next run that writes it, while it holds the file's lock: the tool's own
// temporary files of the file, of its journal and of its backups (name + kLatestBackup
// and name + kFirstBackup, beside the path as given) are removed, each told by its name's mark, its
// owner and its lock (see leftovername in fileio.cpp); and the journal that an overwrite in place
// keeps
// (".<name>.torvanel-old", or that of another of the file's hard links in its folder) puts the
// old bytes back when the file is a torn write from them to the new ones, and is removed once
// the file is whole. A journal of a file that changed since is set aside, never applied. Each
// step is told on the console's error stream, and with `tellstrangers`, each file that looks
// like a leftover but is not the tool's own.
void tidyafterkilledruns(FileIo& io, const std::string& path, Console& console,
                         bool tellstrangers = false);

// An exclusive advisory lock (flock) on the file that a path names, or on its folder while
// the path names nothing, so that runs that edit one file take turns. Once it holds the lock
// it checks that the path still names what it locked (a finished run may have renamed a new
// file over it) and starts over when not. After io.lockpatience() of waiting (a second) it
// prints "torvanel: waiting for another run on <path>" on the error stream, once. A path that
// cannot be opened is not locked: the read that follows reports it.
class PathLock {
 public:
  PathLock(const std::string& path, Console& console, FileIo& io);
  ~PathLock();
  PathLock(const PathLock&) = delete;
  PathLock& operator=(const PathLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace torvanel
