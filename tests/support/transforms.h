// Changes to a map that keep the game it plays: the map mirrored with every loop reversed,
// turned by quarter turns, each loop started at another wall, the loops of a sector, the
// sectors or the sprites in another order. What the engine does with the map, and so what a
// mend should make of it, must not depend on them.
#pragma once

#include <string>
#include <vector>

#include "map/map.h"

namespace torvanel::testing {

enum class Transform {
  mirror,  // x to -x, every loop reversed so that each still runs as it did
  turn90,  // (x, y) to (-y, x), sprites turned with it
  turn180,
  turn270,
  loopstarts,   // each loop starting at its second wall
  looporder,    // each sector's loops in the opposite order
  sectororder,  // the sectors in the opposite order
  spriteorder,  // the sprites in the opposite order
};

inline constexpr Transform kTransforms[] = {
    Transform::mirror,     Transform::turn90,    Transform::turn180,     Transform::turn270,
    Transform::loopstarts, Transform::looporder, Transform::sectororder, Transform::spriteorder};

std::string name(Transform t);

// Whether `t` can be made on the map: the renumbering ones need whole sector ranges in order
// and closed loops, the turns and the mirror coordinates they can negate.
bool applies(const Map& map, Transform t);

// The map changed by `t`; the caller has checked that it applies.
Map transformed(const Map& map, Transform t);

}  // namespace torvanel::testing
