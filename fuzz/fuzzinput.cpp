// Splitting and joining fuzz inputs.
#include "fuzzinput.h"

#include <algorithm>

namespace torvanel::fuzz {
namespace {

// The selector byte picks by position, modulo 12, so reordering the words changes what stored
// inputs run; a byte of 14 gives "2".
constexpr const char* kCaseWords[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "12", "x"};

int32_t get32(const uint8_t* b) {
  // Widened to unsigned before shifting, since a high byte of 0x80 or more shifted by 24 would not
  // fit an int.
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 |
                              static_cast<uint32_t>(b[3]) << 24);
}

}  // namespace

FuzzInput split(std::span<const uint8_t> data) {
  FuzzInput input;
  if (data.size() < kTrailerSize) {
    // Too short to hold a trailer: the whole input is the map, with no keys and no tile list.
    input.map.assign(data.begin(), data.end());
    input.args = {"9"};
    return input;
  }
  const uint8_t* t = data.data() + data.size() - kTrailerSize;
  size_t body = data.size() - kTrailerSize;
  input.args.push_back(kCaseWords[t[0] % std::size(kCaseWords)]);
  size_t nargs = t[1] % 6;
  // Up to five arguments come from four stored ones: the fifth repeats the fourth.
  for (size_t i = 0; i < nargs; ++i)
    input.args.push_back(std::to_string(get32(t + 2 + 4 * std::min<size_t>(i, 3))));
  input.keys.assign(reinterpret_cast<const char*>(t + 18), kKeys);
  // A length beyond the body is cut to it: with a body of 100 and a stored 300, the list takes all
  // 100 bytes and the map is empty.
  size_t listsize = std::min<size_t>(body, static_cast<size_t>(t[26] | t[27] << 8));
  input.tilelist.assign(reinterpret_cast<const char*>(data.data() + body - listsize), listsize);
  input.map.assign(data.begin(), data.begin() + static_cast<long>(body - listsize));
  return input;
}

std::vector<uint8_t> join(const std::vector<uint8_t>& map, const std::string& tilelist,
                          uint8_t caseword, const std::vector<int32_t>& args,
                          const std::string& keys) {
  std::vector<uint8_t> data(map);
  data.insert(data.end(), tilelist.begin(), tilelist.end());
  uint8_t trailer[kTrailerSize] = {};
  trailer[0] = caseword;
  trailer[1] = static_cast<uint8_t>(args.size());
  for (size_t i = 0; i < std::min<size_t>(args.size(), 4); ++i) {
    for (size_t b = 0; b < 4; ++b)
      trailer[2 + 4 * i + b] = static_cast<uint8_t>(static_cast<uint32_t>(args[i]) >> (8 * b));
  }
  for (size_t i = 0; i < kKeys && i < keys.size(); ++i)
    trailer[18 + i] = static_cast<uint8_t>(keys[i]);
  // Two bytes hold the length, so the list must stay under 65,536 bytes for split to undo this.
  trailer[26] = static_cast<uint8_t>(tilelist.size());
  trailer[27] = static_cast<uint8_t>(tilelist.size() >> 8);
  data.insert(data.end(), trailer, trailer + kTrailerSize);
  return data;
}

}  // namespace torvanel::fuzz
