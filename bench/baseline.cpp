// The floor a run of the tool cannot go below: read the map whole and write it back the way
// the tool does, through a temporary file, a flush and a rename.
#include <fcntl.h>
#include <sys/stat.h>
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
  auto bytes = torvanel::readall(fd);
  ::close(fd);
  if (!bytes) return 1;
  fd = ::open(argv[1], O_WRONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  struct stat st {};
  ::fstat(fd, &st);
  ::close(fd);
  auto result = torvanel::replaceviatemp(torvanel::systemio(), argv[1], *bytes, st.st_mode & 07777,
                                         std::make_pair(st.st_uid, st.st_gid));
  return result == torvanel::WriteResult::written ? 0 : 1;
}
