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

// The text being formatted: on the stack while it is as short as a line of the report, so that
// it is allocated once, at its size.
class Text {
 public:
  void append(const char* from, size_t count) {
    if (longer_.empty() && size_ + count <= sizeof line_) {
      std::memcpy(line_ + size_, from, count);
      size_ += count;
      return;
    }
    if (longer_.empty()) longer_.assign(line_, size_);
    longer_.append(from, count);
  }
  void append(const char* from, const char* to) { append(from, static_cast<size_t>(to - from)); }
  std::string take() { return longer_.empty() ? std::string(line_, size_) : std::move(longer_); }

 private:
  char line_[256];
  size_t size_ = 0;
  std::string longer_;
};

template <typename Number>
void appendnumber(Text& text, Number value) {
  char digits[24];
  text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// to_chars rounds a fixed conversion as printf does, exactly; infinities and NaNs, and any
// number too long for the buffer, go to printf itself.
void appendfixed(Text& text, double value, int precision) {
  char digits[128];
  if (std::isfinite(value)) {
    auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
    if (error == std::errc{}) {
      text.append(digits, end);
      return;
    }
  }
  int size = std::snprintf(digits, sizeof digits, "%.*f", precision, value);
  if (size < static_cast<int>(sizeof digits)) {
    text.append(digits, static_cast<size_t>(std::max(size, 0)));
    return;
  }
  std::string longer(static_cast<size_t>(size), '\0');
  std::snprintf(longer.data(), longer.size() + 1, "%.*f", precision, value);
  text.append(longer.data(), longer.size());
}

void appendconversion(Text& text, const Placeholder& held, va_list& args) {
  switch (held.conversion) {
    case Conversion::percent:
      text.append("%", 1);
      break;
    case Conversion::integer:
      appendnumber(text, va_arg(args, int));
      break;
    case Conversion::longinteger:
      appendnumber(text, va_arg(args, long));
      break;
    case Conversion::size:
      appendnumber(text, va_arg(args, size_t));
      break;
    case Conversion::text:
      if (const char* words = va_arg(args, const char*)) text.append(words, std::strlen(words));
      break;
    case Conversion::fixed:
      appendfixed(text, va_arg(args, double), held.precision);
      break;
    case Conversion::other:
      break;
  }
}

}  // namespace

// One pass over the format; a conversion of another kind hands the whole text to printf.
std::string vformat(const char* fmt, va_list args) {
  va_list rest;
  va_copy(rest, args);
  Text text;
  const char* p = fmt;
  for (const char* at = std::strchr(p, '%'); at != nullptr; at = std::strchr(p, '%')) {
    text.append(p, at);
    Placeholder held = placeholderat(at + 1);
    if (held.conversion == Conversion::other) {
      va_end(rest);
      return printfformat(fmt, args);
    }
    appendconversion(text, held, rest);
    p = held.end;
  }
  text.append(p, std::strlen(p));
  va_end(rest);
  return text.take();
}

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = vformat(fmt, args);
  va_end(args);
  return text;
}

}  // namespace torvanel
