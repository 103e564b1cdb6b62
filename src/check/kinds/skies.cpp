// Parallax ceilings and floors on WAD2MAP's sky, tile 114, which is no sky of the game: it
// draws the tile as a plain picture around the horizon. --fix gives them the sky tile --sky
// names, CLOUDYOCEAN (78) by default: one picture all round with its own horizon, as Doom's
// sky is. A parallax surface on any other tile is a mapper's choice, kept.
#include <map>

#include "base/outcome.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/kinds/kinds.h"
#include "game/rules.h"

namespace torvanel::check {
namespace {

struct Surface {
  const char* name;  // "ceiling", "floor"
  int16_t sectortype::*picnum;
  int16_t sectortype::*stat;
};
constexpr Surface kSurfaces[] = {{"ceiling", &sectortype::ceilingpicnum, &sectortype::ceilingstat},
                                 {"floor", &sectortype::floorpicnum, &sectortype::floorstat}};

// The parallax surfaces of one kind on WAD2MAP's sky, by tile.
std::map<int16_t, std::vector<int16_t>> skyless(const Map& map, const Surface& surface) {
  std::map<int16_t, std::vector<int16_t>> found;
  for (int16_t s = 0; s < map.numsectors(); ++s) {
    const sectortype& sector = map.sector(s);
    if ((sector.*surface.stat & kParallax) != 0 && sector.*surface.picnum == kWad2mapSky)
      found[sector.*surface.picnum].push_back(s);
  }
  return found;
}

// "1 parallax floor", "48 parallax ceilings".
std::string counted(const std::vector<int16_t>& sectors, const Surface& surface) {
  return format("%zu parallax %s%s", sectors.size(), surface.name, sectors.size() == 1 ? "" : "s");
}

}  // namespace

Group skies(MapFacts& facts) {
  Group group{Kind::skies, {}, {}, {}};
  for (const Surface& surface : kSurfaces) {
    for (const auto& [tile, sectors] : skyless(facts.map(), surface)) {
      group.findings.push_back({format("%s on tile %d, which is no sky of the game",
                                       counted(sectors, surface).c_str(), tile),
                                records(Table::sectors, sectors)});
    }
  }
  return group;
}

bool mendskies(Fixing& fixing) {
  Map& map = fixing.map();
  int16_t sky = fixing.options().sky;
  for (const Surface& surface : kSurfaces) {
    for (const auto& [tile, sectors] : skyless(map, surface)) {
      for (int16_t s : sectors) map.sectors[static_cast<size_t>(s)].*surface.picnum = sky;
      std::string what = format("%s on tile %d given the sky tile %d",
                                counted(sectors, surface).c_str(), tile, sky);
      fixing.mend(Kind::skies, identities(fixing, Table::sectors, sectors),
                  [what](const auto&) { return what; });
    }
  }
  return false;
}

}  // namespace torvanel::check
