// WAD files made by the tests: a header, lumps of filler bytes, and the directory after them,
// their numbers written as the map's are.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "map/bytes.h"
#include "wad/wad.h"

namespace torvanel::testing {

// A WAD of the named lumps, each `size` bytes of data, the directory after them.
inline std::vector<uint8_t> wadfile(const char* kind, const std::vector<std::string>& names,
                                    int32_t size = 4) {
  std::vector<uint8_t> bytes(wad::kHeaderSize, 0);
  std::copy(kind, kind + 4, bytes.begin());
  bytes.resize(bytes.size() + names.size() * size_t(size), 0x55);
  auto directory = static_cast<int32_t>(bytes.size());
  put32(bytes, 4, static_cast<int32_t>(names.size()));
  put32(bytes, 8, directory);
  for (size_t i = 0; i < names.size(); ++i) {
    size_t at = bytes.size();
    bytes.resize(at + wad::kEntrySize, 0);
    put32(bytes, at, static_cast<int32_t>(wad::kHeaderSize + i * size_t(size)));
    put32(bytes, at + 4, size);
    std::string_view name(names[i].data(), std::min<size_t>(names[i].size(), wad::kNameSize));
    std::copy(name.begin(), name.end(), bytes.begin() + static_cast<ptrdiff_t>(at + 8));
  }
  return bytes;
}

}  // namespace torvanel::testing
