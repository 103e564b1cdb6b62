// Doom's things as the game's sprites: the table that says, for each sprite frame WAD2MAP puts
// on a Doom thing (or each Doom thing type), which tile and fields of the game stand for it,
// and the fields by which a sprite is known as one that WAD2MAP made.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/map.h"

namespace torvanel {

enum class ThingClass { monster, weapon, ammo, health, armour, powerup, key, decoration };
// The class as the table names it ("monster"), and as a text says what a thing of it is ("a
// monster", "ammunition").
std::string_view nameof(ThingClass kind);
std::string_view describe(ThingClass kind);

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

// The sprite frames WAD2MAP's own table puts on Doom's things, one per thing type, by name,
// sorted: a sprite's picnum is the IWAD's directory index of one of them. PLAYA1 is the
// deathmatch start's (the player starts get tile 1 instead).
inline constexpr std::array<std::string_view, 106> kWad2mapFrames = {
    "AMMOA0",   "ARM1A0",   "ARM2A0", "BAR1A0", "BBRNA0", "BFUGA0", "BKEYA0", "BON1A0",
    "BON2A0",   "BOS2A1C1", "BOSSA1", "BPAKA0", "BROKA0", "BRS1A0", "BSKUA0", "BSPIA1D1",
    "CANDA0",   "CBRAA0",   "CELLA0", "CELPA0", "CEYEA0", "CLIPA0", "COL1A0", "COL2A0",
    "COL3A0",   "COL4A0",   "COL5A0", "COL6A0", "COLUA0", "CPOSA1", "CSAWA0", "CYBRA1",
    "ELECA0",   "FATTA1",   "FCANA0", "FSKUA0", "GOR1A0", "GOR2A0", "GOR3A0", "GOR4A0",
    "GOR5A0",   "HDB1A0",   "HDB2A0", "HDB3A0", "HDB4A0", "HDB5A0", "HDB6A0", "HEADA1",
    "HEADL0",   "KEENA0",   "LAUNA0", "MEDIA0", "MEGAA0", "MGUNA0", "PAINA1", "PINSA0",
    "PINVA0",   "PLASA0",   "PLAYA1", "PLAYN0", "PLAYW0", "PMAPA0", "POB1A0", "POB2A0",
    "POL1A0",   "POL2A0",   "POL3A0", "POL4A0", "POSSA1", "POSSL0", "PSTRA0", "PVISA0",
    "RKEYA0",   "ROCKA0",   "RSKUA0", "SARGA1", "SARGN0", "SBOXA0", "SGN2A0", "SHELA0",
    "SHOTA0",   "SKELA1D1", "SKULA1", "SMBTA0", "SMGTA0", "SMITA0", "SMRTA0", "SOULA0",
    "SPIDA1D1", "SPOSA1",   "SPOSL0", "SSWVA1", "STIMA0", "SUITA0", "TBLUA0", "TGRNA0",
    "TLMPA0",   "TLP2A0",   "TRE1A0", "TRE2A0", "TREDA0", "TROOA1", "TROOM0", "VILEA1D1",
    "YKEYA0",   "YSKUA0",
};
inline constexpr std::string_view kDeathmatchFrame = "PLAYA1";
// Whether the name is one of them, compared without ASCII case.
bool wad2mapframe(std::string_view name);

// A sprite with every field WAD2MAP gives the sprites it makes from Doom's things, its
// picnum aside: the editor's new sprites differ in owner (-1), the game's in most fields.
bool wad2mapsprite(const Map& map, const spritetype& sprite);

// The sprite given the row's tile and fields, and owner -1 as the editor writes it, so that
// it is no longer one of WAD2MAP's.
void becomething(spritetype& sprite, const ThingRow& row);

}  // namespace torvanel
