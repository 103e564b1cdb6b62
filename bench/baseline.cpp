// The floor a run of the tool cannot go below: read the map whole and write it back the way
// the tool does, through a temporary file, a flush and a rename. With --read, only the read:
// the floor of a run that writes nothing, such as a check.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "io/fileio.h"

int main(int argc, char** argv) {
  bool readonly = argc == 3 && std::string_view(argv[1]) == "--read";
  if (argc != 2 && !readonly) {
    std::fprintf(stderr, "usage: baseline [--read] mapfile.map\n");
    return 2;
  }
  const char* path = argv[argc - 1];
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  auto bytes = torvanel::readall(torvanel::systemio(), fd);
  ::close(fd);
  if (!bytes) return 1;
  if (readonly) return 0;
  auto result = torvanel::savefile(torvanel::systemio(), path, *bytes, false);
  return result == torvanel::WriteResult::written ? 0 : 1;
}
