// Writes the benchmark map to the path given, and prints the command lines of cases 0 to 9,
// one a line, for the timing script; with a second and a third path, writes the many-holes
// map and the sliver map there.
#include <cstdio>
#include <string>

#include "benchmap.h"

namespace {

bool writemap(const torvanel::Map& map, const char* path) {
  auto image = torvanel::encodemap(map);
  std::FILE* file = std::fopen(path, "wb");
  bool ok = file != nullptr && std::fwrite(image.data(), 1, image.size(), file) == image.size();
  if (file != nullptr && std::fclose(file) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "mkbenchmap: cannot write %s\n", path);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: mkbenchmap out.map [holes.map sliver.map]\n");
    return 2;
  }
  torvanel::Map map = torvanel::largestmap(1);
  if (!writemap(map, argv[1])) return 1;
  if (argc == 4 && !writemap(torvanel::manyholesmap(), argv[2])) return 1;
  if (argc == 4 && !writemap(torvanel::slivermap(), argv[3])) return 1;
  for (const auto& words : torvanel::benchcases(map)) {
    std::string line;
    for (const auto& w : words) line += (line.empty() ? "" : " ") + w;
    std::printf("%s\n", line.c_str());
  }
  return 0;
}
