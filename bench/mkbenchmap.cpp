// Writes the benchmark maps into the folder given; with --cases, prints the command lines of
// cases 0 to 9 for a map, one a line, for the timing script.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "benchmap.h"
#include "map/tags.h"

namespace {

bool writemap(const torvanel::Map& map, const char* path) {
  auto image = torvanel::encodemap(map);
  std::FILE* file = std::fopen(path, "wb");
  // A failed open skips the write, and a short write counts as failure.
  bool ok = file != nullptr && std::fwrite(image.data(), 1, image.size(), file) == image.size();
  // The close is checked too, because buffered bytes may reach the disk only then and a full disk
  // would show up here. It also runs after a failed write, so the file is not left open.
  if (file != nullptr && std::fclose(file) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "mkbenchmap: cannot write %s\n", path);
  return ok;
}

std::vector<uint8_t> readfile(const char* path) {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(path, "rb");
  // A file that cannot be opened gives the same empty result as an empty one.
  if (file == nullptr) return bytes;
  // The character is held as an int so that a byte of 255 stays distinct from EOF.
  for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(file);
  return bytes;
}

void printcases(const torvanel::Map& map) {
  for (const auto& words : torvanel::benchcases(map)) {
    std::string line;
    // Words are joined by single spaces without quoting, which works because they are plain
    // numbers, as in "2 100 5".
    for (const auto& w : words) line += (line.empty() ? "" : " ") + w;
    std::printf("%s\n", line.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string first = argc > 1 ? argv[1] : "";
  if (argc == 3 && first == "--cases") {
    printcases(torvanel::decodemap(readfile(argv[2]), argv[2]));
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkbenchmap FOLDER | mkbenchmap --cases MAP\n");
    return 2;
  }
  // All maps are built and held in memory before the first is written.
  const std::pair<const char*, torvanel::Map> maps[] = {
      {"largest.map", torvanel::largestmap(1)},
      {"holes.map", torvanel::manyholesmap()},
      {"sliver.map", torvanel::slivermap()},
      {"bigsector.map", torvanel::bigsectormap()},
      {"twiceclaimed.map", torvanel::twiceclaimedmap()},
      {"holedrooms.map", torvanel::holedroomsmap()},
      {"spikes.map", torvanel::spikesmap(2728)},
      {"blockingspikes.map", torvanel::spikesmap(1023, torvanel::kBlockingWall)},
      {"pieces.map", torvanel::piecesmap(1023)},
      {"fan.map", torvanel::fanmap(1024)}};
  for (const auto& [name, map] : maps) {
    // The folder must exist already. The first failure ends the run and leaves the maps written
    // before it.
    if (!writemap(map, (first + "/" + name).c_str())) return 1;
  }
  return 0;
}
