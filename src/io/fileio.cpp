// Whole-file reads, the safe replacement of a file's contents, and the lock that makes runs on
// one file take turns.
#include "io/fileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <utility>

#include "base/outcome.h"
#include "io/signals.h"

namespace torvanel {

ssize_t FileIo::readv(int fd, const iovec* pieces, int count) {
  return ::readv(fd, pieces, count);
}
ssize_t FileIo::pwritev(int fd, const iovec* pieces, int count, off_t offset) {
  return ::pwritev(fd, pieces, count, offset);
}
int FileIo::fsync(int fd) {
  return ::fsync(fd);
}
int FileIo::close(int fd) {
  return ::close(fd);
}

void TempFile::forget() {
  if (!name.empty()) ::unlink(name.c_str());
  name.clear();
}

FileIo& systemio() {
  static FileIo io;
  return io;
}

namespace {

// The pieces not yet transferred, as the system calls take them, empty pieces left out.
class Remaining {
 public:
  template <class Piece>
  explicit Remaining(std::span<const Piece> pieces) {
    for (const auto& piece : pieces) {
      if (!piece.empty()) left_.push_back({const_cast<uint8_t*>(piece.data()), piece.size()});
    }
  }
  bool empty() const { return first_ == left_.size(); }
  const iovec* data() const { return left_.data() + first_; }
  int count() const { return static_cast<int>(left_.size() - first_); }
  // Drops the first n bytes.
  void advance(size_t n) {
    while (n > 0 && n >= left_[first_].iov_len) n -= left_[first_++].iov_len;
    if (n > 0) {
      left_[first_].iov_base = static_cast<uint8_t*>(left_[first_].iov_base) + n;
      left_[first_].iov_len -= n;
    }
  }

 private:
  std::vector<iovec> left_;
  size_t first_ = 0;
};

// Writes all of `image` from offset 0; a short write that makes no progress is a failure.
bool writeall(FileIo& io, int fd, Pieces image) {
  Remaining left(image);
  size_t done = 0;
  while (!left.empty()) {
    ssize_t n = io.pwritev(fd, left.data(), left.count(), static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
    left.advance(static_cast<size_t>(n));
  }
  return true;
}

size_t totalsize(Pieces image) {
  size_t size = 0;
  for (auto piece : image) size += piece.size();
  return size;
}

// The file that a path names once symbolic links are followed, so that a link to a map stays
// a link and its target gets the new contents. A file not there yet is named as given.
std::string resolvedpath(const std::string& path) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) != nullptr) return buffer;
  return path;
}

std::pair<std::string, std::string> splitpath(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Makes a rename durable; a directory that cannot be synced is no reason to report failure,
// since the new contents are already in place.
void syncdirectory(FileIo& io, const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  io.fsync(fd);
  ::close(fd);
}

// Six letters from the kernel's random bytes: one call, where a std::random_device would
// first ask the processor what it can do, which a virtual machine answers slowly.
std::string randomsuffix() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<uint8_t, 6> bytes{};
  if (::getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    std::random_device random;
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  }
  std::string suffix(bytes.size(), ' ');
  for (size_t i = 0; i < bytes.size(); ++i) suffix[i] = kLetters[bytes[i] % (sizeof kLetters - 1)];
  return suffix;
}

// A new file beside the target to write the contents to. It has no name where the file system
// allows that (not even SIGKILL can then leave it behind) and gets one just before the rename;
// elsewhere it is named from the start. It is made, written and renamed or removed while the
// fatal signals are held (see HoldSignals::stopping), so no handler needs to find it.
TempFile opentemp(const std::string& dir, const std::string& base) {
  int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) return {fd, true, {}};
  std::string name = dir + "/." + base + ".XXXXXX";
  fd = ::mkstemp(name.data());
  return {fd, false, fd >= 0 ? name : std::string()};
}

bool nametemp(TempFile& temp, const std::string& dir, const std::string& base) {
  if (!temp.unnamed) return true;
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", temp.fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = dir + "/." + base + "." + randomsuffix();
    if (::linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temp.name = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// The permission bits a new file gets: 0666 less the umask, which can only be read by setting
// it, so it is set back at once.
mode_t newfilemode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Gives the new file the old one's owner and group. Without root only the group may change,
// to one of the user's own; false when they cannot be kept.
bool keepowner(int fd, const struct stat& old) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  if (st.st_uid == old.st_uid && st.st_gid == old.st_gid) return true;
  return ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

// What an overwrite in place leaves beside the file until the new contents are durable: the
// old bytes, and the length and checksum of the new ones, so that the next run on the file can
// tell a file cut short by a kill or a power cut from a whole old or new one.
constexpr std::string_view kCopyMagic = "torvanel old bytes, version 1\n";

std::string oldcopypath(const std::string& real) {
  auto [dir, base] = splitpath(real);
  return dir + "/." + base + ".torvanel-old";
}

uint64_t checksum(Pieces image) {
  uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a
  for (auto piece : image) {
    for (uint8_t b : piece) hash = (hash ^ b) * 0x100000001b3u;
  }
  return hash;
}

uint64_t checksum(std::span<const uint8_t> bytes) {
  return checksum(Pieces(&bytes, 1));
}

void put64(std::vector<uint8_t>& out, uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

uint64_t get64(std::span<const uint8_t> in) {
  uint64_t value = 0;
  for (size_t i = 0; i < 8; ++i) value |= uint64_t{in[i]} << (8 * i);
  return value;
}

std::vector<uint8_t> oldcopy(std::span<const uint8_t> old, Pieces image) {
  std::vector<uint8_t> copy(kCopyMagic.begin(), kCopyMagic.end());
  put64(copy, totalsize(image));
  put64(copy, checksum(image));
  copy.insert(copy.end(), old.begin(), old.end());
  return copy;
}

struct OldCopy {
  uint64_t newsize, newsum;
  std::span<const uint8_t> old;
};

std::optional<OldCopy> parseoldcopy(std::span<const uint8_t> copy) {
  size_t header = kCopyMagic.size() + 16;
  if (copy.size() < header || !std::equal(kCopyMagic.begin(), kCopyMagic.end(), copy.begin()))
    return std::nullopt;
  return OldCopy{get64(copy.subspan(kCopyMagic.size())), get64(copy.subspan(kCopyMagic.size() + 8)),
                 copy.subspan(header)};
}

// The steps of a replacement through a temporary file, which savefile takes at once and a
// batch of StagedFiles one at a time for all of its files.
enum class Staged {
  unavailable,  // no temporary file could be made, or it could not keep the owner: no change
  failed,       // the contents could not be written or flushed; the temporary file is gone
  ready,        // written (and, once flushtemp is done, flushed and named)
};

// A temporary file beside `real` with the image written to it and the permission bits of
// `old` (of a new file when null), and where it can be had, its owner and group.
Staged writetemp(FileIo& io, TempFile& temp, const std::string& real, Pieces image,
                 const struct stat* old) {
  auto [dir, base] = splitpath(real);
  temp = opentemp(dir, base);
  if (temp.fd < 0) return Staged::unavailable;
  bool owned = old == nullptr || keepowner(temp.fd, *old);
  mode_t mode = old != nullptr ? old->st_mode & 07777 : newfilemode();
  if (owned && ::fchmod(temp.fd, mode) == 0 && writeall(io, temp.fd, image)) return Staged::ready;
  io.close(std::exchange(temp.fd, -1));
  temp.forget();
  return owned ? Staged::failed : Staged::unavailable;
}

// The written temporary file flushed to disk, named for the rename and closed; `named` false
// when it could not be named (it then cannot replace the file), `closed` false when the close
// failed.
Staged flushtemp(FileIo& io, TempFile& temp, const std::string& real, bool& named, bool& closed) {
  auto [dir, base] = splitpath(real);
  bool flushed = io.fsync(temp.fd) == 0;
  named = flushed && nametemp(temp, dir, base);
  closed = io.close(temp.fd) == 0;
  temp.fd = -1;
  if (flushed) return Staged::ready;
  temp.forget();
  return Staged::failed;
}

// Writes the image to a temporary file and renames it over `target`; `old` is the file being
// replaced, or null when creating one. std::nullopt when the temporary file could not be
// made, could not keep the owner, or could not replace the target: nothing has changed then.
std::optional<WriteResult> replaceviatemp(FileIo& io, const std::string& target, Pieces image,
                                          const struct stat* old) {
  std::string real = resolvedpath(target);
  HoldSignals hold;
  TempFile temp;
  Staged staged = writetemp(io, temp, real, image, old);
  if (staged == Staged::unavailable) return std::nullopt;
  bool named = false, closed = false;
  if (staged == Staged::ready) staged = flushtemp(io, temp, real, named, closed);
  // A signal that came meanwhile ends the run with the file as it was, as it would have
  // uncaught: the temporary file goes, and the signal is let through as `hold` ends.
  if (staged == Staged::failed || hold.stopping()) {
    temp.forget();
    return WriteResult::failed;
  }
  if (!named || ::rename(temp.name.c_str(), real.c_str()) != 0) {
    temp.forget();
    return std::nullopt;
  }
  syncdirectory(io, splitpath(real).first);
  return closed ? WriteResult::written : WriteResult::closefailed;
}

// Puts `image` over the whole of the file open as `fd`, durably.
bool overwrite(FileIo& io, int fd, Pieces image) {
  return writeall(io, fd, image) && ::ftruncate(fd, static_cast<off_t>(totalsize(image))) == 0 &&
         io.fsync(fd) == 0;
}

bool overwrite(FileIo& io, int fd, std::span<const uint8_t> bytes) {
  return overwrite(io, fd, Pieces(&bytes, 1));
}

// The copy of the old bytes beside the file, readable by its writer only: written whole
// through a temporary file (WriteResult::written, or closefailed once it is on the disk), not
// at all where no file can be made in the folder (std::nullopt), or failed as any write can.
std::optional<WriteResult> keepoldcopy(FileIo& io, const std::string& copy,
                                       std::span<const uint8_t> old, Pieces image) {
  struct stat privatefile {};
  privatefile.st_mode = S_IFREG | 0600;
  privatefile.st_uid = ::geteuid();
  privatefile.st_gid = ::getegid();
  std::vector<uint8_t> bytes = oldcopy(old, image);
  std::span<const uint8_t> whole(bytes);
  return replaceviatemp(io, copy, Pieces(&whole, 1), &privatefile);
}

void dropoldcopy(FileIo& io, const std::string& copy) {
  ::unlink(copy.c_str());
  syncdirectory(io, splitpath(copy).first);
}

// Overwrites the file open for writing as `fd` and closes it. The old contents are read first,
// kept in a copy beside the file until the new ones are durable, and written back when the
// write fails part-way; a file whose old contents cannot be read is not touched. The fatal
// signals wait until the file is whole again; a kill or a power cut meanwhile leaves the copy,
// from which the next run puts the old contents back (see tidyafterkilledruns).
WriteResult overwriteinplace(FileIo& io, const std::string& path, int fd, Pieces image) {
  HoldSignals hold;
  int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::optional<std::vector<uint8_t>> original;
  if (reader >= 0) {
    original = readall(io, reader);
    ::close(reader);
  }
  if (!original) {
    io.close(fd);
    return WriteResult::failed;
  }
  std::string copy = oldcopypath(resolvedpath(path));
  auto copied = keepoldcopy(io, copy, *original, image);
  if (copied == WriteResult::failed) {
    // A disk that cannot take the copy would not take the map either; the map is not touched.
    io.close(fd);
    return WriteResult::failed;
  }
  if (!overwrite(io, fd, image)) {
    bool restored = overwrite(io, fd, *original);
    io.close(fd);
    if (copied && restored) dropoldcopy(io, copy);
    return WriteResult::failed;
  }
  if (copied) dropoldcopy(io, copy);
  return io.close(fd) == 0 ? WriteResult::written : WriteResult::closefailed;
}

// Opened without O_CREAT and without O_TRUNC: a file that has gone, or that the user may not
// write, is left exactly as it is. A FIFO without a reader fails at once.
int openforwrite(const std::string& path, struct stat& st) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;  // not ENOENT: something is there, and it is not to be replaced
    return -1;
  }
  return fd;
}

}  // namespace

bool readpieces(FileIo& io, int fd, std::span<const std::span<uint8_t>> pieces) {
  Remaining left(pieces);
  while (!left.empty()) {
    ssize_t n = io.readv(fd, left.data(), left.count());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    left.advance(static_cast<size_t>(n));
  }
  return true;
}

std::optional<std::vector<uint8_t>> readall(FileIo& io, int fd, size_t limit) {
  struct stat st {};
  off_t at = ::lseek(fd, 0, SEEK_CUR);  // past what the caller has read already, if anything
  size_t expected = ::fstat(fd, &st) == 0 && st.st_size > std::max<off_t>(at, 0)
                        ? static_cast<size_t>(st.st_size - std::max<off_t>(at, 0))
                        : 0;
  // Read straight into the result; one byte of room beyond the expected size tells the end.
  std::vector<uint8_t> bytes;
  bytes.resize(std::min(expected + 1, limit));
  size_t size = 0;
  while (size < limit) {
    if (size == bytes.size()) bytes.resize(std::min(2 * bytes.size() + 1, limit));
    iovec piece{bytes.data() + size, bytes.size() - size};
    ssize_t n = io.readv(fd, &piece, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    size += static_cast<size_t>(n);
  }
  bytes.resize(size);
  return bytes;
}

StagedFile::StagedFile(FileIo& io, const std::string& path, Pieces image, bool create)
    : io_(io), path_(path), image_(image) {
  IgnoreFileSizeSignal nofilesizesignal;
  int fd = openforwrite(path, old_);
  if (fd < 0) {
    if (errno != ENOENT || !create) {
      settled_ = WriteResult::unopened;
      return;
    }
    creating_ = true;
    if (!stagetemp(nullptr)) settled_ = WriteResult::unopened;
    return;
  }
  if (old_.st_nlink == 1) {
    // Closed before the rename, so that the old file is freed by the rename, not afterwards.
    ::close(fd);
    if (stagetemp(&old_)) return;
    fd = openforwrite(path, old_);
    if (fd < 0) {
      settled_ = WriteResult::unopened;
      return;
    }
  }
  fd_ = fd;  // overwritten in place
}

bool StagedFile::stagetemp(const struct stat* old) {
  real_ = resolvedpath(path_);
  Staged staged = writetemp(io_, temp_, real_, image_, old);
  if (staged == Staged::failed) settled_ = WriteResult::failed;
  return staged != Staged::unavailable;
}

bool StagedFile::flush() {
  if (temp_.fd >= 0 && flushtemp(io_, temp_, real_, named_, closed_) == Staged::failed)
    settled_ = WriteResult::failed;
  return !settled_;
}

WriteResult StagedFile::place() {
  if (settled_) return *settled_;
  IgnoreFileSizeSignal nofilesizesignal;
  if (fd_ < 0) {
    if (named_ && ::rename(temp_.name.c_str(), real_.c_str()) == 0) {
      temp_.name.clear();
      renamed_ = true;
      return *(settled_ = closed_ ? WriteResult::written : WriteResult::closefailed);
    }
    // A folder that lets the file be written but not replaced (a sticky one, say).
    temp_.forget();
    if (creating_) return *(settled_ = WriteResult::unopened);
    fd_ = openforwrite(path_, old_);
    if (fd_ < 0) return *(settled_ = WriteResult::unopened);
  }
  int fd = std::exchange(fd_, -1);
  return *(settled_ = overwriteinplace(io_, path_, fd, image_));
}

std::string StagedFile::folder() const {
  return renamed_ ? splitpath(real_).first : std::string();
}

StagedFile::~StagedFile() {
  if (temp_.fd >= 0) io_.close(temp_.fd);
  temp_.forget();
  if (fd_ >= 0) ::close(fd_);
}

void syncfolders(FileIo& io, const std::vector<std::string>& folders) {
  std::vector<std::pair<dev_t, ino_t>> synced;  // a folder may go by several names
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    std::pair<dev_t, ino_t> id{};
    if (::fstat(fd, &st) == 0) id = {st.st_dev, st.st_ino};
    if (std::find(synced.begin(), synced.end(), id) == synced.end()) {
      io.fsync(fd);
      synced.push_back(id);
    }
    ::close(fd);
  }
}

WriteResult savefile(FileIo& io, const std::string& path, Pieces image, bool create) {
  HoldSignals hold;
  StagedFile file(io, path, image, create);
  // A signal that came meanwhile ends the run with the file as it was, as it would have
  // uncaught: the temporary file goes, and the signal is let through as `hold` ends.
  if (file.flush() && hold.stopping()) return WriteResult::failed;
  WriteResult result = file.place();
  syncfolders(io, {file.folder()});
  return result;
}

EntryReplacement::EntryReplacement(FileIo& io, const std::string& path, Pieces image,
                                   const struct stat& like)
    : io_(io), path_(path) {
  IgnoreFileSizeSignal nofilesizesignal;
  auto [dir, base] = splitpath(path);
  temp_ = opentemp(dir, base);
  if (temp_.fd < 0) return;
  keepowner(temp_.fd, like);  // where it can be kept
  written_ = ::fchmod(temp_.fd, like.st_mode & 07777) == 0 && writeall(io, temp_.fd, image);
}

bool EntryReplacement::flush() {
  if (!written_ || temp_.fd < 0) return written_;
  bool named = false, closed = false;  // a backup whose close failed is still whole on disk
  written_ = flushtemp(io_, temp_, path_, named, closed) == Staged::ready && named;
  return written_;
}

bool EntryReplacement::place() {
  if (!written_ || temp_.fd >= 0) return false;
  auto [dir, base] = splitpath(path_);
  struct stat old {};
  if (::lstat(path_.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) return false;
    aside_ = dir + "/." + base + "." + randomsuffix();
    if (::rename(path_.c_str(), aside_.c_str()) != 0) {
      aside_.clear();
      return false;
    }
  }
  if (::rename(temp_.name.c_str(), path_.c_str()) != 0) {
    if (!aside_.empty()) ::rename(aside_.c_str(), path_.c_str());
    aside_.clear();
    return false;
  }
  temp_.name.clear();
  made_ = true;
  return true;
}

std::string EntryReplacement::folder() const {
  return splitpath(path_).first;
}

void EntryReplacement::keep() {
  if (!made_) return;
  made_ = false;
  if (!aside_.empty()) ::unlink(aside_.c_str());
}

EntryReplacement::~EntryReplacement() {
  if (temp_.fd >= 0) io_.close(temp_.fd);
  temp_.forget();
  if (!made_) return;
  HoldSignals hold;
  if (aside_.empty()) {
    ::unlink(path_.c_str());
  } else {
    ::rename(aside_.c_str(), path_.c_str());
  }
  syncdirectory(io_, splitpath(path_).first);
}

namespace {

// Whether `path` still names the file (or, while absent, the nothing) that `fd` locked.
bool stillnames(const std::string& path, int fd, bool absent) {
  struct stat now {
  }, locked{};
  if (::stat(path.c_str(), &now) != 0) return absent && errno == ENOENT;
  return !absent && ::fstat(fd, &locked) == 0 && now.st_dev == locked.st_dev &&
         now.st_ino == locked.st_ino;
}

void waitforlock(int fd, const std::string& path, Console& console, bool& told) {
  using namespace std::chrono_literals;
  auto start = std::chrono::steady_clock::now();
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return;  // a file system without locks: go on without one
    if (std::chrono::steady_clock::now() - start < 1s) {
      std::this_thread::sleep_for(10ms);
      continue;
    }
    if (!told)
      console.printerror(format("torvanel: waiting for another run on <%s>", path.c_str()));
    told = true;
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    return;
  }
}

}  // namespace

PathLock::PathLock(const std::string& path, Console& console) {
  bool told = false;
  for (;;) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    bool absent = fd < 0 && errno == ENOENT;
    if (absent) fd = ::open(splitpath(path).first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    waitforlock(fd, path, console, told);
    if (stillnames(path, fd, absent)) {
      fd_ = fd;
      return;
    }
    ::close(fd);
  }
}

PathLock::~PathLock() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// A temporary file of the write-back: "." + the file's name + "." + six letters or digits.
bool istempname(std::string_view entry, std::string_view base) {
  if (entry.size() != base.size() + 8 || entry[0] != '.' || entry.substr(1, base.size()) != base ||
      entry[base.size() + 1] != '.')
    return false;
  return std::all_of(entry.end() - 6, entry.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

void removetempfiles(const std::string& dir, const std::string& base, Console& console) {
  DIR* folder = ::opendir(dir.c_str());
  if (folder == nullptr) return;
  while (const dirent* entry = ::readdir(folder)) {
    if (!istempname(entry->d_name, base)) continue;
    std::string name = dir + "/" + entry->d_name;
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(name.c_str()) == 0)
      console.printerror(
          format("torvanel: removed <%s>, left by a run that was stopped", name.c_str()));
  }
  ::closedir(folder);
}

// An overwrite in place that a kill or a power cut stopped: the file is put back to its old
// bytes unless it holds them or the whole new image already.
void resolveoldcopy(FileIo& io, const std::string& real, Console& console) {
  std::string copy = oldcopypath(real);
  int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  auto bytes = readall(io, fd);
  ::close(fd);
  auto parsed = bytes ? parseoldcopy(*bytes) : std::nullopt;
  if (!parsed) {
    console.printerror(format("torvanel: <%s> cannot be read; left as it is", copy.c_str()));
    return;
  }
  int file = ::open(real.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  auto now = file >= 0 ? readall(io, file) : std::nullopt;
  bool whole =
      now && ((now->size() == parsed->newsize && checksum(*now) == parsed->newsum) ||
              std::equal(now->begin(), now->end(), parsed->old.begin(), parsed->old.end()));
  if (whole) {
    dropoldcopy(io, copy);
    console.printerror(
        format("torvanel: removed <%s>, left by a run that was stopped; <%s> is whole",
               copy.c_str(), real.c_str()));
  } else if (now) {
    HoldSignals hold;
    if (overwrite(io, file, parsed->old)) {
      dropoldcopy(io, copy);
      console.printerror(
          format("torvanel: <%s> was left part-written by a run that was stopped; "
                 "its old bytes are back, from <%s>",
                 real.c_str(), copy.c_str()));
    } else {
      console.printerror(
          format("torvanel: <%s> was left part-written by a run that was stopped, "
                 "and its old bytes could not be put back; they are in <%s>",
                 real.c_str(), copy.c_str()));
    }
  }
  if (file >= 0) ::close(file);
}

}  // namespace

void tidyafterkilledruns(FileIo& io, const std::string& path, Console& console) {
  std::string real = resolvedpath(path);
  auto [dir, base] = splitpath(real);
  removetempfiles(dir, base, console);
  // The checker's backup is made beside the path as given, never through a link.
  auto [folder, name] = splitpath(path);
  removetempfiles(folder, name + ".bak", console);
  resolveoldcopy(io, real, console);
}

}  // namespace torvanel
