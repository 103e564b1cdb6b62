// The floor a run of the tool cannot go below: read the map whole and write it back the way
// the tool does, through a temporary file, a flush and a rename. With --read, only the read:
// the floor of a run that writes nothing, such as a check. With --codec, the map is also
// decoded into its tables and encoded back between the read and the write: what every editing
// case costs before it edits anything.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "io/fileio.h"
#include "map/map.h"

int main(int argc, char** argv) {
  std::string_view mode = argc == 3 ? argv[1] : "";
  if (argc != 2 && mode != "--read" && mode != "--codec") {
    std::fprintf(stderr, "usage: baseline [--read | --codec] mapfile.map\n");
    return 2;
  }
  const char* path = argv[argc - 1];
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  auto bytes = torvanel::readall(torvanel::systemio(), fd);
  ::close(fd);
  if (!bytes) return 1;
  if (mode == "--read") return 0;
  if (mode == "--codec") {
    torvanel::Map map = torvanel::decodemap(*bytes, path);
    *bytes = torvanel::encodemap(map, std::move(*bytes));
  }
  auto result = torvanel::savefile(torvanel::systemio(), path, *bytes, false);
  return result == torvanel::WriteResult::written ? 0 : 1;
}
