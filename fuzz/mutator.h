// Structure-aware mutation of fuzz inputs: a map is decoded, one field of one record is set
// to an edge value, and the map is encoded again. Byte-level mutations almost always break a
// map's counts, so that the loader refuses it before any case runs; these reach the cases.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "map/map.h"

namespace torvanel::fuzz {

// Sets one field of one record of `map` (a header value, a sector, a wall or a sprite) to a
// value from the dictionary of edge values: 0, -1, 1, 2, a table's size and one past it,
// 32767, -32768, the 32-bit ends, and the same field of a neighbouring record. `named` are
// records that the command line names (sectors, walls or sprites, each as an index into every
// table), preferred half of the time. One time in five it changes the map's shape instead: a
// sector's first loop drawn the other way round, the map mirrored (x to -x), a corner moved
// onto another, or a sector emptied.
void mutaterecord(Map& map, const std::vector<int32_t>& named, std::minstd_rand& random);

// libFuzzer's custom mutation of an input whose first `mapsize` bytes are a map: a quarter of
// the time, and whenever the map does not load, libFuzzer's own byte mutation; otherwise `edit`
// changes the decoded map and may change the bytes after it, and the input is written back
// with the map encoded again, when it fits in `maxsize`.
size_t mutateinput(
    uint8_t* data, size_t size, size_t maxsize, unsigned seed, size_t mapsize,
    const std::function<void(Map&, std::vector<uint8_t>& tail, std::minstd_rand&)>& edit);

// An edge value for a command-line argument: the edge values above and the bounds of the
// map's sectors.
int32_t edgeargument(const Map& map, std::minstd_rand& random);

// The fuzz target's own folder (in /dev/shm where there is one), made at the first call and
// removed with all it holds when the fuzzer exits.
const std::string& scratchfolder();

}  // namespace torvanel::fuzz
