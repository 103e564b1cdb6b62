// Doom's things as the game's sprites: the table that says, for each sprite frame WAD2MAP puts
// on a Doom thing (or each Doom thing type), which tile and fields of the game stand for it,
// and the fields by which a sprite is known as one that WAD2MAP made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/map.h"

namespace torvanel {

enum class ThingClass { monster, weapon, ammo, health, armour, powerup, key, decoration };
std::string_view nameof(ThingClass kind);

// One row of the table: the Doom name it stands for (a sprite frame, or a thing type as a
// number), and the fields a sprite of it is given.
struct ThingRow {
  std::string name;
  ThingClass kind = ThingClass::decoration;
  int16_t tile = 0;
  int16_t lotag = 0;
  int8_t pal = 0;
  int16_t cstat = 0;
  int8_t shade = 0;
  uint8_t xrepeat = 0;
  uint8_t yrepeat = 0;
  int8_t clipdist = 0;  // the byte as the file holds it (164 is -92)
  std::string why;
};

struct ThingTable {
  std::vector<ThingRow> rows;
  // The row of a frame name (compared without ASCII case) or type, or none.
  const ThingRow* find(std::string_view name) const;
};

// The table written in `text` (see things.txt): Stop, naming `source` and the line, when a
// row is not one, a field is out of its range or a name comes twice.
ThingTable readthings(std::string_view text, const std::string& source);

// The table built into the program, as the project keeps it.
std::string_view builtinthings();

// A sprite with every field WAD2MAP gives the sprites it makes from Doom's things, its
// picnum aside: the editor's new sprites differ in owner (-1), the game's in most fields.
bool wad2mapsprite(const Map& map, const spritetype& sprite);

// The sprite given the row's tile and fields, and owner -1 as the editor writes it, so that
// it is no longer one of WAD2MAP's.
void becomething(spritetype& sprite, const ThingRow& row);

}  // namespace torvanel
