// The benchmark map.
#include "benchmap.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "map/references.h"
#include "map/tags.h"
#include "mapbuilder.h"
#include "textures/textures.h"

namespace torvanel {
namespace {

// The groups stand on a 16 by 16 grid. A group reaches at most 13,096 units from its own corner,
// so a spacing of 20,000 keeps neighbours apart.
constexpr int kGroups = 256;
constexpr int32_t kSpacing = 20000;
constexpr int16_t kSpriteTiles[] = {1598, 1604, 1608, 1620};

// A square outline with every side cut into four walls.
Loop sixteenwalls(int32_t x, int32_t y, int32_t size) {
  // Each side adds its starting corner and leaves its end to the next side, so no corner is
  // doubled. With size 8192 the step is 2048 and the top side gives x + 0, 2048, 4096 and 6144.
  Loop loop;
  int32_t step = size / 4;
  for (int32_t k = 0; k < 4; ++k) loop.push_back({x + k * step, y});
  for (int32_t k = 0; k < 4; ++k) loop.push_back({x + size, y + k * step});
  for (int32_t k = 0; k < 4; ++k) loop.push_back({x + size - k * step, y + size});
  for (int32_t k = 0; k < 4; ++k) loop.push_back({x, y + size - k * step});
  return loop;
}

// All draws of one map come from a single generator, so adding or dropping a draw changes the
// values of those after it.
class Draw {
 public:
  explicit Draw(uint16_t seed) { generator_.srand(seed); }
  // n must not be zero, since the draw is reduced by remainder.
  int32_t below(int32_t n) { return generator_.rand() % n; }
  int16_t tile(int16_t nonzero) { return below(2) == 0 ? 0 : nonzero; }

 private:
  Generator generator_;
};

// The ceiling's z is 16384 to 19456 less than the floor's, so the room never closes up. Draws of 3
// and 2 give a floor at 3072 and a ceiling at 3072 - 16384 - 2048 = -15360.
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
    // Column is g mod 16 and row is g / 16: group 37 stands at column 5, row 2, so at (100000,
    // 40000).
    int32_t x = (g % 16) * kSpacing;
    int32_t y = (g / 16) * kSpacing;
    int16_t big = b.sector({sixteenwalls(x, y, 8192)}, room(draw), wall(draw));
    // The hole has the same corners as the 1024 square added last in the group, so that sector
    // fills it exactly. Move both together.
    b.sector({square(x + 9000, y, 4096), hole(x + 10000, y + 1000, 1024)}, room(draw), wall(draw));
    if (g % 2 == 0) {
      // Both variants have four walls, so a group comes to 16 + 8 + 4 + 4 = 32 walls whichever is
      // chosen, and 256 groups to 8,192.
      b.sector({{{x, y + 9000}, {x + 64, y + 9000}, {x + 64, y + 9512}, {x, y + 9512}}},
               room(draw, 20), wall(draw));
    } else {
      b.sector({square(x, y + 9000, 512)}, room(draw, 16), wall(draw));
    }
    b.sector({square(x + 10000, y + 1000, 1024)}, room(draw), wall(draw));
    for (int i = 0; i < 15; ++i) {
      // Offsets run from 100 to 8099, inside the 8192-unit room whose number is passed.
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
  // The width fits in 32 bits, whose signed limit is 2,147,483,647, but twice the width does not.
  b.sector({{{0, 0}, {2000000000, 0}, {2000000000, 2}, {0, 2}}});
  Map map = b.build();
  map.mapversion = 7;
  return map;
}

Map manyholesmap(int32_t holes) {
  MapBuilder b;
  b.sector({square(0, 0, 1 << 20)});
  // The second sector's own outline lies at x = 2,097,152, well clear of the first square, which
  // ends at 1,048,576. The holes below are added to this sector but placed inside the first. Walls
  // come to 4 + 4 + 3 * 2,728 = 8,192.
  std::vector<Loop> loops{square(2 << 20, 0, 4096)};
  for (int32_t i = 0; i < holes; ++i) {
    int32_t x = 1000 + 10000 * (i % 100), y = 1000 + 10000 * (i / 100);
    loops.push_back({{x, y}, {x, y + 500}, {x + 500, y}});  // counter-clockwise: a hole
  }
  b.sector(loops);
  Map map = b.build();
  map.mapversion = 7;
  return map;
}

Map spikesmap(int32_t pairs, int16_t cstat) {
  constexpr int32_t kStep = 64;
  Loop outline;
  for (int32_t i = 0; i < pairs; ++i) {
    Corner base{i * kStep, 0};
    // Three corners a pair make a wall out, a wall back over it and a wall along the base to the
    // next pair. Pair 0 goes (0, 0), (32, 32), (0, 0); the tip points into the sector, whose body
    // lies at positive y.
    outline.insert(outline.end(), {base, {base.x + kStep / 2, kStep / 2}, base});
  }
  int32_t side = pairs * kStep;
  outline.insert(outline.end(), {{side, 0}, {side, side}, {0, side}});
  MapBuilder b;
  walltype traits;
  traits.cstat = cstat;
  b.sector({outline}, {}, traits);
  Map map = b.build();
  map.mapversion = 7;
  return map;
}

Map piecesmap(int32_t pieces) {
  std::vector<Loop> loops;
  // Squares of 1024 at steps of 2048 leave gaps of 1024, so no two pieces touch. Piece 33 starts
  // at (2048, 2048).
  for (int32_t i = 0; i < pieces; ++i)
    loops.push_back(square((i % 32) * 2048, (i / 32) * 2048, 1024));
  MapBuilder b;
  b.sector(loops);
  Map map = b.build();
  map.mapversion = 7;
  return map;
}

Map fanmap(int32_t sectors) {
  constexpr double kRadius = 1 << 20;
  // Neighbouring triangles get their shared rim corner from the same index, so its rounded
  // coordinates agree exactly and the two sides coincide.
  auto rim = [&](int32_t i) {
    double angle = 2 * 3.14159265358979323846 * i / sectors;
    return Corner{static_cast<int32_t>(std::lround(kRadius * std::cos(angle))),
                  static_cast<int32_t>(std::lround(kRadius * std::sin(angle)))};
  };
  MapBuilder b;
  // With y down, the centre, a rim corner and the next one counter-clockwise in x, y run
  // clockwise on the editor's screen: an outline.
  for (int32_t i = 0; i < sectors; ++i) b.sector({{{0, 0}, rim(i), rim((i + 1) % sectors)}});
  Map map = b.build();
  map.mapversion = 7;
  return map;
}

Map bigsectormap() {
  constexpr int32_t kSide = kMaxWalls - 8;  // 8,184 walls round one sector
  MapBuilder b;
  Loop outline;
  // Each side has 8,184 / 4 = 2,046 walls of 64 units, so the square is 130,944 wide. The count
  // must stay a multiple of four for the sides to meet.
  for (int32_t k = 0; k < kSide / 4; ++k) outline.push_back({k * 64, 0});
  for (int32_t k = 0; k < kSide / 4; ++k) outline.push_back({kSide / 4 * 64, k * 64});
  for (int32_t k = 0; k < kSide / 4; ++k) outline.push_back({(kSide / 4 - k) * 64, kSide / 4 * 64});
  for (int32_t k = 0; k < kSide / 4; ++k) outline.push_back({0, (kSide / 4 - k) * 64});
  int16_t only = b.sector({outline});
  Draw draw(1);
  // Coordinates start at 1 and stay below the far side, so no sprite lies on a wall.
  for (int i = 0; i < kMaxSprites; ++i)
    b.sprite(1 + draw.below(kSide / 4 * 64 - 2), 1 + draw.below(kSide / 4 * 64 - 2), only, 1598);
  Map map = b.build();
  map.mapversion = 7;
  return map;
}

Map twiceclaimedmap() {
  constexpr int32_t kHalf = kMaxWalls / 2;
  MapBuilder b;
  Loop outline;
  for (int32_t k = 0; k < kHalf; ++k) outline.push_back({k * 64, (k % 2) * 64});
  b.sector({outline});
  b.sector({outline});
  Map map = b.build();
  // Wall w names wall (w mod 4096) xor 1 of the first sector: 4,096 walls named twice each.
  for (int16_t w = 0; w < map.numwalls(); ++w) {
    // Walls 5 and 4101 both name wall 4. The half is even, so flipping the lowest bit stays within
    // the first sector's walls.
    map.wall(w).nextwall = static_cast<int16_t>((w % kHalf) ^ 1);
    map.wall(w).nextsector = 0;
  }
  map.mapversion = 7;
  return map;
}

Map holedroomsmap() {
  MapBuilder b;
  for (int32_t g = 0; g < 256; ++g) {
    int32_t x = (g % 16) * 20000, y = (g / 16) * 20000;
    std::vector<Loop> loops{square(x, y, 16384)};
    // The last hole ends at x + 14312, inside the 16384 room, and the row ends at y + 2024, clear
    // of the sprites at y + 8000.
    for (int32_t h = 0; h < 7; ++h) loops.push_back(hole(x + 1000 + h * 2048, y + 1000, 1024));
    int16_t room = b.sector(loops);
    for (int32_t k = 0; k < 3; ++k) b.sprite(x + 500 + k * 4000, y + 8000, room, 1598);
  }
  Map map = b.build();
  map.mapversion = 7;
  return map;
}

namespace {

// The walls of the second loop of the last sector that has one: the loop case 1 moves.
std::optional<std::pair<int16_t, std::pair<int, int>>> lastinnerloop(const Map& map) {
  // Sectors are tried from the last down; a map without sectors starts at -1 and gives nullopt.
  for (int16_t s = static_cast<int16_t>(map.numsectors() - 1); s >= 0; --s) {
    const sectortype& sector = map.sector(s);
    int first = sector.wallptr, end = sector.wallptr + sector.wallnum;
    for (int w = first; w < end && map.haswall(w); ++w) {
      // A wall whose point2 does not lie ahead closes the first loop. With loops 16 to 19 and 20
      // to 23, wall 19 points back to 16, and the result is 20 and 23. If it is the sector's last
      // wall, there is no second loop.
      if (map.wall(w).point2 > w || w + 1 >= end) continue;
      // w closes the first loop; the next loop runs from w + 1 to the wall that closes it.
      for (int v = w + 1; v < end && map.haswall(v); ++v) {
        if (map.wall(v).point2 == w + 1) return std::pair{s, std::pair{w + 1, v}};
      }
      // Only the loop right after the first is tried; if it never closes, the search goes on to
      // the sector before.
      break;
    }
  }
  return std::nullopt;
}

// The tile most of the map's sprites show.
int16_t commonspritetile(const Map& map) {
  std::map<int16_t, int> counts;
  for (const spritetype& p : map.sprites) ++counts[p.picnum];
  // Keys are in ascending order and the first maximum wins, so a tie goes to the lowest tile
  // number. Without sprites the tile is 0.
  auto most = std::max_element(counts.begin(), counts.end(),
                               [](auto& a, auto& b) { return a.second < b.second; });
  return most == counts.end() ? int16_t{0} : most->first;
}

}  // namespace

std::vector<std::vector<std::string>> benchcases(const Map& map) {
  // Case 1 moves the last inner loop to the first sector: on the benchmark map, that of the
  // last group's room, the longest shift.
  auto inner = lastinnerloop(map);
  std::string tile = std::to_string(commonspritetile(map));
  std::vector<std::vector<std::string>> cases = {{"0", "0"}};
  // Without an inner loop the list has nine entries, so an entry's position is then not its case
  // number; the first word is.
  if (inner) {
    cases.push_back({"1", "0", std::to_string(inner->first), std::to_string(inner->second.first),
                     std::to_string(inner->second.second)});
  }
  std::vector<std::vector<std::string>> rest = {{"2", "100", "5"}, {"3", tile}, {"4", tile, "1599"},
                                                {"5", tile},       {"6"},       {"7"},
                                                {"8", "1"},        {"9"}};
  cases.insert(cases.end(), rest.begin(), rest.end());
  return cases;
}

std::vector<GrowthShape> growthshapes() {
  // The builder is a plain function pointer, so the lambdas may capture nothing. The spikes need
  // one because a default argument is not part of a function's type.
  return {
      {"spikes (zero-width pairs in one sector)", [](int32_t n) { return spikesmap(n); }, 2728},
      {"blocking spikes (each given a sector)",
       [](int32_t n) { return spikesmap(n, kBlockingWall); }, 1023},
      {"holes (holes that lie in another sector)", [](int32_t n) { return manyholesmap(n); }, 2728},
      {"pieces (one sector in separate squares)", piecesmap, 1023},
      {"fan (thin sectors round one corner)", fanmap, 1024},
  };
}

}  // namespace torvanel
