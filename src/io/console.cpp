// The pager and the confirmation step, and the formatted print shared by every operation.
#include "io/console.h"

#include <cstdarg>
#include <string>

#include "base/format.h"
#include "base/outcome.h"

namespace torvanel {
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
