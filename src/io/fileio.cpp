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
  placed();
}

void TempFile::placed() {
  name.clear();
  if (guard >= 0) ::close(std::exchange(guard, -1));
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

// FNV-1a, over a file's bytes or the fields of a record.
class Checksum {
 public:
  void add(std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) hash_ = (hash_ ^ b) * 0x100000001b3u;
  }
  void add(uint64_t value) {
    std::array<uint8_t, 8> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    add(bytes);
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325u;
};

// The names of the files a run makes beside a file it writes, before they take their place:
// "." + the file's name + ".torvanel." + six random letters or digits + sixteen hex digits
// that follow from the file's device and inode and those letters. No user names a file so,
// and the mark holds only for the file that the tool named: a copy, or a file put there under
// that name later, does not carry it. So the tidying after a killed run removes only what the
// tool itself left.
constexpr std::string_view kLeftoverWord = ".torvanel.";
constexpr size_t kLetters = 6, kMarkDigits = 16;

std::string leftovermark(const struct stat& st, std::string_view letters) {
  Checksum mark;
  mark.add(std::span(reinterpret_cast<const uint8_t*>("torvanel leftover"), 17));
  mark.add(static_cast<uint64_t>(st.st_dev));
  mark.add(static_cast<uint64_t>(st.st_ino));
  mark.add(std::span(reinterpret_cast<const uint8_t*>(letters.data()), letters.size()));
  char digits[kMarkDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(mark.value()));
  return digits;
}

std::string leftovername(std::string_view base, const struct stat& st, std::string_view letters) {
  std::string name = "." + std::string(base) + std::string(kLeftoverWord);
  return name + std::string(letters) + leftovermark(st, letters);
}

// The six letters of a name of that shape for `base`, marked or not; empty for any other name.
std::string_view leftoverletters(std::string_view entry, std::string_view base) {
  size_t prefix = 1 + base.size() + kLeftoverWord.size();
  if (entry.size() != prefix + kLetters + kMarkDigits || entry[0] != '.' ||
      entry.substr(1, base.size()) != base ||
      entry.substr(1 + base.size(), kLeftoverWord.size()) != kLeftoverWord)
    return {};
  return entry.substr(prefix, kLetters);
}

// Holds an exclusive lock on the file open as `fd` through a descriptor of its own, while the
// file lives under its leftover name: the tidying of another run leaves a locked file alone.
int guardfile(int fd) {
  int guard = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (guard >= 0) ::flock(guard, LOCK_EX | LOCK_NB);
  return guard;
}

// Gives the file open as `fd` its leftover name in `dir` with a hard link from `from` (a
// /proc/self/fd link or a name the file has), never over an existing name.
bool linkleftover(int fd, const char* from, int flags, const std::string& dir,
                  const std::string& base, std::string& name) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = dir + "/" + leftovername(base, st, randomsuffix());
    if (::linkat(AT_FDCWD, from, AT_FDCWD, candidate.c_str(), flags) == 0) {
      name = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// A new file beside the target to write the contents to. It has no name where the file system
// allows that (not even SIGKILL can then leave it behind) and gets one just before the rename;
// elsewhere it is named from the start. It is made, written and renamed or removed while the
// fatal signals are held (see HoldSignals::stopping), so no handler needs to find it.
TempFile opentemp(const std::string& dir, const std::string& base) {
  TempFile temp;
  temp.fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (temp.fd >= 0) {
    temp.unnamed = true;
    temp.guard = guardfile(temp.fd);
    return temp;
  }
  // Made under a plain name, then linked to its marked one, which needs its inode: a kill in
  // between leaves an empty file under the plain name, which no tidying removes.
  std::string made = dir + "/." + base + ".torvanel-new.XXXXXX";
  temp.fd = ::mkstemp(made.data());
  if (temp.fd < 0) return temp;
  temp.guard = guardfile(temp.fd);
  bool named = linkleftover(temp.fd, made.c_str(), 0, dir, base, temp.name);
  ::unlink(made.c_str());
  if (!named) {
    ::close(std::exchange(temp.fd, -1));
    temp.placed();
  }
  return temp;
}

bool nametemp(TempFile& temp, const std::string& dir, const std::string& base) {
  if (!temp.unnamed) return true;
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", temp.fd);
  return linkleftover(temp.fd, self, AT_SYMLINK_FOLLOW, dir, base, temp.name);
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

// What an overwrite in place leaves beside the file until the new contents are durable, the
// journal: which file it is for, the old bytes and the new ones, and a checksum over all of
// it, so that the next run on the file can tell a write that a kill or a power cut cut short
// from a whole old or new file, and both from a file that someone changed since.
constexpr std::string_view kJournalMagic = "torvanel journal, version 2\n";
constexpr size_t kJournalFields = 6;  // device, inode, old size and checksum, new ones
constexpr size_t kJournalHeader = kJournalMagic.size() + 8 * kJournalFields;
constexpr size_t kJournalOverhead = kJournalHeader + 8;  // the checksum at the end

std::string journalname(const std::string& base) {
  return "." + base + ".torvanel-old";
}

uint64_t checksum(Pieces image) {
  Checksum sum;
  for (auto piece : image) sum.add(piece);
  return sum.value();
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

std::vector<uint8_t> journal(const struct stat& file, std::span<const uint8_t> old, Pieces image) {
  std::vector<uint8_t> bytes(kJournalMagic.begin(), kJournalMagic.end());
  for (uint64_t field :
       {static_cast<uint64_t>(file.st_dev), static_cast<uint64_t>(file.st_ino),
        uint64_t{old.size()}, checksum(old), uint64_t{totalsize(image)}, checksum(image)})
    put64(bytes, field);
  bytes.insert(bytes.end(), old.begin(), old.end());
  for (auto piece : image) bytes.insert(bytes.end(), piece.begin(), piece.end());
  put64(bytes, checksum(bytes));
  return bytes;
}

struct Journal {
  uint64_t device, inode;
  std::span<const uint8_t> old, next;
};

// The journal in `bytes`, when they are one whole and unchanged.
std::optional<Journal> parsejournal(std::span<const uint8_t> bytes) {
  if (bytes.size() < kJournalOverhead ||
      !std::equal(kJournalMagic.begin(), kJournalMagic.end(), bytes.begin()))
    return std::nullopt;
  std::span<const uint8_t> body = bytes.first(bytes.size() - 8);
  if (get64(bytes.last(8)) != checksum(body)) return std::nullopt;
  std::array<uint64_t, kJournalFields> field{};
  for (size_t i = 0; i < kJournalFields; ++i)
    field[i] = get64(bytes.subspan(kJournalMagic.size() + 8 * i));
  auto [device, inode, oldsize, oldsum, newsize, newsum] = field;
  if (oldsize > kMaxJournaledSize || newsize > kMaxJournaledSize ||
      kJournalHeader + oldsize + newsize != body.size())
    return std::nullopt;
  Journal j{device, inode, body.subspan(kJournalHeader, oldsize),
            body.subspan(kJournalHeader + oldsize)};
  if (checksum(j.old) != oldsum || checksum(j.next) != newsum) return std::nullopt;
  return j;
}

// Whether `now` is what a write of `next` from the start over `old` leaves when it stops
// part-way: each byte the new one or the old one at its place, and a length between the two.
bool tornwrite(std::span<const uint8_t> now, const Journal& j) {
  size_t shorter = std::min(j.old.size(), j.next.size());
  size_t longer = std::max(j.old.size(), j.next.size());
  if (now.size() < shorter || now.size() > longer) return false;
  for (size_t i = 0; i < now.size(); ++i) {
    bool asnew = i < j.next.size() && now[i] == j.next[i];
    bool asold = i < j.old.size() && now[i] == j.old[i];
    if (!asnew && !asold) return false;
  }
  return true;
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

// Writes the image to a temporary file and renames it over `real`, the entry itself (a
// symbolic link there is replaced, not followed); `old` is the file being replaced, or null
// when creating one. std::nullopt when the temporary file could not be made, could not keep
// the owner, or could not replace the target: nothing has changed then.
std::optional<WriteResult> replaceviatemp(FileIo& io, const std::string& real, Pieces image,
                                          const struct stat* old) {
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
  temp.placed();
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

// The journal beside the file, readable by the file's owner only and owned by it where the
// run may give it away (as root), else by the running user: written whole through a temporary
// file and renamed over whatever entry has its name (WriteResult::written, or closefailed once
// it is on the disk), not at all where no file can be made in the folder (std::nullopt), or
// failed as any write can.
std::optional<WriteResult> keepjournal(FileIo& io, const std::string& path, const struct stat& file,
                                       std::span<const uint8_t> old, Pieces image) {
  struct stat owner = file;
  owner.st_mode = S_IFREG | 0600;
  if (::geteuid() != 0) {
    owner.st_uid = ::geteuid();
    owner.st_gid = ::getegid();
  }
  std::vector<uint8_t> bytes = journal(file, old, image);
  std::span<const uint8_t> whole(bytes);
  return replaceviatemp(io, path, Pieces(&whole, 1), &owner);
}

void dropjournal(FileIo& io, const std::string& path) {
  ::unlink(path.c_str());
  syncdirectory(io, splitpath(path).first);
}

// The bytes of `file` (open for writing only), read through `path` when it still names it, at
// most kMaxJournaledSize of them.
std::optional<std::vector<uint8_t>> readback(FileIo& io, const std::string& path,
                                             const struct stat& file) {
  int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (reader < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::vector<uint8_t>> bytes;
  if (::fstat(reader, &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino)
    bytes = readall(io, reader, kMaxJournaledSize + 1);
  ::close(reader);
  if (bytes && bytes->size() > kMaxJournaledSize) return std::nullopt;
  return bytes;
}

// Overwrites the file open for writing as `fd` and closes it. The old contents are read first,
// kept in a journal beside the file until the new ones are durable, and written back when the
// write fails part-way; a file whose old contents cannot be read is not touched. The fatal
// signals wait until the file is whole again; a kill or a power cut meanwhile leaves the
// journal, from which the next run puts the old contents back (see tidyafterkilledruns).
WriteResult overwriteinplace(FileIo& io, const std::string& path, int fd, Pieces image) {
  HoldSignals hold;
  struct stat file {};
  std::optional<std::vector<uint8_t>> original;
  if (::fstat(fd, &file) == 0) original = readback(io, path, file);
  if (!original || totalsize(image) > kMaxJournaledSize) {
    io.close(fd);
    return WriteResult::failed;
  }
  auto [dir, base] = splitpath(resolvedpath(path));
  std::string kept = dir + "/" + journalname(base);
  auto journaled = keepjournal(io, kept, file, *original, image);
  if (journaled == WriteResult::failed) {
    // A disk that cannot take the journal would not take the map either; the map is not
    // touched.
    io.close(fd);
    return WriteResult::failed;
  }
  if (!overwrite(io, fd, image)) {
    bool restored = overwrite(io, fd, *original);
    io.close(fd);
    if (journaled && restored) dropjournal(io, kept);
    return WriteResult::failed;
  }
  if (journaled) dropjournal(io, kept);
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

ReadOnlyFile::ReadOnlyFile(const std::string& path) {
  // Without O_NONBLOCK a FIFO would hold the open until some writer came.
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  std::string unopened = format("\ncannot open <%s>", path.c_str());
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    std::string reason = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    throw Stop{unopened, reason};
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw Stop{unopened, S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file"};
  }
  size = static_cast<uint64_t>(st.st_size);
}

ReadOnlyFile::~ReadOnlyFile() {
  ::close(fd);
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
      temp_.placed();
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
                                   const struct stat& like, Placing placing)
    : io_(io), placing_(placing), path_(path) {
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
  if (placing_ == Placing::onlyifnone) return placeifnone();
  auto [dir, base] = splitpath(path_);
  struct stat old {};
  if (::lstat(path_.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
      errno = S_ISDIR(old.st_mode) ? EISDIR : EEXIST;
      return false;
    }
    if (!putaside(dir, base, old)) return false;
  }
  if (::rename(temp_.name.c_str(), path_.c_str()) != 0) {
    int error = errno;  // the reason told, whatever the way back meets
    if (!aside_.empty()) ::rename(aside_.c_str(), path_.c_str());
    dropaside();
    errno = error;
    return false;
  }
  temp_.placed();
  made_ = true;
  return true;
}

// A hard link to the new file never replaces an entry that is there; where the file system
// has no hard links, a rename does, once nothing is found there.
bool EntryReplacement::placeifnone() {
  struct stat there {};
  if (::link(temp_.name.c_str(), path_.c_str()) != 0) {
    if (errno == EEXIST) return true;
    if (::lstat(path_.c_str(), &there) == 0) return true;
    if (errno != ENOENT || ::rename(temp_.name.c_str(), path_.c_str()) != 0) return false;
  } else {
    ::unlink(temp_.name.c_str());
  }
  temp_.placed();
  made_ = true;
  return true;
}

// The old entry goes under its leftover name, locked as a temporary file is while it is aside.
bool EntryReplacement::putaside(const std::string& dir, const std::string& base,
                                const struct stat& old) {
  guard_ = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (guard_ >= 0) ::flock(guard_, LOCK_EX | LOCK_NB);
  struct stat taken {};
  do {
    aside_ = dir + "/" + leftovername(base, old, randomsuffix());
  } while (::lstat(aside_.c_str(), &taken) == 0);
  if (::rename(path_.c_str(), aside_.c_str()) == 0) return true;
  dropaside();
  return false;
}

void EntryReplacement::dropaside() {
  aside_.clear();
  if (guard_ >= 0) ::close(std::exchange(guard_, -1));
}

std::string EntryReplacement::folder() const {
  return splitpath(path_).first;
}

void EntryReplacement::keep() {
  if (!made_) return;
  made_ = false;
  if (!aside_.empty()) ::unlink(aside_.c_str());
  dropaside();
}

EntryReplacement::~EntryReplacement() {
  if (temp_.fd >= 0) io_.close(temp_.fd);
  temp_.forget();
  if (!made_) {
    dropaside();
    return;
  }
  HoldSignals hold;
  if (aside_.empty()) {
    ::unlink(path_.c_str());
  } else {
    ::rename(aside_.c_str(), path_.c_str());
  }
  dropaside();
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

void waitforlock(int fd, const std::string& path, Console& console,
                 std::chrono::milliseconds patience, bool& told) {
  using namespace std::chrono_literals;
  auto start = std::chrono::steady_clock::now();
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return;  // a file system without locks: go on without one
    if (std::chrono::steady_clock::now() - start < patience) {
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

PathLock::PathLock(const std::string& path, Console& console, FileIo& io) {
  bool told = false;
  for (;;) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    bool absent = fd < 0 && errno == ENOENT;
    if (absent) fd = ::open(splitpath(path).first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    waitforlock(fd, path, console, io.lockpatience(), told);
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

// What the tidying after a killed run finds beside the file it is about to write.
class Tidying {
 public:
  Tidying(FileIo& io, Console& console, bool tellstrangers)
      : io_(io), console_(console), tellstrangers_(tellstrangers) {}

  // The leftovers of the tool's own named for one of `bases` in `dir`: each a regular file of
  // the running user, of one link, that carries the mark of its name and that no live run
  // holds. Anything else of that shape is left, and named when the strangers are told.
  void removeleftovers(const std::string& dir, std::initializer_list<std::string> bases) {
    DIR* folder = ::opendir(dir.c_str());
    if (folder == nullptr) return;
    while (const dirent* entry = ::readdir(folder)) {
      for (const std::string& base : bases) {
        std::string_view letters = leftoverletters(entry->d_name, base);
        if (!letters.empty()) removeleftover(dirfd(folder), dir, entry->d_name, base, letters);
      }
    }
    ::closedir(folder);
  }

  // The journal of an overwrite in place of `real` that a kill or a power cut stopped, under
  // its name or under that of another of the file's hard links in its folder: the file is put
  // back to its old bytes when it is a torn write from them to the new ones, and the journal
  // goes when the file is whole, old or new. A file that changed since is left, and so is a
  // journal that is not a whole one of the tool's for this file.
  void resolvejournals(const std::string& real) {
    auto [dir, base] = splitpath(real);
    struct stat file {};
    if (::stat(real.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return;
    std::string own = journalname(base);
    resolvejournal(dir + "/" + own, real, file, true);
    if (file.st_nlink < 2) return;
    DIR* folder = ::opendir(dir.c_str());
    if (folder == nullptr) return;
    std::vector<std::string> others;
    while (const dirent* entry = ::readdir(folder)) {
      std::string_view name = entry->d_name;
      if (name != own && name.starts_with(".") && name.ends_with(".torvanel-old"))
        others.push_back(dir + "/" + std::string(name));
    }
    ::closedir(folder);
    for (const std::string& other : others) resolvejournal(other, real, file, false);
  }

 private:
  void removeleftover(int dirfd, const std::string& dir, const char* entry, const std::string& base,
                      std::string_view letters) {
    std::string name = dir + "/" + entry;
    int fd = ::openat(dirfd, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    bool own = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
               st.st_uid == ::geteuid() && st.st_nlink == 1 &&
               leftovername(base, st, letters) == entry;
    if (own && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return;  // a live run's
    }
    if (own && ::unlinkat(dirfd, entry, 0) == 0) {
      console_.printerror(
          format("torvanel: removed <%s>, left by a run that was stopped", name.c_str()));
    } else if (!own && tellstrangers_) {
      console_.printerror(
          format("torvanel: <%s> looks like a file left by a run that was "
                 "stopped, but this tool did not make it; left as it is",
                 name.c_str()));
    }
    if (fd >= 0) ::close(fd);
  }

  // The journal at `path` when it is one: a regular file (not a link) on the file's device,
  // of the file's owner or the running user, no larger than a journal can be, whole.
  std::optional<std::vector<uint8_t>> readjournal(const std::string& path,
                                                  const struct stat& file) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::vector<uint8_t>> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == file.st_dev &&
        (st.st_uid == file.st_uid || st.st_uid == ::geteuid()) &&
        static_cast<uint64_t>(st.st_size) <= kJournalOverhead + 2 * kMaxJournaledSize)
      bytes = readall(io_, fd, kJournalOverhead + 2 * kMaxJournaledSize);
    ::close(fd);
    return bytes;
  }

  void resolvejournal(const std::string& path, const std::string& real, const struct stat& file,
                      bool own) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return;
    auto bytes = readjournal(path, file);
    auto j = bytes ? parsejournal(*bytes) : std::nullopt;
    bool thisfile = j && j->device == static_cast<uint64_t>(file.st_dev) &&
                    j->inode == static_cast<uint64_t>(file.st_ino);
    if (!own && !thisfile) return;  // another file's, or not a journal
    if (!j) {
      console_.printerror(
          format("torvanel: <%s> is not a journal that this tool wrote for <%s>; "
                 "left as it is",
                 path.c_str(), real.c_str()));
      return;
    }
    int fd = thisfile ? ::open(real.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK) : -1;
    struct stat opened {};
    auto now = fd >= 0 && ::fstat(fd, &opened) == 0 && opened.st_ino == file.st_ino
                   ? readall(io_, fd, std::max(j->old.size(), j->next.size()) + 1)
                   : std::nullopt;
    if (now && (std::ranges::equal(*now, j->old) || std::ranges::equal(*now, j->next))) {
      dropjournal(io_, path);
      console_.printerror(
          format("torvanel: removed <%s>, left by a run that was stopped; <%s> is whole",
                 path.c_str(), real.c_str()));
    } else if (now && tornwrite(*now, *j)) {
      putback(fd, path, real, *j);
    } else {
      setaside(path, real);
    }
    if (fd >= 0) ::close(fd);
  }

  void putback(int fd, const std::string& path, const std::string& real, const Journal& j) {
    HoldSignals hold;
    if (overwrite(io_, fd, j.old)) {
      dropjournal(io_, path);
      console_.printerror(
          format("torvanel: <%s> was left part-written by a run that was stopped; "
                 "its old bytes are back, from <%s>",
                 real.c_str(), path.c_str()));
    } else {
      console_.printerror(
          format("torvanel: <%s> was left part-written by a run that was stopped, "
                 "and its old bytes could not be put back; they are in <%s>",
                 real.c_str(), path.c_str()));
    }
  }

  // A journal of a file that has changed since (or been replaced) is never applied: it goes
  // under a name that no run reads, for the user to look at.
  void setaside(const std::string& path, const std::string& real) {
    std::string aside = path + "." + randomsuffix();
    if (::rename(path.c_str(), aside.c_str()) == 0) {
      syncdirectory(io_, splitpath(path).first);
      console_.printerror(
          format("torvanel: <%s> has changed since a run that was stopped wrote "
                 "<%s>; the map is left as it is, the journal set aside as <%s>",
                 real.c_str(), path.c_str(), aside.c_str()));
    } else {
      console_.printerror(
          format("torvanel: <%s> has changed since a run that was stopped wrote "
                 "<%s>; both are left as they are",
                 real.c_str(), path.c_str()));
    }
  }

  FileIo& io_;
  Console& console_;
  bool tellstrangers_;
};

}  // namespace

void tidyafterkilledruns(FileIo& io, const std::string& path, Console& console,
                         bool tellstrangers) {
  Tidying tidying(io, console, tellstrangers);
  std::string real = resolvedpath(path);
  auto [dir, base] = splitpath(real);
  tidying.removeleftovers(dir, {base, journalname(base)});
  // The checker's backups are made beside the path as given, never through a link.
  auto [folder, name] = splitpath(path);
  tidying.removeleftovers(folder, {name + kLatestBackup, name + kFirstBackup});
  tidying.resolvejournals(real);
}

}  // namespace torvanel
