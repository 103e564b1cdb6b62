// The record codec and the file layout: every field at its offset, every bit carried.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <variant>

#include "base/outcome.h"
#include "map/map.h"

namespace torvanel {
namespace {

// Bytes that differ at every offset, with the sign bit set in many of them.
std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
  // The step 37 is odd, so the values repeat only after 256 bytes, and no two bytes inside one
  // record (44 bytes at most) are equal. A field read from a wrong offset, or with its bytes
  // swapped, therefore gives a wrong number. Seed 1 gives 1, 38, 75, 112, 149, and the fifth
  // already has its sign bit set.
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + 37 * i);
  return bytes;
}

// Reads a little-endian number without the codec, so that the codec is checked against something
// independent of it. A signed value whose top bit is set gets ones in all higher bits: the bytes
// 0x95 0xba make 0xba95, which becomes -17771. `size` must be 1 to 7, since a negative 8-byte
// value would shift by 64, which is undefined.
int64_t little(const std::vector<uint8_t>& b, size_t at, size_t size, bool issigned) {
  uint64_t v = 0;
  for (size_t i = 0; i < size; ++i) v |= static_cast<uint64_t>(b[at + i]) << (8 * i);
  if (issigned && (v >> (8 * size - 1)) != 0) v |= ~uint64_t{0} << (8 * size);
  return static_cast<int64_t>(v);
}

// One row of a record's layout table: where the field lies in the file, and how to read it from
// the decoded record.
template <class Record>
struct Field {
  const char* name;
  size_t offset;
  size_t size;
  bool issigned;
  // Widened to 64 bits, so that members of every width compare with what `little` returns.
  std::function<int64_t(const Record&)> get;
};

// The cast widens by the member's own type, so its signedness is tested too: a byte 0xff comes out
// as 255 from an unsigned member and as -1 from a signed one.
#define FIELD(R, f, off, size, sgn)                                          \
  Field<R> {                                                                 \
#f, off, size, sgn, [](const R& r) { return static_cast<int64_t>(r.f); } \
  }

// Checks a codec in both directions: each decoded field against the raw bytes at its offset, then
// the encoded record against the bytes it came from.
template <class Record>
void checkfields(const std::vector<Field<Record>>& fields, size_t size,
                 Record (*decode)(std::span<const uint8_t>),
                 void (*encode)(const Record&, std::span<uint8_t>)) {
  // With these three seeds the byte at any offset has its sign bit set at least once and clear at
  // least once, so each field is seen both negative and non-negative.
  for (uint8_t seed : {uint8_t{1}, uint8_t{0x80}, uint8_t{0xff}}) {
    auto bytes = pattern(size, seed);
    Record r = decode(bytes);
    size_t covered = 0;
    for (const auto& f : fields) {
      EXPECT_EQ(f.get(r), little(bytes, f.offset, f.size, f.issigned)) << f.name;
      covered += f.size;
    }
    // A field missing from the table makes the sum fall short of the record size.
    EXPECT_EQ(covered, size);
    // Starts as zeros, so a byte that `encode` skips does not pass for one it wrote.
    std::vector<uint8_t> again(size);
    encode(r, again);
    EXPECT_EQ(again, bytes);
  }
}

TEST(Records, SectorFieldsAtTheirOffsets) {
  using S = sectortype;
  // The last row ends at 38 + 2 = 40 bytes, the sum that `covered` must reach.
  checkfields<S>({FIELD(S, wallptr, 0, 2, true),
                  FIELD(S, wallnum, 2, 2, true),
                  FIELD(S, ceilingz, 4, 4, true),
                  FIELD(S, floorz, 8, 4, true),
                  FIELD(S, ceilingstat, 12, 2, true),
                  FIELD(S, floorstat, 14, 2, true),
                  FIELD(S, ceilingpicnum, 16, 2, true),
                  FIELD(S, ceilingheinum, 18, 2, true),
                  FIELD(S, ceilingshade, 20, 1, true),
                  FIELD(S, ceilingpal, 21, 1, true),
                  FIELD(S, ceilingxpanning, 22, 1, true),
                  FIELD(S, ceilingypanning, 23, 1, true),
                  FIELD(S, floorpicnum, 24, 2, true),
                  FIELD(S, floorheinum, 26, 2, true),
                  FIELD(S, floorshade, 28, 1, true),
                  FIELD(S, floorpal, 29, 1, true),
                  FIELD(S, floorxpanning, 30, 1, true),
                  FIELD(S, floorypanning, 31, 1, true),
                  FIELD(S, visibility, 32, 1, true),
                  FIELD(S, filler, 33, 1, true),
                  FIELD(S, lotag, 34, 2, true),
                  FIELD(S, hitag, 36, 2, true),
                  FIELD(S, extra, 38, 2, true)},
                 kSectorSize, decodesector, encodesector);
}

TEST(Records, WallFieldsAtTheirOffsets) {
  using W = walltype;
  checkfields<W>(
      {FIELD(W, x, 0, 4, true), FIELD(W, y, 4, 4, true), FIELD(W, point2, 8, 2, true),
       FIELD(W, nextwall, 10, 2, true), FIELD(W, nextsector, 12, 2, true),
       FIELD(W, cstat, 14, 2, true), FIELD(W, picnum, 16, 2, true),
       FIELD(W, overpicnum, 18, 2, true), FIELD(W, shade, 20, 1, true), FIELD(W, pal, 21, 1, true),
       FIELD(W, xrepeat, 22, 1, true), FIELD(W, yrepeat, 23, 1, true),
       FIELD(W, xpanning, 24, 1, true), FIELD(W, ypanning, 25, 1, true),
       FIELD(W, lotag, 26, 2, true), FIELD(W, hitag, 28, 2, true), FIELD(W, extra, 30, 2, true)},
      kWallSize, decodewall, encodewall);
}

TEST(Records, SpriteFieldsAtTheirOffsets) {
  using P = spritetype;
  // xrepeat and yrepeat are the only unsigned rows of the three tables: with seed 1 the byte at
  // offset 20 is 229, and must not read as -27.
  checkfields<P>({FIELD(P, x, 0, 4, true),         FIELD(P, y, 4, 4, true),
                  FIELD(P, z, 8, 4, true),         FIELD(P, cstat, 12, 2, true),
                  FIELD(P, picnum, 14, 2, true),   FIELD(P, shade, 16, 1, true),
                  FIELD(P, pal, 17, 1, true),      FIELD(P, clipdist, 18, 1, true),
                  FIELD(P, filler, 19, 1, true),   FIELD(P, xrepeat, 20, 1, false),
                  FIELD(P, yrepeat, 21, 1, false), FIELD(P, xoffset, 22, 1, true),
                  FIELD(P, yoffset, 23, 1, true),  FIELD(P, sectnum, 24, 2, true),
                  FIELD(P, statnum, 26, 2, true),  FIELD(P, ang, 28, 2, true),
                  FIELD(P, owner, 30, 2, true),    FIELD(P, xvel, 32, 2, true),
                  FIELD(P, yvel, 34, 2, true),     FIELD(P, zvel, 36, 2, true),
                  FIELD(P, lotag, 38, 2, true),    FIELD(P, hitag, 40, 2, true),
                  FIELD(P, extra, 42, 2, true)},
                 kSpriteSize, decodesprite, encodesprite);
}

// A file image with the given counts, every record byte from `pattern`.
std::vector<uint8_t> image(int16_t s, int16_t w, int16_t p) {
  // The header takes 20 bytes; each table follows as a two-byte count, low byte first, and its
  // records. For image(2, 2, 2) the counts lie at 20, 102 and 168, and the whole is 258 bytes.
  // Counts must not be negative here, as they also size the records.
  auto bytes = pattern(20, 9);
  auto count = [&](int16_t n, size_t size) {
    bytes.push_back(static_cast<uint8_t>(n));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(n) >> 8));
    // Seeding with the record size gives each table different bytes, so records taken from the
    // wrong table do not match.
    auto records = pattern(size * static_cast<size_t>(n), static_cast<uint8_t>(size));
    bytes.insert(bytes.end(), records.begin(), records.end());
  };
  count(s, kSectorSize);
  count(w, kWallSize);
  count(p, kSpriteSize);
  return bytes;
}

TEST(MapFile, HeaderAndTablesComeBackBitForBit) {
  auto bytes = image(3, 5, 2);
  Map map = decodemap(bytes, "m");
  EXPECT_EQ(map.mapversion, static_cast<int32_t>(little(bytes, 0, 4, true)));
  EXPECT_EQ(map.posz, static_cast<int32_t>(little(bytes, 12, 4, true)));
  EXPECT_EQ(map.ang, static_cast<int16_t>(little(bytes, 16, 2, true)));
  EXPECT_EQ(map.cursectnum, static_cast<int16_t>(little(bytes, 18, 2, true)));
  EXPECT_EQ(map.numsectors(), 3);
  EXPECT_EQ(map.numwalls(), 5);
  EXPECT_EQ(map.numsprites(), 2);
  // This also covers the header bytes 4 to 11, which no line above compares.
  EXPECT_EQ(encodemap(map), bytes);
}

TEST(MapFile, EmptyMapIs26Bytes) {
  auto bytes = image(0, 0, 0);
  // 20 header bytes and three counts of two bytes each.
  ASSERT_EQ(bytes.size(), 26u);
  EXPECT_EQ(encodemap(decodemap(bytes, "m")), bytes);
}

TEST(MapFile, BytesAfterTheLastSpriteAreDropped) {
  auto bytes = image(1, 1, 1);
  auto longer = bytes;
  longer.insert(longer.end(), {1, 2, 3});
  EXPECT_EQ(encodemap(decodemap(longer, "m")), bytes);
}

// The bytes of a file, handed out as readmap asks for them.
class ByteSource : public MapSource {
 public:
  // Keeps a view, not a copy: the bytes must outlive the source.
  explicit ByteSource(std::span<const uint8_t> bytes) : left_(bytes) {}
  bool fill(std::span<const std::span<uint8_t>> pieces) override {
    for (auto piece : pieces) {
      // Too few bytes left refuses the request, but the pieces before this one are already filled
      // and used up.
      if (piece.size() > left_.size()) return false;
      std::copy_n(left_.begin(), piece.size(), piece.begin());
      left_ = left_.subspan(piece.size());
    }
    return true;
  }

 private:
  std::span<const uint8_t> left_;
};

// What a load gives: the map, or the message it stops with.
std::variant<Map, std::string> loaded(const std::function<Map()>& load) {
  // Only a Stop becomes a result to compare; any other exception escapes and fails the test.
  try {
    return load();
  } catch (const Stop& refusal) {
    return refusal.message;
  }
}

std::vector<uint8_t> joined(const MapImage& image) {
  std::vector<uint8_t> bytes;
  for (auto piece : image.pieces()) bytes.insert(bytes.end(), piece.begin(), piece.end());
  return bytes;
}

// The tables read and written as the file's own bytes give what the field-by-field codec
// gives, for every file: whole, cut anywhere, with counts over their limits or negative, and
// with bytes after the sprites.
TEST(MapFile, TheTablesHoldWhatTheCodecDecodes) {
  std::vector<std::vector<uint8_t>> files = {image(0, 0, 0), image(3, 5, 2),
                                             image(kMaxSectors, kMaxWalls, kMaxSprites)};
  auto small = image(2, 2, 2);
  for (size_t cut = 0; cut < small.size(); ++cut)
    files.emplace_back(small.begin(), small.begin() + static_cast<long>(cut));
  auto longer = small;
  longer.insert(longer.end(), {1, 2, 3});
  files.push_back(longer);
  // The offsets of the three counts in `small`. Only the high byte changes and the low one stays
  // 2, so 0x04 gives 1026: over the limit for sectors, but for walls and sprites merely more than
  // the file holds. 0x80 gives -32766 and 0xff gives -254.
  for (size_t count : {size_t{20}, size_t{22 + 80}, size_t{104 + 64}}) {
    for (uint8_t high : {uint8_t{0x04}, uint8_t{0x80}, uint8_t{0xff}}) {  // 1024 and more, < 0
      auto wrong = small;
      wrong[count + 1] = high;
      files.push_back(wrong);
    }
  }
  for (const auto& file : files) {
    auto expected = loaded([&] { return decodemap(file, "m"); });
    auto got = loaded([&] {
      ByteSource source(file);
      return readmap(source, "m");
    });
    // Refusals must agree as well, down to the message text, which is why both loads get the same
    // name.
    ASSERT_EQ(got, expected) << file.size() << " bytes";
    if (auto* map = std::get_if<Map>(&got)) {
      EXPECT_EQ(joined(MapImage(*map)), encodemap(*map));
      EXPECT_GE(map->sprites.capacity(), size_t{kMaxSprites});  // room for added sprites
    }
  }
}

TEST(MapFile, FullTablesLoad) {
  Map map = decodemap(image(kMaxSectors, kMaxWalls, kMaxSprites), "m");
  // Plain numbers rather than the constants, so a changed limit fails here.
  EXPECT_EQ(map.numsectors(), 1024);
  EXPECT_EQ(map.numwalls(), 8192);
  EXPECT_EQ(map.numsprites(), 4096);
}

TEST(MapFile, ShortFilesAreRefusedAtEveryItem) {
  // The sectors end at byte 102, the walls at 168 and the sprites at 258, so the cuts at 101, 167
  // and 257 each leave a table one byte short.
  auto bytes = image(2, 2, 2);
  // Cut inside the header, inside each count and inside each table's last record.
  for (size_t cut : {size_t{0}, size_t{3}, size_t{21}, size_t{22 + 79}, size_t{102 + 1},
                     size_t{104 + 63}, size_t{168 + 1}, bytes.size() - 1}) {
    std::vector<uint8_t> shortfile(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    try {
      decodemap(shortfile, "cut.map");
      ADD_FAILURE() << "a file cut at byte " << cut << " loaded";
    } catch (const Stop& refusal) {
      // The message is the same wherever the cut falls, and carries the name passed to the
      // decoder.
      EXPECT_EQ(refusal.message, "\nerror reading <cut.map>") << cut;
    }
  }
}

TEST(MapFile, AddedSpritesAreZeroFilledAtTheEnd) {
  Map map = decodemap(image(1, 1, 2), "m");
  spritetype& added = addsprite(map);
  EXPECT_EQ(map.numsprites(), 3);
  EXPECT_EQ(&added, &map.sprites[2]);
  // Filled with 0xaa first, so that a zero found afterwards was written by the encoder.
  std::vector<uint8_t> bytes(kSpriteSize, 0xaa);
  encodesprite(added, bytes);
  EXPECT_EQ(bytes, std::vector<uint8_t>(kSpriteSize, 0));
}

}  // namespace
}  // namespace torvanel
