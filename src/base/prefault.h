// Large tables are touched whole right after they are allocated. Mapping their pages in one
// system call costs a fraction of taking a page fault for every 4 KiB of them.
#pragma once

#include <cstddef>
#include <vector>

namespace torvanel {

// Maps the whole pages of [data, data + size) writable ahead of use. Only a hint: where the
// kernel cannot do it, the pages fault in one by one as before.
void prefault(void* data, size_t size);

template <class T>
void prefaultcapacity(std::vector<T>& table) {
  prefault(table.data(), table.capacity() * sizeof(T));
}

}  // namespace torvanel
