// The layout of a fuzz input for the whole program: the map's bytes first, so that a map
// file is most of every input, then a tile list, then a fixed trailer that picks the command
// line and the keys.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace torvanel::fuzz {

inline constexpr size_t kTrailerSize = 32;
inline constexpr size_t kKeys = 8;

struct FuzzInput {
  std::vector<uint8_t> map;
  std::string tilelist;           // empty: no tile list file
  std::vector<std::string> args;  // the words after the map's path
  std::string keys;
};

// Trailer: case selector, argument count, four 32-bit arguments (little-endian), eight keys,
// the tile list's length (16 bits); the rest is padding.
FuzzInput split(std::span<const uint8_t> data);

// The inverse, for the seeds: `caseword` 0 to 11 (10 is an unknown case, 11 a word without
// digits), the arguments as numbers.
std::vector<uint8_t> join(const std::vector<uint8_t>& map, const std::string& tilelist,
                          uint8_t caseword, const std::vector<int32_t>& args,
                          const std::string& keys);

}  // namespace torvanel::fuzz
