/* The floor a run of the tools cannot go below, in plain C: read the map whole, then write it
   back durably through a temporary file beside it, a flush, a rename and a flush of the folder.
   With --read, only the read: the floor of a run that writes nothing, such as a check. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int readall(const char *path, char **bytes, size_t *size) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return -1;
  size_t room = (size_t)st.st_size + 1;
  *bytes = malloc(room);
  *size = 0;
  for (;;) {
    ssize_t n = read(fd, *bytes + *size, room - *size);
    if (n < 0) return -1;
    if (n == 0) break;
    *size += (size_t)n;
    if (*size == room) return -1; /* grew while read: not a floor worth timing */
  }
  return close(fd);
}

static int writeback(const char *path, const char *bytes, size_t size) {
  char folder[4096], temp[4096 + 16];
  const char *slash = strrchr(path, '/');
  int length = slash ? (int)(slash - path) : 1;
  snprintf(folder, sizeof folder, "%.*s", length, slash ? path : ".");
  snprintf(temp, sizeof temp, "%s/.floor.XXXXXX", folder);
  int fd = mkstemp(temp);
  if (fd < 0) return -1;
  for (size_t done = 0; done < size;) {
    ssize_t n = write(fd, bytes + done, size - done);
    if (n <= 0) return -1;
    done += (size_t)n;
  }
  if (fsync(fd) != 0 || close(fd) != 0 || rename(temp, path) != 0) return -1;
  int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || fsync(dir) != 0) return -1;
  return close(dir);
}

int main(int argc, char **argv) {
  int readonly = argc == 3 && strcmp(argv[1], "--read") == 0;
  if (argc != 2 && !readonly) {
    fprintf(stderr, "usage: floor [--read] mapfile.map\n");
    return 2;
  }
  char *bytes;
  size_t size;
  if (readall(argv[argc - 1], &bytes, &size) != 0) return 1;
  if (readonly) return 0;
  return writeback(argv[argc - 1], bytes, size) == 0 ? 0 : 1;
}
