// The pager and the confirmation step, and the formatted print shared by every operation.
#include "driver/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "driver/outcome.h"

namespace torvanel {
namespace {

// One formatting pass for the usual short line; a second only for a longer text.
__attribute__((format(printf, 1, 0))) std::string vformat(const char* fmt, va_list args) {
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

}  // namespace

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = vformat(fmt, args);
  va_end(args);
  return text;
}

void Console::printf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  print(vformat(fmt, args));
  va_end(args);
}

void pause(Console& console) {
  console.print("\n---- More ----");
  if (console.pagewaits()) console.readkey();
}

void more(Console& console, int16_t& c) {
  if (c % 23 == 0) pause(console);
  c = static_cast<int16_t>(c + 1);
}

void confirm(Console& console) {
  std::optional<unsigned char> key = console.readkey();
  if (!key) stop("\nno answer came, nothing written");
  if (*key == 'n' || *key == 'N') stop("");
}

}  // namespace torvanel
