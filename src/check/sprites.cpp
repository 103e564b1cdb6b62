// The findings about sprites and the start position: where each stands, by the rule that a
// point on a wall belongs to every sector that shares the wall, and sprites that the engine
// drops when it loads the map.
#include "base/outcome.h"
#include "check/check.h"
#include "check/geometry.h"

namespace torvanel::check {
namespace {

// The engine keeps a sprite only with a tile it has and a status list it keeps.
constexpr int16_t kLastTile = 30719;
// Status lists count from 0, so statnum 1023 still passes and 1024 is the first that gets a sprite
// dropped.
constexpr int16_t kStatusLists = 1024;

// The text is a predicate without a subject, so each caller's format has to supply the words
// before it, such as "it" or "but".
std::string where(std::optional<int16_t> sector) {
  return sector ? format("stands in sector %d", *sector) : std::string("stands in no sector");
}

}  // namespace

// The tile limit is inclusive and the list limit exclusive: picnum 30719 is kept and 30720
// dropped.
bool dropped(const spritetype& sprite) {
  return sprite.picnum < 0 || sprite.picnum > kLastTile || sprite.statnum >= kStatusLists;
}

// A sprite gives at most one finding, in one of three groups returned in a fixed order: wrong
// sector, dropped, lost. Only the first group ever carries commands.
std::array<Group, 3> spritefindings(const Map& map, const SectorIndex& index) {
  Group sectors{Kind::spritesectors, {}, {}, {}};
  Group drops{Kind::droppedsprites, {}, {}, {}};
  Group lost{Kind::lostsprites, {}, {}, {}};
  for (int16_t p = 0; p < map.numsprites(); ++p) {
    const spritetype& sprite = map.sprite(p);
    Record record{Table::sprites, p};
    // This test comes first, so a dropped sprite gets no second finding about where it stands.
    if (dropped(sprite)) {
      drops.findings.push_back(
          {sprite.picnum < 0 || sprite.picnum > kLastTile
               ? format(
                     "sprite %d: picnum %d lies outside the tiles 0 to %d, so the engine drops it",
                     p, sprite.picnum, kLastTile)
               : format("sprite %d: statnum %d is %d or more, so the engine drops it", p,
                        sprite.statnum, kStatusLists),
           {record}});
      continue;
    }
    Point at = mappoint(sprite.x, sprite.y);
    bool filedinside = map.hassector(sprite.sectnum);
    // When the sprite's own sector can't be read there is nothing to judge its position against,
    // so it is passed over without a finding.
    if (filedinside && !index.readable(sprite.sectnum)) continue;
    // A sectnum outside the map is not handed to the index; -1 goes in its place.
    auto stands = index.fileunder(at, filedinside ? sprite.sectnum : int16_t{-1});
    // An empty optional equals no number, not even -1, so a sprite that stands in no sector always
    // goes on to a finding.
    if (stands == sprite.sectnum) continue;
    if (!filedinside) {
      sectors.findings.push_back(
          {format("sprite %d: sector %d lies outside the %d sectors of the map; it %s", p,
                  sprite.sectnum, map.numsectors(), where(stands).c_str()),
           {record}});
    } else if (stands) {
      sectors.findings.push_back(
          {format("sprite %d at (%ld,%ld) is filed under sector %d but %s", p,
                  static_cast<long>(sprite.x), static_cast<long>(sprite.y), sprite.sectnum,
                  where(stands).c_str()),
           {record}});
    } else {
      lost.findings.push_back({format("sprite %d at (%ld,%ld) is filed under sector %d but %s", p,
                                      static_cast<long>(sprite.x), static_cast<long>(sprite.y),
                                      sprite.sectnum, where(stands).c_str()),
                               {record}});
    }
    // Sprite 7 filed under sector 3 but standing in sector 5 gives "2 7 5". Without a sector to
    // name there is no command, so a lost sprite has only its finding.
    if (stands) sectors.commands.push_back(format("2 %d %d", p, *stands));
  }
  return {std::move(sectors), std::move(drops), std::move(lost)};
}

// Gives at most one finding and no command, unlike the sprite check. An empty group means either
// that the start agrees with cursectnum or that this sector could not be read.
Group start(const Map& map, const SectorIndex& index) {
  Group group{Kind::start, {}, {}, {}};
  Point at = mappoint(map.posx, map.posy);
  bool inside = map.hassector(map.cursectnum);
  if (inside && !index.readable(map.cursectnum)) return group;
  auto stands = index.fileunder(at, inside ? map.cursectnum : int16_t{-1});
  if (stands == map.cursectnum) return group;
  std::vector<Record> records{{Table::header, 0}};
  group.findings.push_back(
      {inside
           ? format("the start position (%ld,%ld) is not inside sector %d, its cursectnum; it %s",
                    static_cast<long>(map.posx), static_cast<long>(map.posy), map.cursectnum,
                    where(stands).c_str())
           : format("cursectnum %d lies outside the %d sectors of the map; the start position "
                    "(%ld,%ld) %s",
                    map.cursectnum, map.numsectors(), static_cast<long>(map.posx),
                    static_cast<long>(map.posy), where(stands).c_str()),
       records});
  return group;
}

}  // namespace torvanel::check
