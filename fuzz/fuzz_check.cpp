// Fuzzes torvanel-check on map bytes: the sanitizers' checks, on every finding and mend.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string_view>

#include "check/check.h"
#include "map/map.h"
#include "mutator.h"

namespace {

const std::string& mappath() {
  static const std::string path = [] {
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/torvanel-fuzzcheck-XXXXXX";
    return std::string(::mkdtemp(pattern.data())) + "/level.map";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(mappath(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::vector<std::string_view> words{"torvanel-check", mappath()};
  std::ostringstream out, err;
  torvanel::check::runcheck(words, out, err);
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxsize,
                                          unsigned seed) {
  return torvanel::fuzz::mutateinput(
      data, size, maxsize, seed, size,
      [](torvanel::Map& map, std::vector<uint8_t>&, std::minstd_rand& random) {
        torvanel::fuzz::mutaterecord(map, {}, random);
      });
}
