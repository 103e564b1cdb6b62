// The BUILD map (format version 7) in memory: the header, the sector, wall and sprite tables,
// and the file layout that the loader and the write-back share. Records are plain values; a
// record's index in its table is its identity and its position in the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace torvanel {

inline constexpr size_t kSectorSize = 40;
inline constexpr size_t kWallSize = 32;
inline constexpr size_t kSpriteSize = 44;
inline constexpr size_t kHeaderSize = 22;  // six header values and numsectors

inline constexpr int16_t kMaxSectors = 1024;
// The fewest walls of a sector that can be a room: fewer close no area.
inline constexpr int16_t kMinSectorWalls = 3;
inline constexpr int16_t kMaxWalls = 8192;
inline constexpr int16_t kMaxSprites = 4096;

// The largest map file the tables can hold: 483,354 bytes.
inline constexpr size_t kMaxMapSize =
    kHeaderSize + 4 + kSectorSize * kMaxSectors + kWallSize * kMaxWalls + kSpriteSize * kMaxSprites;

// The editor keeps corners and sprites within this distance of the origin on each axis (its
// largest grid), and its map check reports a sprite beyond it.
inline constexpr int32_t kGridLimit = 524288;
constexpr bool ingrid(int64_t x, int64_t y) {
  return -kGridLimit <= x && x <= kGridLimit && -kGridLimit <= y && y <= kGridLimit;
}

struct sectortype {
  int16_t wallptr = 0;  // first wall of the sector's wall loops
  int16_t wallnum = 0;
  int32_t ceilingz = 0;
  int32_t floorz = 0;
  int16_t ceilingstat = 0;
  int16_t floorstat = 0;
  int16_t ceilingpicnum = 0;
  int16_t ceilingheinum = 0;
  int8_t ceilingshade = 0;
  int8_t ceilingpal = 0;
  int8_t ceilingxpanning = 0;
  int8_t ceilingypanning = 0;
  int16_t floorpicnum = 0;
  int16_t floorheinum = 0;
  int8_t floorshade = 0;
  int8_t floorpal = 0;
  int8_t floorxpanning = 0;
  int8_t floorypanning = 0;
  int8_t visibility = 0;
  int8_t filler = 0;
  int16_t lotag = 0;  // 16 to 19 elevator, 20 and 21 door
  int16_t hitag = 0;
  int16_t extra = 0;
  bool operator==(const sectortype&) const = default;
};

struct walltype {
  int32_t x = 0;  // first corner; the second is the first corner of wall point2
  int32_t y = 0;
  int16_t point2 = 0;
  int16_t nextwall = -1;    // wall on the other side, -1 for a solid wall
  int16_t nextsector = -1;  // sector on the other side, -1 for a solid wall
  int16_t cstat = 0;
  int16_t picnum = 0;
  int16_t overpicnum = 0;
  int8_t shade = 0;
  int8_t pal = 0;
  int8_t xrepeat = 0;
  int8_t yrepeat = 0;
  int8_t xpanning = 0;
  int8_t ypanning = 0;
  int16_t lotag = 0;
  int16_t hitag = 0;
  int16_t extra = 0;
  bool operator==(const walltype&) const = default;
};

struct spritetype {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  int16_t cstat = 0;
  int16_t picnum = 0;
  int8_t shade = 0;
  int8_t pal = 0;
  int8_t clipdist = 0;
  int8_t filler = 0;
  uint8_t xrepeat = 0;
  uint8_t yrepeat = 0;
  int8_t xoffset = 0;
  int8_t yoffset = 0;
  int16_t sectnum = 0;
  int16_t statnum = 0;
  int16_t ang = 0;
  int16_t owner = 0;
  int16_t xvel = 0;
  int16_t yvel = 0;
  int16_t zvel = 0;
  int16_t lotag = 0;
  int16_t hitag = 0;
  int16_t extra = 0;
  bool operator==(const spritetype&) const = default;
};

// The whole map. The tables hold exactly the map's records, so each count is its table's
// size; the loader keeps them within the capacities above and only `addsprite` grows one.
struct Map {
  int32_t mapversion = 0;
  int32_t posx = 0;
  int32_t posy = 0;
  int32_t posz = 0;
  int16_t ang = 0;
  int16_t cursectnum = 0;
  std::vector<sectortype> sectors;
  std::vector<walltype> walls;
  std::vector<spritetype> sprites;

  int16_t numsectors() const { return static_cast<int16_t>(sectors.size()); }
  int16_t numwalls() const { return static_cast<int16_t>(walls.size()); }
  int16_t numsprites() const { return static_cast<int16_t>(sprites.size()); }

  // Whether an index read from the map names a record of its table.
  bool hassector(int i) const { return i >= 0 && i < numsectors(); }
  bool haswall(int i) const { return i >= 0 && i < numwalls(); }
  bool hassprite(int i) const { return i >= 0 && i < numsprites(); }

  // The record at an index the caller has checked.
  sectortype& sector(int i) { return sectors[static_cast<size_t>(i)]; }
  const sectortype& sector(int i) const { return sectors[static_cast<size_t>(i)]; }
  walltype& wall(int i) { return walls[static_cast<size_t>(i)]; }
  const walltype& wall(int i) const { return walls[static_cast<size_t>(i)]; }
  spritetype& sprite(int i) { return sprites[static_cast<size_t>(i)]; }
  const spritetype& sprite(int i) const { return sprites[static_cast<size_t>(i)]; }
  bool operator==(const Map&) const = default;
};

sectortype decodesector(std::span<const uint8_t> b);
walltype decodewall(std::span<const uint8_t> b);
spritetype decodesprite(std::span<const uint8_t> b);
void encodesector(const sectortype& s, std::span<uint8_t> b);
void encodewall(const walltype& w, std::span<uint8_t> b);
void encodesprite(const spritetype& s, std::span<uint8_t> b);

// Decodes a whole map file image. `path` only names the file in messages. Throws Stop with
// the loader's message for a count over its limit, a negative count, or a file that ends
// before an item or record is complete. Bytes after the last sprite are ignored.
Map decodemap(std::span<const uint8_t> file, const std::string& path);

// The size of the file image of `map`: 26 + 40S + 32W + 44P bytes.
size_t imagesize(const Map& map);

// The file image of `map`, built in `buffer`, whose memory is
// reused (the buffer that held the loaded file, say).
std::vector<uint8_t> encodemap(const Map& map, std::vector<uint8_t> buffer = {});

// Where a map file's bytes come from, in file order: fill() reads the next bytes of the file
// into each of `pieces` in turn, and says whether the file held them all.
class MapSource {
 public:
  virtual bool fill(std::span<const std::span<uint8_t>> pieces) = 0;

 protected:
  ~MapSource() = default;
};

// Reads a map straight into its tables: the same map, refusals and messages as decodemap, but
// without an image of the file in between. Reads nothing after the last sprite. The sprite
// table has room for its limit from the start (untouched until used), so that adding a sprite
// never moves it.
Map readmap(MapSource& source, const std::string& path);

// The file image of `map` as the pieces of memory that hold it, in file order, for one gather
// write: the header and the counts, and the tables themselves where they are the file's bytes.
// The map must outlive the image and stay as it is meanwhile.
class MapImage {
 public:
  explicit MapImage(const Map& map);
  MapImage(const MapImage&) = delete;
  MapImage& operator=(const MapImage&) = delete;
  std::span<const std::span<const uint8_t>> pieces() const { return pieces_; }

 private:
  std::array<uint8_t, kHeaderSize> header_{};
  std::array<uint8_t, 2> wallcount_{}, spritecount_{};
  std::vector<uint8_t> encoded_;  // the tables, where the host's layout is not the file's
  std::array<std::span<const uint8_t>, 6> pieces_;
};

// Appends a zero-filled sprite at index numsprites and returns it; the caller has checked
// that the table has room.
spritetype& addsprite(Map& map);

}  // namespace torvanel
