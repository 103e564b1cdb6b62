// Fuzzes the whole program in-process: map bytes, command line, keys and tile list. Beyond
// the sanitizers' checks, a run must never cost the map: a run that does not end with status
// 0 leaves the file's bytes as they were, and one that does leaves a map that loads.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "base/decimal.h"
#include "base/integers.h"
#include "base/outcome.h"
#include "driver/run.h"
#include "fuzzinput.h"
#include "io/fileio.h"
#include "map/bytes.h"
#include "map/map.h"
#include "mutator.h"
#include "support/scriptedconsole.h"

namespace {

// The write-back as the tool does it, but without waiting for the disk: the fuzzer looks for
// faults in the logic, and a flush per run would take most of its time.
class NoFlushIo : public torvanel::FileIo {
 public:
  int fsync(int) override { return 0; }
};

const std::string& folder() {
  return torvanel::fuzz::scratchfolder();
}

void writefile(const std::string& path, const void* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::vector<uint8_t> readfile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  auto bytes = torvanel::readall(torvanel::systemio(), fd);
  ::close(fd);
  return bytes ? *bytes : std::vector<uint8_t>{};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto input = torvanel::fuzz::split({data, size});
  std::string map = folder() + "/level.map";
  std::string tiles = folder() + "/TORVANEL.WFT";
  writefile(map, input.map.data(), input.map.size());
  if (input.tilelist.empty()) {
    std::filesystem::remove(tiles);
  } else {
    writefile(tiles, input.tilelist.data(), input.tilelist.size());
  }
  std::vector<std::string> words{"torvanel", map};
  words.insert(words.end(), input.args.begin(), input.args.end());
  std::vector<std::string_view> views(words.begin(), words.end());
  torvanel::testing::ScriptedConsole console(input.keys, {}, false);
  NoFlushIo io;
  torvanel::Environment env{console, io, tiles, [] { return int64_t{4242}; }};
  int status = torvanel::run(views, env);
  auto after = readfile(map);
  if (status != 0 && after != input.map) std::abort();  // a failed run changed the map
  if (status == 0) {
    try {
      torvanel::decodemap(after, map);
    } catch (const torvanel::Stop&) {
      std::abort();  // the written map does not load
    }
  }
  return 0;
}

// A quarter of the mutations are libFuzzer's own on the bytes; the rest change one field of a
// record, or one argument of the command line, of an input whose map loads.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxsize,
                                          unsigned seed) {
  auto input = torvanel::fuzz::split({data, size});
  return torvanel::fuzz::mutateinput(
      data, size, maxsize, seed, input.map.size(),
      [&input](torvanel::Map& map, std::vector<uint8_t>& tail, std::minstd_rand& random) {
        if (tail.size() >= torvanel::fuzz::kTrailerSize && random() % 8 == 0) {
          std::span trailer(tail.data() + tail.size() - torvanel::fuzz::kTrailerSize,
                            torvanel::fuzz::kTrailerSize);
          torvanel::put32(trailer, 2 + 4 * (random() % 4),
                          torvanel::fuzz::edgeargument(map, random));
          return;
        }
        std::vector<int32_t> named;
        for (size_t i = 1; i < input.args.size(); ++i)
          named.push_back(
              torvanel::low16(static_cast<uint32_t>(torvanel::readdecimal(input.args[i]))));
        torvanel::fuzz::mutaterecord(map, named, random);
      });
}
