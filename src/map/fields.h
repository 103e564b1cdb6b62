// The one list of each record's fields with their byte offsets in the file. The decoder, the
// encoder and the fuzzer's record mutator all walk these lists, so an offset is written once.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "map/bytes.h"
#include "map/map.h"

namespace torvanel {

// The header: the values before the sector count, at their offsets from the file's start.
inline constexpr size_t kHeaderValuesSize = 20;
template <class MapValue, class Visit>
constexpr void headerfields(MapValue& map, Visit&& visit) {
  visit(size_t{0}, map.mapversion);
  visit(size_t{4}, map.posx);
  visit(size_t{8}, map.posy);
  visit(size_t{12}, map.posz);
  visit(size_t{16}, map.ang);
  visit(size_t{18}, map.cursectnum);
}

// Calls visit(offset, field) for every field of a sector record, in file order; the field's
// type gives its width. `Sector` is sectortype or const sectortype.
template <class Sector, class Visit>
constexpr void sectorfields(Sector& s, Visit&& visit) {
  visit(size_t{0}, s.wallptr);
  visit(size_t{2}, s.wallnum);
  visit(size_t{4}, s.ceilingz);
  visit(size_t{8}, s.floorz);
  visit(size_t{12}, s.ceilingstat);
  visit(size_t{14}, s.floorstat);
  visit(size_t{16}, s.ceilingpicnum);
  visit(size_t{18}, s.ceilingheinum);
  visit(size_t{20}, s.ceilingshade);
  visit(size_t{21}, s.ceilingpal);
  visit(size_t{22}, s.ceilingxpanning);
  visit(size_t{23}, s.ceilingypanning);
  visit(size_t{24}, s.floorpicnum);
  visit(size_t{26}, s.floorheinum);
  visit(size_t{28}, s.floorshade);
  visit(size_t{29}, s.floorpal);
  visit(size_t{30}, s.floorxpanning);
  visit(size_t{31}, s.floorypanning);
  visit(size_t{32}, s.visibility);
  visit(size_t{33}, s.filler);
  visit(size_t{34}, s.lotag);
  visit(size_t{36}, s.hitag);
  visit(size_t{38}, s.extra);
}

template <class Wall, class Visit>
constexpr void wallfields(Wall& w, Visit&& visit) {
  visit(size_t{0}, w.x);
  visit(size_t{4}, w.y);
  visit(size_t{8}, w.point2);
  visit(size_t{10}, w.nextwall);
  visit(size_t{12}, w.nextsector);
  visit(size_t{14}, w.cstat);
  visit(size_t{16}, w.picnum);
  visit(size_t{18}, w.overpicnum);
  visit(size_t{20}, w.shade);
  visit(size_t{21}, w.pal);
  visit(size_t{22}, w.xrepeat);
  visit(size_t{23}, w.yrepeat);
  visit(size_t{24}, w.xpanning);
  visit(size_t{25}, w.ypanning);
  visit(size_t{26}, w.lotag);
  visit(size_t{28}, w.hitag);
  visit(size_t{30}, w.extra);
}

template <class Sprite, class Visit>
constexpr void spritefields(Sprite& s, Visit&& visit) {
  visit(size_t{0}, s.x);
  visit(size_t{4}, s.y);
  visit(size_t{8}, s.z);
  visit(size_t{12}, s.cstat);
  visit(size_t{14}, s.picnum);
  visit(size_t{16}, s.shade);
  visit(size_t{17}, s.pal);
  visit(size_t{18}, s.clipdist);
  visit(size_t{19}, s.filler);
  visit(size_t{20}, s.xrepeat);
  visit(size_t{21}, s.yrepeat);
  visit(size_t{22}, s.xoffset);
  visit(size_t{23}, s.yoffset);
  visit(size_t{24}, s.sectnum);
  visit(size_t{26}, s.statnum);
  visit(size_t{28}, s.ang);
  visit(size_t{30}, s.owner);
  visit(size_t{32}, s.xvel);
  visit(size_t{34}, s.yvel);
  visit(size_t{36}, s.zvel);
  visit(size_t{38}, s.lotag);
  visit(size_t{40}, s.hitag);
  visit(size_t{42}, s.extra);
}

// Whether a record in memory is byte for byte the record in the file: the fields of its list
// one after the other from offset 0, each at its offset with its width and in the file's byte
// order, nothing between them and nothing after. Told at compile time by giving every byte of
// a record a value of its own and reading each field back from the record and from the bytes.
template <class Record, class Fields>
constexpr bool storedasinfile(Fields&& fields) {
  std::array<uint8_t, sizeof(Record)> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  const Record record = std::bit_cast<Record>(bytes);
  bool same = true;
  size_t end = 0;
  fields(record, [&](size_t at, const auto& field) {
    using Field = std::remove_cvref_t<decltype(field)>;
    same = same && at == end && field == getfield<Field>(bytes, at);
    end = at + sizeof(Field);
  });
  return same && end == sizeof(Record);
}

static_assert(sizeof(sectortype) == kSectorSize && sizeof(walltype) == kWallSize &&
              sizeof(spritetype) == kSpriteSize);

// Where the tables hold the file's own bytes, a map is read straight into them and written
// straight from them; elsewhere (a big-endian host) each record goes through the codec.
inline constexpr bool kTablesAreFileBytes =
    storedasinfile<sectortype>([](auto& s, auto&& visit) { sectorfields(s, visit); }) &&
    storedasinfile<walltype>([](auto& w, auto&& visit) { wallfields(w, visit); }) &&
    storedasinfile<spritetype>([](auto& s, auto&& visit) { spritefields(s, visit); });
static_assert(kTablesAreFileBytes || std::endian::native != std::endian::little,
              "a little-endian host lays the records out as the file does");

}  // namespace torvanel
