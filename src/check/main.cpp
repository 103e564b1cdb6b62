// torvanel-check: reports and mends what WAD2MAP left wrong in maps. Everything but the entry
// lives in the library.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "io/terminal.h"

namespace {

// The heap's top on a 2 MiB boundary, and what lies above it in huge pages where the system
// gives them on request (transparent huge pages in "madvise" or "always" mode). A check of a
// large map faults in some hundreds of fresh 4 KiB pages, a --fix about twice as many, where
// one fault of a huge page costs about what 30 to 60 of theirs do. A small map pays for one
// huge page it does not fill, under a tenth of a millisecond. Where the heap is not laid out
// as glibc's main arena (another allocator, a sanitizer's), nothing is advised.
void hugepageheap() {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  constexpr uintptr_t kSizeField = 8;        // glibc's: a block's size, before the block
  constexpr uintptr_t kBeforeBoundary = 64;  // where the top block starts: its fields below
  // The break moves 8 MiB at a time: room for the advice.
  mallopt(M_TOP_PAD, 8 << 20);
  // The top block, which new blocks are cut from, runs from here to the break.
  auto topblock = [] { return reinterpret_cast<uintptr_t>(sbrk(0)) - mallinfo2().keepcost; };
  uintptr_t top = topblock();
  uintptr_t boundary = (top + kBeforeBoundary + kSizeField + kHuge) & ~(kHuge - 1);
  // A block from the top up to just below the boundary, never freed nor touched past its
  // first page: address space, not memory.
  static void* below = std::malloc(boundary - kBeforeBoundary - top - kSizeField);
  auto end = reinterpret_cast<uintptr_t>(sbrk(0));
  if (below != nullptr && topblock() == boundary - kBeforeBoundary && end > boundary)
    madvise(reinterpret_cast<void*>(boundary), end - boundary, MADV_HUGEPAGE);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // The checks and mends make and drop many tables of a map's size: kept in the heap, their
  // pages are faulted in once rather than mapped afresh for each.
  mallopt(M_MMAP_THRESHOLD, 8 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  hugepageheap();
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
