// printf-style formatting of the tools' texts, checked by the compiler.
#pragma once

#include <cstdarg>
#include <string>

namespace torvanel {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));
// The same, added to the end of `text`: a text made of many pieces is made in one string.
void appendformat(std::string& text, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace torvanel
