// Fixed-width arithmetic of the map format. The editor's own code ran on 16-bit indices and
// 32-bit coordinates; where its sums wrap, these helpers wrap on purpose, in unsigned
// arithmetic, so that no signed overflow ever happens in C++ terms.
#pragma once

#include <cstdint>

namespace torvanel {

// Low 16 bits of v read as a signed 16-bit number (70000 gives 4464).
constexpr int16_t low16(uint32_t v) {
  return static_cast<int16_t>(static_cast<uint16_t>(v));
}

// An int cut to its low 16 bits, for sums of 16-bit values that C++ forms in int.
constexpr int16_t narrow16(int v) {
  return low16(static_cast<uint32_t>(v));
}

// a + b in 16-bit signed arithmetic, wrapping: the end index wallptr + wallnum of a sector.
constexpr int16_t add16(int16_t a, int16_t b) {
  return low16(static_cast<uint32_t>(static_cast<uint16_t>(a)) + static_cast<uint16_t>(b));
}

// a - b in 32-bit signed arithmetic, wrapping modulo 2^32.
constexpr int32_t sub32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// a + b in 32-bit signed arithmetic, wrapping modulo 2^32.
constexpr int32_t add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// a * b keeping the low 32 bits of the full product.
constexpr int32_t mul32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

}  // namespace torvanel
