// The map file as a whole: header, then each table preceded by its 16-bit count.
#include <algorithm>

#include "base/outcome.h"
#include "map/bytes.h"
#include "map/map.h"
#include "base/prefault.h"

namespace torvanel {
namespace {

constexpr size_t kHeaderValuesSize = 20;  // mapversion, posx, posy, posz, ang, cursectnum

std::span<const uint8_t> need(ByteReader& in, size_t n, const std::string& path) {
  if (in.remaining() < n) stop(format("\nerror reading <%s>", path.c_str()));
  return in.take(n);
}

// Reads one table: its count, tested against the table's capacity, then its records.
template <class Record>
std::vector<Record> readtable(ByteReader& in, const std::string& path, const char* kind,
                              int16_t capacity, size_t recordsize,
                              Record (*decode)(std::span<const uint8_t>), size_t room) {
  int16_t count = get16(need(in, 2, path), 0);
  if (count > capacity) {
    stop(format("<%s> has %d %s, limit is %d", path.c_str(), count, kind, capacity));
  }
  // A negative count would read no record and write the table back empty, losing every
  // record that follows it in the file.
  if (count < 0) stop(format("<%s> has %d %s, a negative count", path.c_str(), count, kind));
  std::vector<Record> table;
  table.reserve(std::max(static_cast<size_t>(count), room));
  prefaultcapacity(table);
  for (int16_t i = 0; i < count; ++i) table.push_back(decode(need(in, recordsize, path)));
  return table;
}

template <class Record>
void writetable(ByteWriter& out, const std::vector<Record>& table, size_t recordsize,
                void (*encode)(const Record&, std::span<uint8_t>)) {
  put16(out.take(2), 0, static_cast<int16_t>(table.size()));
  for (const Record& record : table) encode(record, out.take(recordsize));
}

}  // namespace

Map decodemap(std::span<const uint8_t> file, const std::string& path) {
  ByteReader in(file);
  auto header = need(in, kHeaderValuesSize, path);
  Map map;
  map.mapversion = get32(header, 0);
  map.posx = get32(header, 4);
  map.posy = get32(header, 8);
  map.posz = get32(header, 12);
  map.ang = get16(header, 16);
  map.cursectnum = get16(header, 18);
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
  image.resize(kHeaderSize + 4 + kSectorSize * map.sectors.size() + kWallSize * map.walls.size() +
               kSpriteSize * map.sprites.size());
  ByteWriter out(image);
  auto header = out.take(kHeaderValuesSize);
  put32(header, 0, map.mapversion);
  put32(header, 4, map.posx);
  put32(header, 8, map.posy);
  put32(header, 12, map.posz);
  put16(header, 16, map.ang);
  put16(header, 18, map.cursectnum);
  writetable(out, map.sectors, kSectorSize, encodesector);
  writetable(out, map.walls, kWallSize, encodewall);
  writetable(out, map.sprites, kSpriteSize, encodesprite);
  return image;
}

spritetype& addsprite(Map& map) {
  return map.sprites.emplace_back();
}

}  // namespace torvanel
