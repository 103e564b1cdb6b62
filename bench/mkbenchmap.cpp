// Writes the benchmark map to the path given, and prints the command lines of cases 0 to 9,
// one a line, for the timing script.
#include <cstdio>
#include <string>

#include "benchmap.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkbenchmap out.map\n");
    return 2;
  }
  torvanel::Map map = torvanel::largestmap(1);
  auto image = torvanel::encodemap(map);
  std::FILE* file = std::fopen(argv[1], "wb");
  bool ok = file != nullptr && std::fwrite(image.data(), 1, image.size(), file) == image.size();
  if (file != nullptr && std::fclose(file) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "mkbenchmap: cannot write %s\n", argv[1]);
    return 1;
  }
  for (const auto& words : torvanel::benchcases(map)) {
    std::string line;
    for (const auto& w : words) line += (line.empty() ? "" : " ") + w;
    std::printf("%s\n", line.c_str());
  }
  return 0;
}
