// Formatting of the tools' texts.
#include "base/format.h"

#include <algorithm>
#include <cstdio>

namespace torvanel {

// One formatting pass for the usual short line; a second only for a longer text.
std::string vformat(const char* fmt, va_list args) {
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

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = vformat(fmt, args);
  va_end(args);
  return text;
}

}  // namespace torvanel
