// Texts made valid UTF-8.
#include "base/utf8.h"

namespace torvanel {
namespace {

// The length of the UTF-8 sequence at the start of `text`, or 0 when it is not one (a stray
// byte, an overlong form, a surrogate, past U+10FFFF, cut short).
size_t utf8length(std::string_view text) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
             : lead >= 0xE0 && lead <= 0xEF ? 3
             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                            : 0;
  if (n == 0 || text.size() < n) return 0;
  unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < n; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return n;
}

}  // namespace

std::string validutf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  while (!text.empty()) {
    size_t n = utf8length(text);
    if (n > 0) {
      valid.append(text.substr(0, n));
    } else {
      auto b = static_cast<unsigned char>(text[0]);
      valid += static_cast<char>(0xC0 | b >> 6);
      valid += static_cast<char>(0x80 | (b & 0x3F));
      n = 1;
    }
    text.remove_prefix(n);
  }
  return valid;
}

}  // namespace torvanel
