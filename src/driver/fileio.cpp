// Whole-file reads and the safe replacement of a file's contents.
#include "driver/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "map/prefault.h"

namespace torvanel {

ssize_t FileIo::pwrite(int fd, const void* data, size_t size, off_t offset) {
  return ::pwrite(fd, data, size, offset);
}
int FileIo::fsync(int fd) {
  return ::fsync(fd);
}
int FileIo::close(int fd) {
  return ::close(fd);
}

FileIo& systemio() {
  static FileIo io;
  return io;
}

namespace {

// Writes all of `data` at offset 0; a short write that makes no progress is a failure.
bool writeall(FileIo& io, int fd, std::span<const uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = io.pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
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

}  // namespace

std::optional<std::vector<uint8_t>> readall(int fd, size_t capacity) {
  struct stat st {};
  size_t expected = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  // Read straight into the result; one byte of room beyond the expected size tells the end.
  std::vector<uint8_t> bytes;
  bytes.reserve(std::max(expected + 1, capacity));
  prefaultcapacity(bytes);
  bytes.resize(expected + 1);
  size_t size = 0;
  for (;;) {
    if (size == bytes.size()) bytes.resize(2 * bytes.size());
    ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    size += static_cast<size_t>(n);
  }
  bytes.resize(size);
  return bytes;
}

WriteResult replaceviatemp(FileIo& io, const std::string& target, std::span<const uint8_t> image,
                           mode_t mode, std::optional<std::pair<uid_t, gid_t>> owner) {
  std::string real = resolvedpath(target);
  auto [dir, base] = splitpath(real);
  std::string temp = dir + "/." + base + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return WriteResult::notmade;
  // Only root can give the new file the old one's owner; anyone else owns what they write.
  [[maybe_unused]] int chowned = owner ? ::fchown(fd, owner->first, owner->second) : 0;
  bool ok = ::fchmod(fd, mode) == 0 && writeall(io, fd, image) && io.fsync(fd) == 0;
  bool closed = io.close(fd) == 0;
  if (!ok || ::rename(temp.c_str(), real.c_str()) != 0) {
    ::unlink(temp.c_str());
    return WriteResult::failed;
  }
  syncdirectory(io, dir);
  return closed ? WriteResult::written : WriteResult::closefailed;
}

WriteResult overwriteinplace(FileIo& io, const std::string& path, int fd,
                             std::span<const uint8_t> image) {
  int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::optional<std::vector<uint8_t>> original;
  if (reader >= 0) {
    original = readall(reader);
    ::close(reader);
  }
  if (!original) {
    ::close(fd);
    return WriteResult::failed;
  }
  bool ok = writeall(io, fd, image) && ::ftruncate(fd, static_cast<off_t>(image.size())) == 0 &&
            io.fsync(fd) == 0;
  if (!ok) {
    writeall(io, fd, *original);
    [[maybe_unused]] int restored = ::ftruncate(fd, static_cast<off_t>(original->size()));
    io.fsync(fd);
    ::close(fd);
    return WriteResult::failed;
  }
  return io.close(fd) == 0 ? WriteResult::written : WriteResult::closefailed;
}

}  // namespace torvanel
