// Writes the example maps into the folder given on the command line (examples/ by default).
#include <cstdio>
#include <string>

#include "examplemaps.h"

namespace {

bool save(const std::string& path, const torvanel::Map& map) {
  auto image = torvanel::encodemap(map);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(image.data(), 1, image.size(), file) == image.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "examples";
  bool ok = save(dir + "/case1.map", torvanel::helpcase1map()) &&
            save(dir + "/demo.map", torvanel::demomap());
  if (!ok) std::fprintf(stderr, "mkexamples: cannot write the maps into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
