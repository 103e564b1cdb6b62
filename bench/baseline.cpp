// The floor a run of the tool cannot go below: read the map whole and write it back the way
// the tool does, through a temporary file, a flush and a rename.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "driver/fileio.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: baseline mapfile.map\n");
    return 2;
  }
  int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  auto bytes = torvanel::readall(torvanel::systemio(), fd);
  ::close(fd);
  if (!bytes) return 1;
  auto result = torvanel::savefile(torvanel::systemio(), argv[1], *bytes, false);
  return result == torvanel::WriteResult::written ? 0 : 1;
}
