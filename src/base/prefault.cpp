/*
 * Asks the kernel to map a table's whole pages for writing at once.
 */
#include "base/prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace torvanel {

void prefault(void* data, size_t size) {
  static const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  auto first = reinterpret_cast<uintptr_t>(data);
  // Computed before first is rounded: with 4096-byte pages, 5000 to 15000 shrinks to 8192 to
  // 12288.
  uintptr_t last = (first + size) & ~(page - 1);
  first = (first + page - 1) & ~(page - 1);
  if (last > first) {
    [[maybe_unused]] int hint =
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
  }
}

}  // namespace torvanel
