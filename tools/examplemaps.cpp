// The example maps.
#include "examplemaps.h"

#include "mapbuilder.h"

namespace torvanel {
namespace {

// Builds two fixed maps through MapBuilder, with room and plainwalls supplying the common sector
// and wall fields. Call order matters, since it fixes the sector and wall numbers. Two-sided walls
// are not linked by hand: neighbouring sectors repeat the same corners exactly, and build joins
// the edges that run opposite ways.
sectortype room(int32_t floorz, int32_t ceilingz, int16_t floorpic, int16_t ceilingpic) {
  sectortype s;
  s.floorz = floorz;
  s.ceilingz = ceilingz;
  s.floorpicnum = floorpic;
  s.ceilingpicnum = ceilingpic;
  s.extra = -1;
  return s;
}

walltype plainwalls(int16_t picnum) {
  walltype w;
  w.picnum = picnum;
  w.xrepeat = 8;
  w.yrepeat = 8;
  w.extra = -1;
  return w;
}

}  // namespace

Map helpcase1map() {
  MapBuilder b;
  // All nine sectors are reserved before any wall exists, so the walls can be laid in the order 0,
  // 4, 5, 6, 7, 8, 1, 2, 3. That gives sector 0 walls 0..4, sector 7 walls 21..29 and sectors 1 to
  // 3 walls 34..45.
  for (int i = 0; i <= 8; ++i) b.newsector(room(8192, -8192, 111, 110));
  b.walls(0, {{{0, 8192}, {1024, 8192}, {1536, 8704}, {1024, 9216}, {0, 9216}}}, plainwalls(100));
  b.walls(4, {{{0, 0}, {3072, 3072}, {0, 3072}}}, plainwalls(100));
  b.walls(5, {square(4096, 0, 1024), hole(512, 1536, 512)}, plainwalls(100));
  b.walls(6, {{{5120, 0}, {6144, 0}, {6656, 512}, {6144, 1024}, {5120, 1024}}}, plainwalls(100));
  b.walls(7,
          {{{8192, 0},
            {9216, 0},
            {9728, 512},
            {9728, 1024},
            {9216, 1536},
            {8704, 1536},
            {8192, 1280},
            {7936, 768},
            {7936, 256}}},
          plainwalls(100));
  b.walls(8, {square(512, 1536, 512)}, plainwalls(100));
  b.walls(1, {square(2048, 8192, 1024)}, plainwalls(100));
  b.walls(2, {square(4096, 8192, 1024)}, plainwalls(100));
  b.walls(3, {square(6144, 8192, 1024)}, plainwalls(100));
  Map& header = b.header();
  header.mapversion = 7;
  header.posx = 512;
  header.posy = 2560;
  header.cursectnum = 4;
  b.sprite(512, 2560, 4, 1);
  return b.build();
}

Map demomap() {
  MapBuilder b;
  // Room 0 on the left, the door 1 in the wall between, room 2 on the right with the elevator
  // platform 3 standing in it, and the low closet 4 below room 0.
  int16_t west = b.sector(
      {{{0, 0}, {2048, 0}, {2048, 768}, {2048, 1280}, {2048, 2048}, {256, 2048}, {0, 2048}}},
      room(8192, -8192, 0, 0), plainwalls(0));
  // Floor and ceiling share one height, so the door starts closed.
  sectortype doortraits = room(8192, 8192, 104, 104);
  doortraits.lotag = 20;
  // The west room has corners at y 768 and 1280 so that one of its walls is exactly this sector's
  // left edge reversed; a single wall from 0 to 2048 would match nothing and stay one-sided.
  b.sector({{{2048, 768}, {2112, 768}, {2112, 1280}, {2048, 1280}}}, doortraits, plainwalls(104));
  int16_t east =
      b.sector({{{2112, 0}, {4160, 0}, {4160, 2048}, {2112, 2048}, {2112, 1280}, {2112, 768}},
                hole(2624, 512, 512)},
               room(8192, -8192, 111, 0), plainwalls(0));
  // Larger z is lower, so floor 6144 stands 2048 above the east room's 8192.
  sectortype lifttraits = room(6144, -8192, 112, 110);
  lifttraits.lotag = 16;
  int16_t lift = b.sector({square(2624, 512, 512)}, lifttraits, plainwalls(103));
  int16_t closet = b.sector({{{0, 2048}, {256, 2048}, {256, 2304}, {0, 2304}}}, room(9216, 0, 0, 0),
                            plainwalls(0));
  Map& header = b.header();
  header.mapversion = 7;
  header.posx = 1024;
  header.posy = 1024;
  header.posz = 8192;
  header.cursectnum = west;
  b.sprite(1024, 1024, west, 1);
  b.sprite(512, 512, west, 1598);
  b.sprite(1536, 512, west, 1598);
  b.sprite(3584, 1536, west, 1598);  // stands in the east room but is filed under the west
  b.sprite(3584, 512, east, 1604);
  // This point is the middle of the platform's square, which the east room leaves out as a hole.
  b.sprite(2880, 768, lift, 1604);
  b.sprite(128, 2176, closet, 1608);
  return b.build();
}

}  // namespace torvanel
