// Names compared without regard to the case of ASCII letters, as Doom compares its lump names
// and the things table its rows; other bytes compare as they are.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace torvanel {

inline char asciiupper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string asciiupper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = asciiupper(c);
  return upper;
}

inline bool asciiequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return asciiupper(x) == asciiupper(y);
         });
}

}  // namespace torvanel
