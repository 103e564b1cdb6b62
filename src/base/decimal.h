// The decimal reader for the case number and the operations' arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace torvanel {

// Skips leading white space, takes one optional sign, then digits up to the first non-digit.
// The value wraps modulo 2^32 (a word without digits is 0); callers keep its low 16 bits,
// except case 8's threshold, which keeps all 32.
int32_t readdecimal(std::string_view word);

// A whole decimal number within 32 bits, an optional "-" and digits, nothing else: the
// checker's options and the rows of its tables.
std::optional<int32_t> wholenumber(std::string_view word);

}  // namespace torvanel
