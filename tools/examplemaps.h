// The example maps that the project ships under examples/, built from corners so that their
// bytes can be rebuilt and checked.
#pragma once

#include "map/map.h"

namespace torvanel {

// The help screen's picture for case 1: triangular sector 4 owns walls 5..7; square sector 5
// owns its own walls 8..11 and the loop 12..15 around sector 8 (walls 30..33), which lies in
// sector 4; sector 6 (walls 16..20) faces wall 9 with wall 20. `torvanel case1.map 1 4 5 12 15`
// repairs it.
Map helpcase1map();

// Two rooms joined by a door, an elevator platform in the second room, a small closet on a
// lower floor, sprites (one filed under the wrong sector) and tile-0 surfaces.
Map demomap();

}  // namespace torvanel
