// The map's load and write-back.
#include "driver/writeback.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/outcome.h"
#include "map/map.h"

namespace torvanel {

std::vector<uint8_t> readmapfile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) stop(format("\ncannot open <%s>", path.c_str()));
  // Room for the largest map, so that the new image can be built in the same memory.
  auto bytes = readall(fd, kMaxMapSize);
  ::close(fd);
  if (!bytes) stop(format("\nerror reading <%s>", path.c_str()));
  return std::move(*bytes);
}

namespace {

// Opened without O_CREAT and without O_TRUNC: a map that has gone, or that the user may not
// write, is left exactly as it is.
int openforwrite(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) stop(format("\ncannot open <%s> for write", path.c_str()));
  return fd;
}

}  // namespace

bool writeback(FileIo& io, const std::string& path, std::span<const uint8_t> image) {
  int fd = openforwrite(path);
  struct stat st {};
  WriteResult result = WriteResult::notmade;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
    // Closed before the rename, so that the old file is freed by the rename, not afterwards.
    ::close(fd);
    result =
        replaceviatemp(io, path, image, st.st_mode & 07777, std::make_pair(st.st_uid, st.st_gid));
    if (result == WriteResult::notmade) fd = openforwrite(path);
  }
  if (result == WriteResult::notmade) result = overwriteinplace(io, path, fd, image);
  if (result == WriteResult::failed) stop(format("\nerror writing <%s>", path.c_str()));
  return result == WriteResult::written;
}

}  // namespace torvanel
