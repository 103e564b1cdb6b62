// Decoding and encoding of the three map records, every field at its byte offset in the file,
// as the field lists give them.
#include "map/bytes.h"
#include "map/fields.h"
#include "map/map.h"

namespace torvanel {
sectortype decodesector(std::span<const uint8_t> b) {
  sectortype s;
  sectorfields(s, FieldDecoder{b});
  return s;
}

void encodesector(const sectortype& s, std::span<uint8_t> b) {
  sectorfields(s, FieldEncoder{b});
}

walltype decodewall(std::span<const uint8_t> b) {
  walltype w;
  wallfields(w, FieldDecoder{b});
  return w;
}

void encodewall(const walltype& w, std::span<uint8_t> b) {
  wallfields(w, FieldEncoder{b});
}

spritetype decodesprite(std::span<const uint8_t> b) {
  spritetype s;
  spritefields(s, FieldDecoder{b});
  return s;
}

void encodesprite(const spritetype& s, std::span<uint8_t> b) {
  spritefields(s, FieldEncoder{b});
}

}  // namespace torvanel
