// The integrity count, from the checker's own checks.
#include "support/integrity.h"

#include "check/check.h"

namespace torvanel::testing {

Integrity integrity(const Map& map) {
  using check::Kind;
  Integrity counted;
  size_t i = 0;
  for (Kind kind : {Kind::sectorranges, Kind::wallloops, Kind::walllinks})
    counted.of[i++] = check::checkkind(map, kind).findings.size();
  for (const spritetype& sprite : map.sprites) counted.of[3] += !map.hassector(sprite.sectnum);
  return counted;
}

}  // namespace torvanel::testing
