// Formatting of the tools' texts.
#include "base/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace torvanel {
namespace {

// One formatting pass for the usual short line; a second only for a longer text.
__attribute__((format(printf, 1, 0))) std::string printfformat(const char* fmt, va_list args) {
  va_list again;
  va_copy(again, args);
  char line[256];
  int size = std::vsnprintf(line, sizeof line, fmt, args);
  std::string text;
  if (size < static_cast<int>(sizeof line)) {
    text.assign(line, static_cast<size_t>(std::max(size, 0)));
  } else {
    text.resize(static_cast<size_t>(size));
    std::vsnprintf(text.data(), text.size() + 1, fmt, again);
  }
  va_end(again);
  return text;
}

// The conversions that the tools' texts use, which are formatted here without the C
// library's general machinery: a check's report formats a line or more per finding.
enum class Conversion { percent, integer, longinteger, size, text, fixed, other };

struct Placeholder {
  Conversion conversion = Conversion::other;
  int precision = 0;          // the digits after the point, for fixed
  const char* end = nullptr;  // just past the placeholder
};

// The placeholder that starts at p, just past its '%'.
Placeholder placeholderat(const char* p) {
  switch (*p) {
    case '%':
      return {Conversion::percent, 0, p + 1};
    case 'd':
      return {Conversion::integer, 0, p + 1};
    case 's':
      return {Conversion::text, 0, p + 1};
    case 'l':
      return p[1] == 'd' ? Placeholder{Conversion::longinteger, 0, p + 2} : Placeholder{};
    case 'z':
      return p[1] == 'u' ? Placeholder{Conversion::size, 0, p + 2} : Placeholder{};
    case '.':
      if (p[1] >= '0' && p[1] <= '9' && p[2] == 'f') return {Conversion::fixed, p[1] - '0', p + 3};
      return {};
    default:
      return {};
  }
}

// The text being formatted, in a line on the stack: a line of the report fits, and a text
// that does not is left to printf whole.
class Line {
 public:
  bool append(const char* from, size_t count) {
    if (count > sizeof text_ - size_) return false;
    std::memcpy(text_ + size_, from, count);
    size_ += count;
    return true;
  }
  bool append(const char* from, const char* to) {
    return append(from, static_cast<size_t>(to - from));
  }
  // A number's digits, written in place, in to_chars' `form`.
  template <typename Number, typename... Form>
  bool number(Number value, Form... form) {
    auto [end, error] = std::to_chars(text_ + size_, text_ + sizeof text_, value, form...);
    size_ = static_cast<size_t>(end - text_);
    return error == std::errc{};
  }
  void appendto(std::string& text) const { text.append(text_, size_); }

 private:
  char text_[256];
  size_t size_ = 0;
};

// to_chars rounds a fixed conversion as printf does, exactly; infinities and NaNs, and any
// number too long for the line, are left to printf.
bool appendfixed(Line& line, double value, int precision) {
  return std::isfinite(value) && line.number(value, std::chars_format::fixed, precision);
}

bool appendconversion(Line& line, const Placeholder& held, va_list& args) {
  switch (held.conversion) {
    case Conversion::percent:
      return line.append("%", 1);
    case Conversion::integer:
      return line.number(va_arg(args, int));
    case Conversion::longinteger:
      return line.number(va_arg(args, long));
    case Conversion::size:
      return line.number(va_arg(args, size_t));
    case Conversion::text: {
      const char* words = va_arg(args, const char*);
      return words != nullptr && line.append(words, std::strlen(words));
    }
    case Conversion::fixed:
      return appendfixed(line, va_arg(args, double), held.precision);
    case Conversion::other:
      return false;
  }
  return false;
}

// The text in one pass over the format, into `line`; false when a conversion of another kind,
// or the text's length, needs printf.
bool formatted(Line& line, const char* fmt, va_list& args) {
  const char* p = fmt;
  for (const char* at = strchrnul(p, '%'); line.append(p, at); at = strchrnul(p, '%')) {
    if (*at == '\0') return true;
    Placeholder held = placeholderat(at + 1);
    if (!appendconversion(line, held, args)) return false;
    p = held.end;
  }
  return false;
}

// Adds the text to `text` in one pass over the format; false, and `text` as it was, when a
// conversion or the text's length needs printf. Consumes `args`.
bool appendformatted(std::string& text, const char* fmt, va_list& args) {
  Line line;
  if (!formatted(line, fmt, args)) return false;
  line.appendto(text);
  return true;
}

}  // namespace

// The formatting pass reads the arguments as they are, and printf gets them started again (or
// a copy, for a list from a caller). A copy made first would read the list that va_start has
// just written in a piece wider than its fields were written in, and wait for those writes to
// land: a stall on every text, a twentieth of a check of twiceclaimed.
std::string vformat(const char* fmt, va_list args) {
  va_list once;
  va_copy(once, args);
  std::string text;
  bool done = appendformatted(text, fmt, once);
  va_end(once);
  if (!done) text = printfformat(fmt, args);
  return text;
}

std::string format(const char* fmt, ...) {
  std::string text;
  va_list args;
  va_start(args, fmt);
  bool done = appendformatted(text, fmt, args);
  va_end(args);
  if (done) return text;
  va_start(args, fmt);
  text = printfformat(fmt, args);
  va_end(args);
  return text;
}

void appendformat(std::string& text, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  bool done = appendformatted(text, fmt, args);
  va_end(args);
  if (done) return;
  va_start(args, fmt);
  text += printfformat(fmt, args);
  va_end(args);
}

}  // namespace torvanel
