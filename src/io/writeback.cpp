// The map's load and write-back.
#include "io/writeback.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/outcome.h"
#include "map/map.h"

namespace torvanel {

std::vector<uint8_t> readmapfile(FileIo& io, const std::string& path, size_t limit) {
  // Without O_NONBLOCK a FIFO would hold the open until some writer came.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) stop(format("\ncannot open <%s>", path.c_str()));
  // Room for the largest map, so that the new image can be built in the same memory.
  auto bytes = readall(io, fd, kMaxMapSize, limit);
  ::close(fd);
  if (!bytes) stop(format("\nerror reading <%s>", path.c_str()));
  return std::move(*bytes);
}

WriteResult writeback(FileIo& io, const std::string& path, std::span<const uint8_t> image) {
  WriteResult result = savefile(io, path, image, false);
  if (result == WriteResult::failed) stop(format("\nerror writing <%s>", path.c_str()));
  if (result == WriteResult::unopened) stop(format("\ncannot open <%s> for write", path.c_str()));
  return result;
}

}  // namespace torvanel
