// A file written anew beside its backups, and a batch of such files written together: the
// file as it was goes to PATH.bak (replaced) and, while there is none, to PATH.orig; then the
// new file is put in place. Each file of a batch is written to a temporary file and flushed
// before any is put in place, and each folder is synced once at the end, so that every file
// is its old or its new self whatever stops the run.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/fileio.h"

namespace torvanel {

class BackedUpWrite {
 public:
  // What failed: the file at `path` (the file itself or a backup), with the system's errno
  // (0: it gave none). Nothing of this file's write is put in place after a failure.
  struct Failure {
    std::string path;
    bool backup;
    int error;
  };

  // `asread` the bytes of the file as read, for the backups (empty: none are made); `image`
  // the new file. Both must outlive the write. `failed` is told of a failure when it happens.
  BackedUpWrite(FileIo& io, std::string path, Pieces asread, Pieces image,
                std::function<void(const Failure&)> failed);
  ~BackedUpWrite();
  BackedUpWrite(const BackedUpWrite&) = delete;
  BackedUpWrite& operator=(const BackedUpWrite&) = delete;

  // The steps, in this order; after a failure each does nothing.
  void stage();
  void flush();
  void place();
  // The temporary files dropped unplaced: the file and its backups as they were.
  void drop();
  // The folders whose entries place() renamed.
  std::vector<std::string> folders() const;
  // Once the folders are synced: the backups stay, the entries they replaced go.
  void keep();
  bool failed() const { return failed_; }

 private:
  void fail(const std::string& path, bool backup);

  FileIo& io_;
  std::string path_;
  Pieces asread_, image_;
  std::function<void(const Failure&)> told_;
  std::vector<std::unique_ptr<EntryReplacement>> backups_;  // the latest, then the first
  std::vector<std::string> backupnames_;
  std::optional<StagedFile> file_;
  bool failed_ = false;
};

// Writes the files as one batch: each staged, each flushed, each placed, each folder synced
// once, with the fatal signals held throughout. False, with every file dropped as it was,
// when a signal came meanwhile: the run is to end then.
bool writetogether(std::span<BackedUpWrite* const> files, FileIo& io);

}  // namespace torvanel
