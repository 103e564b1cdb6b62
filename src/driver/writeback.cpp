// The map's load and write-back.
#include "driver/writeback.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/outcome.h"

namespace torvanel {

std::vector<uint8_t> readmapfile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) stop(format("\ncannot open <%s>", path.c_str()));
  auto bytes = readall(fd);
  ::close(fd);
  if (!bytes) stop(format("\nerror reading <%s>", path.c_str()));
  return std::move(*bytes);
}

bool writeback(FileIo& io, const std::string& path, std::span<const uint8_t> image,
               std::span<const uint8_t> original) {
  // Opened without O_CREAT and without O_TRUNC: a map that has gone, or that the user may not
  // write, is left exactly as it is.
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) stop(format("\ncannot open <%s> for write", path.c_str()));
  struct stat st {};
  WriteResult result = WriteResult::notmade;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
    result =
        replaceviatemp(io, path, image, st.st_mode & 07777, std::make_pair(st.st_uid, st.st_gid));
  }
  if (result == WriteResult::notmade) {
    result = overwriteinplace(io, fd, image, original);
  } else {
    ::close(fd);
  }
  if (result == WriteResult::failed) stop(format("\nerror writing <%s>", path.c_str()));
  return result == WriteResult::written;
}

}  // namespace torvanel
