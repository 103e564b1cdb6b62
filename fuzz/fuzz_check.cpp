// Fuzzes torvanel-check --fix on map bytes: besides the sanitizers' checks, a run that writes
// the map must end with status 0 or 1, leave the map as read in MAP.bak, give the map no kind
// of error that the tool's own check did not find in it before, and leave a map that a second
// --fix does not write again.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string_view>

#include "base/outcome.h"
#include "check/check.h"
#include "map/map.h"
#include "mutator.h"

namespace {

std::string mappath() {
  return torvanel::fuzz::scratchfolder() + "/level.map";
}

std::vector<uint8_t> readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int fix(bool backup) {
  std::string path = mappath();
  std::vector<std::string_view> words{"torvanel-check", "--fix", path};
  if (!backup) words.push_back("--no-backup");
  torvanel::SilentConsole quiet;
  return torvanel::check::runcheck(words, quiet);
}

// Which kinds of error the tool's own check finds; none for a map that does not load.
std::vector<bool> errorkinds(const std::vector<uint8_t>& bytes) {
  std::vector<bool> kinds(torvanel::check::kKinds, false);
  try {
    for (const auto& group : torvanel::check::checkmap(torvanel::decodemap(bytes, "fuzz"))) {
      if (torvanel::check::info(group.kind).severity == torvanel::check::Severity::error)
        kinds[static_cast<size_t>(group.kind)] = !group.findings.empty();
    }
  } catch (const torvanel::Stop&) {
  }
  return kinds;
}

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz_check: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> input(data, data + size);
  std::filesystem::remove(mappath() + ".bak");
  std::ofstream(mappath(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  int status = fix(true);
  auto written = readfile(mappath());
  if (written == input) return 0;
  require(status == 0 || status == 1, "the map was written, but the status says otherwise");
  require(readfile(mappath() + ".bak") == input, "MAP.bak is not the map as read");
  auto before = errorkinds(input), after = errorkinds(written);
  for (size_t k = 0; k < after.size(); ++k)
    require(before[k] || !after[k], "--fix gave the map a new kind of error");
  fix(false);
  require(readfile(mappath()) == written, "a second --fix wrote the map again");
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
