// The one-line description of a sprite printed by cases 3, 4, 5 and 6.
#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>
#include <system_error>

#include "sprites/sprites.h"

namespace torvanel {
namespace {

// Builds the line by hand in a fixed buffer: listings print it for thousands of sprites, and
// printf costs ten times as much per line. The longest line, with the prefix "deleting " and
// every number at its widest, is 96 bytes; the buffer never overflows, whatever is asked.
class Line {
 public:
  Line& text(std::string_view piece) {
    size_t n = std::min(piece.size(), static_cast<size_t>(std::end(text_) - end_));
    end_ = std::copy_n(piece.data(), n, end_);
    return *this;
  }
  Line& number(long value) {
    auto [end, error] = std::to_chars(end_, std::end(text_), value);
    if (error == std::errc()) end_ = end;
    return *this;
  }
  std::string_view view() const { return {text_, static_cast<size_t>(end_ - text_)}; }

 private:
  char text_[128];
  char* end_ = text_;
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
