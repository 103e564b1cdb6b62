// Record mutations for the fuzz targets.
#include "mutator.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <type_traits>

#include "base/outcome.h"
#include "map/fields.h"
#include "map/references.h"

// Supplied by libFuzzer at link time; it changes data in place and returns the new size, at most
// maxsize.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxsize);

namespace torvanel::fuzz {
namespace {

// Values at the edges of what a field may name: with 10 sectors, 9 is the last valid number and 10
// the first past the end.
std::vector<int32_t> dictionary(const Map& map) {
  return {0,
          -1,
          1,
          2,
          map.numsectors(),
          map.numsectors() + 1,
          map.numwalls(),
          map.numwalls() + 1,
          map.numsprites(),
          32767,
          -32768,
          std::numeric_limits<int32_t>::max(),
          std::numeric_limits<int32_t>::min()};
}

template <class Record, class Fields>
void mutatefield(std::vector<Record>& table, size_t index, const Map& map, Fields fields,
                 std::minstd_rand& random) {
  // Fields are reached by number through the visitor: one pass counts, a second may read a
  // neighbour's value, a third writes. They must visit in the same order, and the record needs at
  // least one field.
  int count = 0;
  fields(table[index], [&count](size_t, const auto&) { ++count; });
  int chosen = static_cast<int>(random() % static_cast<unsigned>(count));
  auto values = dictionary(map);
  int32_t value = values[random() % values.size()];
  if (table.size() > 1 && random() % 4 == 0) {
    const Record& other = table[index + 1 < table.size() ? index + 1 : index - 1];
    int at = 0;
    fields(other, [&](size_t, const auto& field) {
      if (at++ == chosen) value = field;
    });
  }
  int at = 0;
  fields(table[index], [&](size_t, auto& field) {
    // Cut to the field's width, as the file would hold it.
    if (at++ == chosen) field = static_cast<std::remove_reference_t<decltype(field)>>(value);
  });
}

size_t pick(size_t size, const std::vector<int32_t>& named, std::minstd_rand& random) {
  // Half the time a named index is taken, if one lies in the table: for size 10 and named 3, -1
  // and 12, only 3 qualifies. The size must not be zero; mutaterecord checks that first.
  std::vector<size_t> inside;
  for (int32_t n : named) {
    if (n >= 0 && static_cast<size_t>(n) < size) inside.push_back(static_cast<size_t>(n));
  }
  if (!inside.empty() && random() % 2 == 0) return inside[random() % inside.size()];
  return random() % size;
}

void mutateheader(Map& map, std::minstd_rand& random) {
  auto values = dictionary(map);
  int32_t edge = values[random() % values.size()];
  switch (random() % 3) {
    case 0:
      // Cut to 16 bits: 2147483647 becomes -1.
      map.cursectnum = static_cast<int16_t>(edge);
      break;
    case 1:
      map.posx = edge;
      break;
    default:
      map.posy = edge;
      break;
  }
}

// The walls first..last of the loop that starts at wall `first` of sector s, or none.
std::optional<std::pair<size_t, size_t>> loopat(const Map& map, const sectortype& s, size_t first) {
  // The walls are indexed without a check, so the caller tests the sector with wholeinside first.
  size_t end = static_cast<size_t>(s.wallptr) + static_cast<size_t>(s.wallnum);
  for (size_t w = first; w < end; ++w) {
    if (map.walls[w].point2 == static_cast<int16_t>(first)) return std::pair(first, w);
  }
  return std::nullopt;
}

// The map changes that --fix has to keep sound: a loop drawn the other way round, the whole
// map mirrored, one corner moved onto another, a sector emptied.
void mutateshape(Map& map, std::minstd_rand& random) {
  // An empty table would make the remainders below divide by zero.
  if (map.walls.empty() || map.sectors.empty()) return;
  const sectortype& s = map.sectors[random() % map.sectors.size()];
  switch (random() % 4) {
    case 0: {
      if (!wholeinside(map, s) || s.wallnum < 3) return;
      auto loop = loopat(map, s, static_cast<size_t>(s.wallptr));
      if (!loop) return;
      // Same first corner, the others in the opposite order; point2 stays as it was.
      std::vector<walltype> walls(map.walls.begin() + static_cast<long>(loop->first),
                                  map.walls.begin() + static_cast<long>(loop->second) + 1);
      // Corner k takes old corner n - k, read from the copy because the table is overwritten on
      // the way: A B C D becomes A D C B. Fields other than x and y stay with their wall.
      for (size_t k = 1; k < walls.size(); ++k) {
        walltype& w = map.walls[loop->first + k];
        w.x = walls[walls.size() - k].x;
        w.y = walls[walls.size() - k].y;
      }
      return;
    }
    case 1:
      // INT32_MIN has no negative in 32 bits, so it goes to INT32_MAX. Negating x alone turns the
      // loops the other way round.
      for (walltype& w : map.walls) w.x = w.x == INT32_MIN ? INT32_MAX : -w.x;
      for (spritetype& p : map.sprites) p.x = p.x == INT32_MIN ? INT32_MAX : -p.x;
      map.posx = map.posx == INT32_MIN ? INT32_MAX : -map.posx;
      return;
    case 2: {
      walltype& a = map.walls[random() % map.walls.size()];
      const walltype& b = map.walls[random() % map.walls.size()];
      a.x = b.x;
      a.y = b.y;
      return;
    }
    default:
      // Only the count goes; the walls stay in the table.
      map.sectors[random() % map.sectors.size()].wallnum = 0;
      return;
  }
}

}  // namespace

void mutaterecord(Map& map, const std::vector<int32_t>& named, std::minstd_rand& random) {
  // Generic lambdas, because mutatefield calls them with const and plain records and with several
  // visitor types.
  auto sectors = [](auto& s, auto&& visit) { sectorfields(s, visit); };
  auto walls = [](auto& w, auto&& visit) { wallfields(w, visit); };
  auto sprites = [](auto& s, auto&& visit) { spritefields(s, visit); };
  // Out of ten: one header, two shapes, three sectors, three walls, and one sprite, the 7 left to
  // default. An empty table leaves the map as it was.
  switch (random() % 10) {
    case 0:
      mutateheader(map, random);
      return;
    case 8:
    case 9:
      mutateshape(map, random);
      return;
    case 1:
    case 2:
    case 3:
      if (map.sectors.empty()) return;
      mutatefield(map.sectors, pick(map.sectors.size(), named, random), map, sectors, random);
      return;
    case 4:
    case 5:
    case 6:
      if (map.walls.empty()) return;
      mutatefield(map.walls, pick(map.walls.size(), named, random), map, walls, random);
      return;
    default:
      if (map.sprites.empty()) return;
      mutatefield(map.sprites, pick(map.sprites.size(), named, random), map, sprites, random);
      return;
  }
}

size_t mutateinput(
    uint8_t* data, size_t size, size_t maxsize, unsigned seed, size_t mapsize,
    const std::function<void(Map&, std::vector<uint8_t>&, std::minstd_rand&)>& edit) {
  std::minstd_rand random(seed);
  if (random() % 4 == 0) return LLVMFuzzerMutate(data, size, maxsize);
  Map map;
  try {
    map = decodemap({data, mapsize}, "fuzz");
  } catch (const Stop&) {
    return LLVMFuzzerMutate(data, size, maxsize);
  }
  // Copied out before data is overwritten, and put back after the new map, whose length may
  // differ, since split finds the trailer from the end.
  std::vector<uint8_t> tail(data + mapsize, data + size);
  edit(map, tail, random);
  auto bytes = encodemap(map);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  // The buffer is still untouched here, so the edit is dropped and libFuzzer mutates the unedited
  // input.
  if (bytes.size() > maxsize) return LLVMFuzzerMutate(data, size, maxsize);
  std::memcpy(data, bytes.data(), bytes.size());
  return bytes.size();
}

const std::string& scratchfolder() {
  // Never destroyed, so that the exit handler can still read it.
  static const std::string* folder = [] {
    // On Linux /dev/shm is held in memory, so the many small files need not reach a disk.
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/torvanel-fuzz-XXXXXX";
    auto* made = new std::string(::mkdtemp(pattern.data()));
    std::atexit([] { std::filesystem::remove_all(scratchfolder()); });
    return made;
  }();
  return *folder;
}

int32_t edgeargument(const Map& map, std::minstd_rand& random) {
  auto values = dictionary(map);
  if (!map.sectors.empty() && random() % 2 == 0) {
    const sectortype& s = map.sectors[random() % map.sectors.size()];
    // The first or last wall of a sector: with wallptr 20 and wallnum 4, 20 or 23.
    return random() % 2 == 0 ? s.wallptr : s.wallptr + s.wallnum - 1;
  }
  return values[random() % values.size()];
}

}  // namespace torvanel::fuzz
