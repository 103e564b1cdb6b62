// The map's load and write-back.
#include "io/writeback.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/outcome.h"
#include "map/map.h"

namespace torvanel {
namespace {

// The open map file as readmap takes it; a failed read is told as the file ending early.
class FileSource : public MapSource {
 public:
  FileSource(FileIo& io, int fd) : io_(io), fd_(fd) {}
  bool fill(std::span<const std::span<uint8_t>> pieces) override {
    return readpieces(io_, fd_, pieces);
  }

 private:
  FileIo& io_;
  int fd_;
};

}  // namespace

Map loadmap(FileIo& io, const std::string& path, std::vector<uint8_t>* rest, size_t restlimit) {
  ReadOnlyFile file(path);
  FileSource source(io, file.fd);
  Map map = readmap(source, path);
  if (rest != nullptr) {
    auto bytes = readall(io, file.fd, restlimit);
    if (!bytes) stop(format("\nerror reading <%s>", path.c_str()));
    *rest = std::move(*bytes);
  }
  return map;
}

WriteResult writeback(FileIo& io, const std::string& path, const Map& map) {
  MapImage image(map);
  WriteResult result = savefile(io, path, image.pieces(), false);
  if (result == WriteResult::failed) stop(format("\nerror writing <%s>", path.c_str()));
  if (result == WriteResult::unopened) stop(format("\ncannot open <%s> for write", path.c_str()));
  return result;
}

}  // namespace torvanel
