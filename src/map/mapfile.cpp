// The map file as a whole: header, then each table preceded by its 16-bit count.
#include <algorithm>
#include <array>

#include "base/outcome.h"
#include "base/prefault.h"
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

// Reads one table: its count, tested against the table's capacity, then its records.
template <class Record>
std::vector<Record> readtable(ByteReader& in, const std::string& path, const char* kind,
                              int16_t capacity, size_t recordsize,
                              Record (*decode)(std::span<const uint8_t>), size_t room) {
  int16_t count = get16(takeitem(in, kCountSize, path), 0);
  if (count > capacity) {
    stop(format("<%s> has %d %s, limit is %d", path.c_str(), count, kind, capacity));
  }
  // A negative count would read no record and write the table back empty, losing every
  // record that follows it in the file.
  if (count < 0) stop(format("<%s> has %d %s, a negative count", path.c_str(), count, kind));
  std::vector<Record> table;
  table.reserve(std::max(static_cast<size_t>(count), room));
  prefaultcapacity(table);
  for (int16_t i = 0; i < count; ++i) table.push_back(decode(takeitem(in, recordsize, path)));
  return table;
}

// Hands each piece of the map's image, in file order, to emit(size, fill), where fill(bytes)
// writes the piece into `size` bytes: the one walk over the records behind both building an
// image and comparing a map with one.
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

size_t encodedsize(const Map& map) {
  return kHeaderValuesSize + 3 * kCountSize + kSectorSize * map.sectors.size() +
         kWallSize * map.walls.size() + kSpriteSize * map.sprites.size();
}

}  // namespace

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
  image.resize(encodedsize(map));
  ByteWriter out(image);
  eachpiece(map, [&](size_t size, auto&& fill) { fill(out.take(size).value()); });
  return image;
}

bool encodesto(const Map& map, std::span<const uint8_t> bytes) {
  if (encodedsize(map) > bytes.size()) return false;
  ByteReader in(bytes);
  bool same = true;
  std::array<uint8_t, std::max({kHeaderValuesSize, kSectorSize, kWallSize, kSpriteSize})> piece{};
  eachpiece(map, [&](size_t size, auto&& fill) {
    auto read = in.take(size).value();
    if (!same) return;
    fill(std::span(piece).first(size));
    same = std::equal(read.begin(), read.end(), piece.begin());
  });
  return same;
}

spritetype& addsprite(Map& map) {
  return map.sprites.emplace_back();
}

}  // namespace torvanel
