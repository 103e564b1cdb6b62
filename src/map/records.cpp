// Decoding and encoding of the three map records, every field at its byte offset in the file.
#include "map/bytes.h"
#include "map/map.h"

namespace torvanel {

sectortype decodesector(std::span<const uint8_t> b) {
  sectortype s;
  s.wallptr = get16(b, 0);
  s.wallnum = get16(b, 2);
  s.ceilingz = get32(b, 4);
  s.floorz = get32(b, 8);
  s.ceilingstat = get16(b, 12);
  s.floorstat = get16(b, 14);
  s.ceilingpicnum = get16(b, 16);
  s.ceilingheinum = get16(b, 18);
  s.ceilingshade = get8(b, 20);
  s.ceilingpal = get8(b, 21);
  s.ceilingxpanning = get8(b, 22);
  s.ceilingypanning = get8(b, 23);
  s.floorpicnum = get16(b, 24);
  s.floorheinum = get16(b, 26);
  s.floorshade = get8(b, 28);
  s.floorpal = get8(b, 29);
  s.floorxpanning = get8(b, 30);
  s.floorypanning = get8(b, 31);
  s.visibility = get8(b, 32);
  s.filler = get8(b, 33);
  s.lotag = get16(b, 34);
  s.hitag = get16(b, 36);
  s.extra = get16(b, 38);
  return s;
}

void encodesector(const sectortype& s, std::span<uint8_t> b) {
  put16(b, 0, s.wallptr);
  put16(b, 2, s.wallnum);
  put32(b, 4, s.ceilingz);
  put32(b, 8, s.floorz);
  put16(b, 12, s.ceilingstat);
  put16(b, 14, s.floorstat);
  put16(b, 16, s.ceilingpicnum);
  put16(b, 18, s.ceilingheinum);
  put8(b, 20, s.ceilingshade);
  put8(b, 21, s.ceilingpal);
  put8(b, 22, s.ceilingxpanning);
  put8(b, 23, s.ceilingypanning);
  put16(b, 24, s.floorpicnum);
  put16(b, 26, s.floorheinum);
  put8(b, 28, s.floorshade);
  put8(b, 29, s.floorpal);
  put8(b, 30, s.floorxpanning);
  put8(b, 31, s.floorypanning);
  put8(b, 32, s.visibility);
  put8(b, 33, s.filler);
  put16(b, 34, s.lotag);
  put16(b, 36, s.hitag);
  put16(b, 38, s.extra);
}

walltype decodewall(std::span<const uint8_t> b) {
  walltype w;
  w.x = get32(b, 0);
  w.y = get32(b, 4);
  w.point2 = get16(b, 8);
  w.nextwall = get16(b, 10);
  w.nextsector = get16(b, 12);
  w.cstat = get16(b, 14);
  w.picnum = get16(b, 16);
  w.overpicnum = get16(b, 18);
  w.shade = get8(b, 20);
  w.pal = get8(b, 21);
  w.xrepeat = get8(b, 22);
  w.yrepeat = get8(b, 23);
  w.xpanning = get8(b, 24);
  w.ypanning = get8(b, 25);
  w.lotag = get16(b, 26);
  w.hitag = get16(b, 28);
  w.extra = get16(b, 30);
  return w;
}

void encodewall(const walltype& w, std::span<uint8_t> b) {
  put32(b, 0, w.x);
  put32(b, 4, w.y);
  put16(b, 8, w.point2);
  put16(b, 10, w.nextwall);
  put16(b, 12, w.nextsector);
  put16(b, 14, w.cstat);
  put16(b, 16, w.picnum);
  put16(b, 18, w.overpicnum);
  put8(b, 20, w.shade);
  put8(b, 21, w.pal);
  put8(b, 22, w.xrepeat);
  put8(b, 23, w.yrepeat);
  put8(b, 24, w.xpanning);
  put8(b, 25, w.ypanning);
  put16(b, 26, w.lotag);
  put16(b, 28, w.hitag);
  put16(b, 30, w.extra);
}

spritetype decodesprite(std::span<const uint8_t> b) {
  spritetype s;
  s.x = get32(b, 0);
  s.y = get32(b, 4);
  s.z = get32(b, 8);
  s.cstat = get16(b, 12);
  s.picnum = get16(b, 14);
  s.shade = get8(b, 16);
  s.pal = get8(b, 17);
  s.clipdist = get8(b, 18);
  s.filler = get8(b, 19);
  s.xrepeat = getu8(b, 20);
  s.yrepeat = getu8(b, 21);
  s.xoffset = get8(b, 22);
  s.yoffset = get8(b, 23);
  s.sectnum = get16(b, 24);
  s.statnum = get16(b, 26);
  s.ang = get16(b, 28);
  s.owner = get16(b, 30);
  s.xvel = get16(b, 32);
  s.yvel = get16(b, 34);
  s.zvel = get16(b, 36);
  s.lotag = get16(b, 38);
  s.hitag = get16(b, 40);
  s.extra = get16(b, 42);
  return s;
}

void encodesprite(const spritetype& s, std::span<uint8_t> b) {
  put32(b, 0, s.x);
  put32(b, 4, s.y);
  put32(b, 8, s.z);
  put16(b, 12, s.cstat);
  put16(b, 14, s.picnum);
  put8(b, 16, s.shade);
  put8(b, 17, s.pal);
  put8(b, 18, s.clipdist);
  put8(b, 19, s.filler);
  putu8(b, 20, s.xrepeat);
  putu8(b, 21, s.yrepeat);
  put8(b, 22, s.xoffset);
  put8(b, 23, s.yoffset);
  put16(b, 24, s.sectnum);
  put16(b, 26, s.statnum);
  put16(b, 28, s.ang);
  put16(b, 30, s.owner);
  put16(b, 32, s.xvel);
  put16(b, 34, s.yvel);
  put16(b, 36, s.zvel);
  put16(b, 38, s.lotag);
  put16(b, 40, s.hitag);
  put16(b, 42, s.extra);
}

}  // namespace torvanel
