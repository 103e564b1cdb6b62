// Little-endian byte cursors over the map file image. Every multi-byte field of the format is
// read and written here, byte by byte, so the host's byte order and struct layout never matter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

namespace torvanel {

// Hands out consecutive blocks of a fixed slice of bytes: the records of a file being read,
// or of an image sized beforehand being written. It refuses a block that would pass its end:
// a reader reports the short file, and a writer's image sized wrong throws rather than
// writing past it.
template <class Byte>
class ByteCursor {
 public:
  explicit ByteCursor(std::span<Byte> bytes) : bytes_(bytes) {}

  // The next n bytes, or nothing (and no move) when fewer remain.
  std::optional<std::span<Byte>> take(size_t n) {
    if (bytes_.size() - pos_ < n) return std::nullopt;
    auto piece = bytes_.subspan(pos_, n);
    pos_ += n;
    return piece;
  }

 private:
  std::span<Byte> bytes_;
  size_t pos_ = 0;
};
using ByteReader = ByteCursor<const uint8_t>;
using ByteWriter = ByteCursor<uint8_t>;

// Field access at an explicit offset inside one record's bytes.
constexpr uint8_t getu8(std::span<const uint8_t> b, size_t at) {
  return b[at];
}
constexpr int8_t get8(std::span<const uint8_t> b, size_t at) {
  return static_cast<int8_t>(b[at]);
}
constexpr int16_t get16(std::span<const uint8_t> b, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(b[at] | (b[at + 1] << 8)));
}
constexpr int32_t get32(std::span<const uint8_t> b, size_t at) {
  uint32_t v = static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
               static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
  return static_cast<int32_t>(v);
}

inline void putu8(std::span<uint8_t> b, size_t at, uint8_t v) {
  b[at] = v;
}
inline void put8(std::span<uint8_t> b, size_t at, int8_t v) {
  b[at] = static_cast<uint8_t>(v);
}
inline void put16(std::span<uint8_t> b, size_t at, int16_t v) {
  auto u = static_cast<uint16_t>(v);
  b[at] = static_cast<uint8_t>(u);
  b[at + 1] = static_cast<uint8_t>(u >> 8);
}
inline void put32(std::span<uint8_t> b, size_t at, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

// The field of type Field at its offset, its width taken from the type.
template <class Field>
constexpr Field getfield(std::span<const uint8_t> b, size_t at) {
  if constexpr (std::is_same_v<Field, uint8_t>) return getu8(b, at);
  if constexpr (std::is_same_v<Field, int8_t>) return get8(b, at);
  if constexpr (std::is_same_v<Field, int16_t>) return get16(b, at);
  if constexpr (std::is_same_v<Field, int32_t>) return get32(b, at);
}

inline void putfield(std::span<uint8_t> b, size_t at, uint8_t v) {
  putu8(b, at, v);
}
inline void putfield(std::span<uint8_t> b, size_t at, int8_t v) {
  put8(b, at, v);
}
inline void putfield(std::span<uint8_t> b, size_t at, int16_t v) {
  put16(b, at, v);
}
inline void putfield(std::span<uint8_t> b, size_t at, int32_t v) {
  put32(b, at, v);
}

// Visitors for the field lists: each field read from, or written to, its offset in a record.
struct FieldDecoder {
  std::span<const uint8_t> b;
  template <class Field>
  void operator()(size_t at, Field& field) const {
    field = getfield<Field>(b, at);
  }
};

struct FieldEncoder {
  std::span<uint8_t> b;
  template <class Field>
  void operator()(size_t at, const Field& field) const {
    putfield(b, at, field);
  }
};

}  // namespace torvanel
