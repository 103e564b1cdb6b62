// The one-line description of a sprite printed by cases 3, 4, 5 and 6.
#include <charconv>
#include <string>

#include "sprites/sprites.h"

namespace torvanel {
namespace {

// Builds the line by hand: listings print it for thousands of sprites, and printf costs ten
// times as much per line.
class Line {
 public:
  Line() { text_.reserve(96); }
  Line& text(std::string_view piece) {
    text_ += piece;
    return *this;
  }
  Line& number(long value) {
    char digits[24];
    text_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    return *this;
  }
  std::string_view view() const { return text_; }

 private:
  std::string text_;
};

}  // namespace

void spritereport(Console& console, const char* prefix, int16_t number, const spritetype& s) {
  // "\n%ssprite %d (%ld,%ld,%ld) sect %d, hi %d, lo %d ": hi before lo, although the record
  // stores lotag first.
  Line line;
  line.text("\n").text(prefix).text("sprite ").number(number);
  line.text(" (").number(s.x).text(",").number(s.y).text(",").number(s.z);
  line.text(") sect ").number(s.sectnum).text(", hi ").number(s.hitag);
  line.text(", lo ").number(s.lotag).text(" ");
  console.print(line.view());
}

}  // namespace torvanel
