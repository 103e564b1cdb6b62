// Runs a program with a file of key presses as its standard input, without a shell, so that
// the timings of the cases that ask questions are not blurred by a shell's start.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: withkeys keyfile program [args...]\n");
    return 2;
  }
  int keys = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (keys < 0 || ::dup2(keys, STDIN_FILENO) < 0) return 2;
  ::execv(argv[2], argv + 2);
  std::perror("withkeys");
  return 127;
}
