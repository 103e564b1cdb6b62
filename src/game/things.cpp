// The table of Doom's things, read from its text.
#include "game/things.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/ascii.h"
#include "base/decimal.h"
#include "base/outcome.h"
#include "map/tags.h"

namespace torvanel {
namespace {

// Parses a text table into rows of sprite fields, looks rows up by name, and recognises and
// rewrites sprites. Each line is cut at its '#', split into words and checked field by field, and
// the first bad line stops the whole read. A finished row is later copied onto a sprite.
constexpr std::array<std::string_view, 8> kClassNames = {
    "monster", "weapon", "ammo", "health", "armour", "powerup", "key", "decoration"};

// The row's fields after its name and class, each within its range, or what is wrong.
struct Field {
  const char* what;
  int32_t low, high;
};
// The order is that of the columns in the text, and readrow picks its values by the same index, so
// a change here must be made there too.
constexpr std::array<Field, 8> kFields = {{{"tile", 0, kLastTile},
                                           {"lotag", INT16_MIN, INT16_MAX},
                                           {"pal", 0, 255},
                                           {"cstat", INT16_MIN, INT16_MAX},
                                           {"shade", -128, 127},
                                           {"xrepeat", 0, 255},
                                           {"yrepeat", 0, 255},
                                           {"clipdist", 0, 255}}};

// The words of a line, split at spaces and tabs.
std::vector<std::string_view> wordsof(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (true) {
    // Counting '\r' as a separator keeps a line ending in "\r\n" from yielding an extra word.
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string_view::npos) return words;
    size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
}

// `words` must hold at least the name; readthings skips lines without words before calling this.
ThingRow readrow(const std::vector<std::string_view>& words, std::string why,
                 const std::string& where) {
  ThingRow row;
  row.name = asciiupper(words[0]);
  row.why = std::move(why);
  // A row with only a name gets an empty class word, which matches no class and so stops below.
  std::string_view word = words.size() > 1 ? words[1] : std::string_view();
  size_t kind = 0;
  while (kind < kClassNames.size() && kClassNames[kind] != word) ++kind;
  if (kind == kClassNames.size()) stop(where + ": " + std::string(word) + " is no class of thing");
  // The cast holds only while kClassNames lists the classes in the order of ThingClass: "key" is
  // found at 6, the value of ThingClass::key.
  row.kind = static_cast<ThingClass>(kind);
  std::array<int32_t, kFields.size()> values{};
  for (size_t i = 0; i < kFields.size(); ++i) {
    // The fields start at the third word. A missing one is treated like a bad number, so a short
    // row stops at its first absent field.
    auto n = i + 2 < words.size() ? wholenumber(words[i + 2]) : std::nullopt;
    if (!n || *n < kFields[i].low || *n > kFields[i].high)
      stop(format("%s: the %s takes a number from %d to %d", where.c_str(), kFields[i].what,
                  kFields[i].low, kFields[i].high));
    values[i] = *n;
  }
  if (words.size() > kFields.size() + 2)
    stop(where + ": " + std::string(words[kFields.size() + 2]) + " is one field too many");
  row.tile = static_cast<int16_t>(values[0]);
  row.lotag = static_cast<int16_t>(values[1]);
  // Going through uint8_t keeps the byte's bits: a pal of 200 is stored as -56.
  row.pal = static_cast<int8_t>(static_cast<uint8_t>(values[2]));
  row.cstat = static_cast<int16_t>(values[3]);
  row.shade = static_cast<int8_t>(values[4]);
  row.xrepeat = static_cast<uint8_t>(values[5]);
  row.yrepeat = static_cast<uint8_t>(values[6]);
  row.clipdist = static_cast<int8_t>(static_cast<uint8_t>(values[7]));
  return row;
}

}  // namespace

std::string_view nameof(ThingClass kind) {
  return kClassNames[static_cast<size_t>(kind)];
}

std::string_view describe(ThingClass kind) {
  constexpr std::array<std::string_view, kClassNames.size()> kWhat = {
      "a monster", "a weapon", "ammunition", "health", "armour", "a power-up", "a key", "scenery"};
  return kWhat[static_cast<size_t>(kind)];
}

// The pointer leads into `rows`, so adding a row may leave it dangling.
const ThingRow* ThingTable::find(std::string_view name) const {
  for (const ThingRow& row : rows) {
    if (asciiequal(row.name, name)) return &row;
  }
  return nullptr;
}

ThingTable readthings(std::string_view text, const std::string& source) {
  ThingTable table;
  int number = 0;
  for (size_t at = 0; at < text.size();) {
    // A last line without a newline ends at the text's end; `at` then passes the size and the loop
    // finishes.
    size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    size_t hash = std::min(line.find('#'), line.size());
    auto words = wordsof(line.substr(0, hash));
    if (words.empty()) continue;  // a comment or a blank line
    // Without a '#', `hash` is the line's length and hash + 1 would lie past the end, where substr
    // throws; the min gives an empty reason instead.
    std::string_view why = line.substr(std::min(hash + 1, line.size()));
    why.remove_prefix(std::min(why.find_first_not_of(' '), why.size()));
    std::string where = format("%s, line %d", source.c_str(), number);
    ThingRow row = readrow(words, std::string(why), where);
    if (table.find(row.name)) stop(where + ": " + row.name + " has a row already");
    table.rows.push_back(std::move(row));
  }
  return table;
}

bool wad2mapframe(std::string_view name) {
  // The binary search needs kWad2mapFrames sorted and in upper case, which is why the name is
  // raised first.
  return std::binary_search(kWad2mapFrames.begin(), kWad2mapFrames.end(), asciiupper(name));
}

bool wad2mapsprite(const Map& map, const spritetype& sprite) {
  // The sector number is checked before it is used to fetch the floor; a sprite in no sector is
  // never a match.
  bool onfloor = map.hassector(sprite.sectnum) && sprite.z == map.sector(sprite.sectnum).floorz;
  return onfloor && sprite.cstat == 0 && sprite.shade == 0 && sprite.pal == 0 &&
         sprite.clipdist == 32 && sprite.xrepeat == 64 && sprite.yrepeat == 64 &&
         sprite.xoffset == 0 && sprite.yoffset == 0 && sprite.statnum == 0 && sprite.owner == 0 &&
         sprite.xvel == 0 && sprite.yvel == 0 && sprite.zvel == 0 && sprite.lotag == 0 &&
         sprite.hitag == 0 && sprite.extra == -1;
}

// Position, sector, hitag and the other fields the row lacks stay as they were. The old picnum is
// lost, so a caller that needs it must read it first.
void becomething(spritetype& sprite, const ThingRow& row) {
  sprite.picnum = row.tile;
  sprite.lotag = row.lotag;
  sprite.pal = row.pal;
  sprite.cstat = row.cstat;
  sprite.shade = row.shade;
  sprite.xrepeat = row.xrepeat;
  sprite.yrepeat = row.yrepeat;
  sprite.clipdist = row.clipdist;
  sprite.owner = -1;
}

}  // namespace torvanel
