// The map file as a whole: header, then each table preceded by its 16-bit count.
#include <algorithm>
#include <array>

#include "base/outcome.h"
#include "map/bytes.h"
#include "map/fields.h"
#include "map/map.h"

namespace torvanel {
namespace {

constexpr size_t kCountSize = 2;  // each table's 16-bit count

std::span<const uint8_t> takeitem(ByteReader& in, size_t n, const std::string& path) {
  auto piece = in.take(n);
  if (!piece) stop(format("\nerror reading <%s>", path.c_str()));
  return *piece;
}

// A table's count as the file gives it, tested against the table's capacity.
size_t checkedcount(std::span<const uint8_t> bytes, const std::string& path, const char* kind,
                    int16_t capacity) {
  int16_t count = get16(bytes, 0);
  if (count > capacity) {
    stop(format("<%s> has %d %s, limit is %d", path.c_str(), count, kind, capacity));
  }
  // A negative count would read no record and write the table back empty, losing every
  // record that follows it in the file.
  if (count < 0) stop(format("<%s> has %d %s, a negative count", path.c_str(), count, kind));
  return static_cast<size_t>(count);
}

// Reads one table: its count, tested against the table's capacity, then its records.
template <class Record>
std::vector<Record> readtable(ByteReader& in, const std::string& path, const char* kind,
                              int16_t capacity, size_t recordsize,
                              Record (*decode)(std::span<const uint8_t>), size_t room) {
  size_t count = checkedcount(takeitem(in, kCountSize, path), path, kind, capacity);
  std::vector<Record> table;
  table.reserve(std::max(static_cast<size_t>(count), room));
  for (size_t i = 0; i < count; ++i) table.push_back(decode(takeitem(in, recordsize, path)));
  return table;
}

// Hands each piece of the map's image, in file order, to emit(size, fill), where fill(bytes)
// writes the piece into `size` bytes.
template <class Emit>
void eachpiece(const Map& map, Emit&& emit) {
  emit(kHeaderValuesSize, [&](std::span<uint8_t> b) { headerfields(map, FieldEncoder{b}); });
  auto table = [&](const auto& records, size_t recordsize, auto encode) {
    emit(kCountSize,
         [&](std::span<uint8_t> b) { put16(b, 0, static_cast<int16_t>(records.size())); });
    for (const auto& record : records)
      emit(recordsize, [&](std::span<uint8_t> b) { encode(record, b); });
  };
  table(map.sectors, kSectorSize, encodesector);
  table(map.walls, kWallSize, encodewall);
  table(map.sprites, kSpriteSize, encodesprite);
}

}  // namespace

size_t imagesize(const Map& map) {
  return kHeaderValuesSize + 3 * kCountSize + kSectorSize * map.sectors.size() +
         kWallSize * map.walls.size() + kSpriteSize * map.sprites.size();
}

Map decodemap(std::span<const uint8_t> file, const std::string& path) {
  ByteReader in(file);
  Map map;
  headerfields(map, FieldDecoder{takeitem(in, kHeaderValuesSize, path)});
  map.sectors = readtable(in, path, "sectors", kMaxSectors, kSectorSize, decodesector, 0);
  map.walls = readtable(in, path, "walls", kMaxWalls, kWallSize, decodewall, 0);
  // Room for case 6's sound sprites from the start, so that adding one never moves the table.
  map.sprites = readtable(in, path, "sprites", kMaxSprites, kSpriteSize, decodesprite,
                          static_cast<size_t>(kMaxSprites));
  return map;
}

std::vector<uint8_t> encodemap(const Map& map, std::vector<uint8_t> buffer) {
  // Every byte is written below, so a buffer reused from the load needs no clearing.
  std::vector<uint8_t> image = std::move(buffer);
  image.resize(imagesize(map));
  ByteWriter out(image);
  eachpiece(map, [&](size_t size, auto&& fill) { fill(out.take(size).value()); });
  return image;
}

namespace {

template <class Record>
std::span<uint8_t> tablebytes(std::vector<Record>& table) {
  return {reinterpret_cast<uint8_t*>(table.data()), table.size() * sizeof(Record)};
}

template <class Record>
std::span<const uint8_t> tablebytes(const std::vector<Record>& table) {
  return {reinterpret_cast<const uint8_t*>(table.data()), table.size() * sizeof(Record)};
}

// Fills `table` with `count` records read from `source`, and `next` (the next table's count,
// or nothing) after them, in one read.
template <class Record>
void filltable(MapSource& source, std::vector<Record>& table, size_t count, std::span<uint8_t> next,
               [[maybe_unused]] Record (*decode)(std::span<const uint8_t>),
               const std::string& path) {
  table.resize(count);
  std::vector<uint8_t> encoded;  // where the host's layout is not the file's
  if constexpr (!kTablesAreFileBytes) encoded.resize(count * sizeof(Record));
  std::span<uint8_t> records = kTablesAreFileBytes ? tablebytes(table) : std::span(encoded);
  const std::array<std::span<uint8_t>, 2> pieces = {records, next};
  if (!source.fill(pieces)) stop(format("\nerror reading <%s>", path.c_str()));
  if constexpr (!kTablesAreFileBytes) {
    for (size_t i = 0; i < count; ++i) table[i] = decode(records.subspan(i * sizeof(Record)));
  }
}

template <class Record>
std::span<const uint8_t> encodedtable(const std::vector<Record>& table,
                                      [[maybe_unused]] std::vector<uint8_t>& out,
                                      [[maybe_unused]] void (*encode)(const Record&,
                                                                      std::span<uint8_t>)) {
  if constexpr (kTablesAreFileBytes) {
    return tablebytes(table);
  } else {
    size_t at = out.size();
    out.resize(at + table.size() * sizeof(Record));
    for (size_t i = 0; i < table.size(); ++i)
      encode(table[i], std::span(out).subspan(at + i * sizeof(Record), sizeof(Record)));
    return std::span(out).subspan(at);
  }
}

}  // namespace

Map readmap(MapSource& source, const std::string& path) {
  Map map;
  std::array<uint8_t, kHeaderSize> header{};
  std::array<uint8_t, kCountSize> count{};
  if (!source.fill(std::array{std::span<uint8_t>(header)}))
    stop(format("\nerror reading <%s>", path.c_str()));
  headerfields(map, FieldDecoder{header});
  auto numbers = std::span(header).subspan(kHeaderValuesSize);
  filltable(source, map.sectors, checkedcount(numbers, path, "sectors", kMaxSectors), count,
            decodesector, path);
  filltable(source, map.walls, checkedcount(count, path, "walls", kMaxWalls), count, decodewall,
            path);
  size_t sprites = checkedcount(count, path, "sprites", kMaxSprites);
  // Room for case 6's sound sprites from the start, so that adding one never moves the table.
  map.sprites.reserve(static_cast<size_t>(kMaxSprites));
  filltable(source, map.sprites, sprites, {}, decodesprite, path);
  return map;
}

MapImage::MapImage(const Map& map) {
  headerfields(map, FieldEncoder{header_});
  put16(std::span(header_).subspan(kHeaderValuesSize), 0, map.numsectors());
  put16(wallcount_, 0, map.numwalls());
  put16(spritecount_, 0, map.numsprites());
  if constexpr (!kTablesAreFileBytes) encoded_.reserve(imagesize(map));
  pieces_ = {header_,      encodedtable(map.sectors, encoded_, encodesector),
             wallcount_,   encodedtable(map.walls, encoded_, encodewall),
             spritecount_, encodedtable(map.sprites, encoded_, encodesprite)};
}

spritetype& addsprite(Map& map) {
  return map.sprites.emplace_back();
}

}  // namespace torvanel
