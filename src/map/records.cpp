// Decoding and encoding of the three map records, every field at its byte offset in the file,
// as the field lists give them.
#include "map/bytes.h"
#include "map/fields.h"
#include "map/map.h"

namespace torvanel {
namespace {

// A field of any of the format's widths, read or written at its offset.
struct Decode {
  std::span<const uint8_t> b;
  template <class Field>
  void operator()(size_t at, Field& field) const {
    field = getfield<Field>(b, at);
  }
};

struct Encode {
  std::span<uint8_t> b;
  template <class Field>
  void operator()(size_t at, const Field& field) const {
    putfield(b, at, field);
  }
};

}  // namespace

sectortype decodesector(std::span<const uint8_t> b) {
  sectortype s;
  sectorfields(s, Decode{b});
  return s;
}

void encodesector(const sectortype& s, std::span<uint8_t> b) {
  sectorfields(s, Encode{b});
}

walltype decodewall(std::span<const uint8_t> b) {
  walltype w;
  wallfields(w, Decode{b});
  return w;
}

void encodewall(const walltype& w, std::span<uint8_t> b) {
  wallfields(w, Encode{b});
}

spritetype decodesprite(std::span<const uint8_t> b) {
  spritetype s;
  spritefields(s, Decode{b});
  return s;
}

void encodesprite(const spritetype& s, std::span<uint8_t> b) {
  spritefields(s, Encode{b});
}

}  // namespace torvanel
