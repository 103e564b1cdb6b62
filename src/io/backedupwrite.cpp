// A file written anew beside its backups, and the batch of them written together.
#include "io/backedupwrite.h"

#include <sys/stat.h>

#include <cerrno>

#include "io/signals.h"

namespace torvanel {

BackedUpWrite::BackedUpWrite(FileIo& io, std::string path, Pieces asread, Pieces image,
                             std::function<void(const Failure&)> failed)
    : io_(io), path_(std::move(path)), asread_(asread), image_(image), told_(std::move(failed)) {}

BackedUpWrite::~BackedUpWrite() = default;

// The backups are new files with the file's mode, and its owner where that can be kept; the
// first one is made only where there is none.
void BackedUpWrite::stage() {
  errno = 0;
  if (!asread_.empty()) {
    struct stat file {
    }, first{};
    if (::stat(path_.c_str(), &file) != 0) return fail(path_ + kLatestBackup, true);
    backups_.emplace_back(
        std::make_unique<EntryReplacement>(io_, path_ + kLatestBackup, asread_, file));
    backupnames_.push_back(path_ + kLatestBackup);
    if (::lstat((path_ + kFirstBackup).c_str(), &first) != 0) {
      backups_.emplace_back(std::make_unique<EntryReplacement>(
          io_, path_ + kFirstBackup, asread_, file, EntryReplacement::Placing::onlyifnone));
      backupnames_.push_back(path_ + kFirstBackup);
    }
  }
  file_.emplace(io_, path_, image_, false);
}

void BackedUpWrite::flush() {
  errno = 0;
  for (size_t i = 0; i < backups_.size(); ++i) {
    if (!backups_[i]->flush()) return fail(backupnames_[i], true);
  }
  if (file_ && !file_->flush()) fail(path_, false);
}

// The backups first, then the file: a file that cannot be placed leaves the older backups.
void BackedUpWrite::place() {
  errno = 0;
  for (size_t i = 0; i < backups_.size(); ++i) {
    if (!backups_[i]->place()) return fail(backupnames_[i], true);
  }
  if (!file_) return;
  WriteResult result = file_->place();
  if (result != WriteResult::written && result != WriteResult::closefailed) fail(path_, false);
}

void BackedUpWrite::drop() {
  file_.reset();
  backups_.clear();
  backupnames_.clear();
}

std::vector<std::string> BackedUpWrite::folders() const {
  std::vector<std::string> names;
  for (const auto& backup : backups_) names.push_back(backup->folder());
  if (file_) names.push_back(file_->folder());
  return names;
}

void BackedUpWrite::keep() {
  for (const auto& backup : backups_) backup->keep();
}

void BackedUpWrite::fail(const std::string& path, bool backup) {
  Failure failure{path, backup, errno};
  drop();
  failed_ = true;
  told_(failure);
}

bool writetogether(std::span<BackedUpWrite* const> files, FileIo& io) {
  HoldSignals hold;
  for (BackedUpWrite* file : files) file->stage();
  for (BackedUpWrite* file : files) file->flush();
  if (hold.stopping()) {
    for (BackedUpWrite* file : files) file->drop();
    return false;
  }
  std::vector<std::string> folders;
  for (BackedUpWrite* file : files) {
    file->place();
    auto names = file->folders();
    folders.insert(folders.end(), names.begin(), names.end());
  }
  syncfolders(io, folders);
  return true;
}

}  // namespace torvanel
