// The benchmark map.
#include "benchmap.h"

#include "map/references.h"
#include "mapbuilder.h"
#include "textures/textures.h"

namespace torvanel {
namespace {

constexpr int kGroups = 256;
constexpr int32_t kSpacing = 20000;
constexpr int16_t kSpriteTiles[] = {1598, 1604, 1608, 1620};

// A square outline with every side cut into four walls.
Loop sixteenwalls(int32_t x, int32_t y, int32_t size) {
  Loop loop;
  int32_t step = size / 4;
  for (int32_t k = 0; k < 4; ++k) loop.push_back({x + k * step, y});
  for (int32_t k = 0; k < 4; ++k) loop.push_back({x + size, y + k * step});
  for (int32_t k = 0; k < 4; ++k) loop.push_back({x + size - k * step, y + size});
  for (int32_t k = 0; k < 4; ++k) loop.push_back({x, y + size - k * step});
  return loop;
}

class Draw {
 public:
  explicit Draw(uint16_t seed) { generator_.srand(seed); }
  int32_t below(int32_t n) { return generator_.rand() % n; }
  int16_t tile(int16_t nonzero) { return below(2) == 0 ? 0 : nonzero; }

 private:
  Generator generator_;
};

sectortype room(Draw& draw, int16_t lotag = 0) {
  sectortype s;
  s.floorz = draw.below(8) * 1024;
  s.ceilingz = s.floorz - 16384 - draw.below(4) * 1024;
  s.floorpicnum = draw.tile(111);
  s.ceilingpicnum = draw.tile(110);
  s.lotag = lotag;
  s.extra = -1;
  return s;
}

walltype wall(Draw& draw) {
  walltype w;
  w.picnum = draw.tile(100);
  w.xrepeat = w.yrepeat = 8;
  w.extra = -1;
  return w;
}

}  // namespace

Map largestmap(uint16_t seed) {
  Draw draw(seed);
  MapBuilder b;
  for (int g = 0; g < kGroups; ++g) {
    int32_t x = (g % 16) * kSpacing;
    int32_t y = (g / 16) * kSpacing;
    int16_t big = b.sector({sixteenwalls(x, y, 8192)}, room(draw), wall(draw));
    b.sector({square(x + 9000, y, 4096), hole(x + 10000, y + 1000, 1024)}, room(draw), wall(draw));
    if (g % 2 == 0) {
      b.sector({{{x, y + 9000}, {x + 64, y + 9000}, {x + 64, y + 9512}, {x, y + 9512}}},
               room(draw, 20), wall(draw));
    } else {
      b.sector({square(x, y + 9000, 512)}, room(draw, 16), wall(draw));
    }
    b.sector({square(x + 10000, y + 1000, 1024)}, room(draw), wall(draw));
    for (int i = 0; i < 15; ++i) {
      b.sprite(x + 100 + draw.below(8000), y + 100 + draw.below(8000), big,
               kSpriteTiles[draw.below(4)]);
    }
  }
  Map map = b.build();
  map.mapversion = 7;
  return map;
}

Map slivermap() {
  MapBuilder b;
  b.sector({{{0, 0}, {2000000000, 0}, {2000000000, 2}, {0, 2}}});
  Map map = b.build();
  map.mapversion = 7;
  return map;
}

Map manyholesmap() {
  constexpr int kHoles = (kMaxWalls - 8) / 3;  // triangles: 2,728 of them
  MapBuilder b;
  b.sector({square(0, 0, 1 << 20)});
  std::vector<Loop> loops{square(2 << 20, 0, 4096)};
  for (int i = 0; i < kHoles; ++i) {
    int32_t x = 1000 + 10000 * (i % 100), y = 1000 + 10000 * (i / 100);
    loops.push_back({{x, y}, {x, y + 500}, {x + 500, y}});  // counter-clockwise: a hole
  }
  b.sector(loops);
  Map map = b.build();
  map.mapversion = 7;
  return map;
}

std::vector<std::vector<std::string>> benchcases(const Map& map) {
  // Case 1 moves the inner loop of the last group's room to the first room: the longest shift.
  const sectortype& ss = map.sectors[static_cast<size_t>(map.numsectors() - 3)];
  std::string fw = std::to_string(ss.wallptr + 4), lw = std::to_string(ss.wallptr + 7);
  std::string tile = std::to_string(kSpriteTiles[0]);
  return {{"0", "0"},
          {"1", "0", std::to_string(map.numsectors() - 3), fw, lw},
          {"2", "100", "5"},
          {"3", tile},
          {"4", tile, "1599"},
          {"5", tile},
          {"6"},
          {"7"},
          {"8", "1"},
          {"9"}};
}

}  // namespace torvanel
