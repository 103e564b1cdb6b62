// torvanel-check: reports and mends what WAD2MAP left wrong in maps. Everything but the entry
// lives in the library.
#include <malloc.h>

#include <string_view>
#include <vector>

#include "check/check.h"
#include "io/terminal.h"

int main(int argc, char** argv) {
  // The checks and mends make and drop many tables of a map's size: kept in the heap, their
  // pages are faulted in once rather than mapped afresh for each.
  mallopt(M_MMAP_THRESHOLD, 8 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  std::vector<std::string_view> words(argv, argv + argc);
  int status;
  {
    // The report goes out in blocks of many lines, which the C library's own buffer passes
    // straight on.
    torvanel::OutputConsole console;
    status = torvanel::check::runcheck(words, console);
  }
  return status;
}
