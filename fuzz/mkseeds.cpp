// Writes the seed inputs of the whole-program fuzzer: every case on every map given, with
// arguments taken from the map's own records, a small tile list and y for every key.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "base/outcome.h"
#include "fuzzinput.h"
#include "map/map.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: mkseeds outdir map...\n");
    return 2;
  }
  const std::string tilelist = "walls\n100\n101\nfloors\n110\nceilings\n120\n";
  int written = 0;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    int32_t tile = 0, fw = 0, last = 0;
    try {
      torvanel::Map map = torvanel::decodemap(bytes, argv[i]);
      if (!map.sprites.empty()) tile = map.sprites[0].picnum;
      // Case 1 moves all of sector 1's walls, whole loops, to sector 2, whose walls start past
      // the first wall, as most sectors' do.
      if (map.numsectors() > 2) {
        fw = map.sectors[1].wallptr;
        last = fw + map.sectors[1].wallnum - 1;
      }
    } catch (const torvanel::Stop&) {
      // a map the tool refuses is a seed too
    }
    const std::vector<std::vector<int32_t>> args = {
        {0}, {2, 1, fw, last}, {0, 1}, {tile}, {tile, tile + 1}, {tile}, {}, {}, {1}, {}};
    for (uint8_t c = 0; c < 10; ++c) {
      auto seed = torvanel::fuzz::join(bytes, tilelist, c, args[c], "yyyyyyyy");
      std::string name = std::string(argv[1]) + "/seed-" + std::to_string(written++);
      std::ofstream(name, std::ios::binary)
          .write(reinterpret_cast<const char*>(seed.data()),
                 static_cast<std::streamsize>(seed.size()));
    }
  }
  std::printf("%d seeds\n", written);
  return 0;
}
