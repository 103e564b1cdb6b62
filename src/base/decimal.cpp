// The decimal reader.
#include "base/decimal.h"

namespace torvanel {

int32_t readdecimal(std::string_view word) {
  size_t at = 0;
  while (at < word.size() && (word[at] == ' ' || (word[at] >= '\t' && word[at] <= '\r'))) ++at;
  bool negative = false;
  if (at < word.size() && (word[at] == '+' || word[at] == '-')) negative = word[at++] == '-';
  // Digits past 32 bits drop out here: "4294967297" leaves 1.
  uint32_t value = 0;  // unsigned, so that the wrap is well defined
  for (; at < word.size() && word[at] >= '0' && word[at] <= '9'; ++at) {
    value = value * 10u + static_cast<uint32_t>(word[at] - '0');
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

std::optional<int32_t> wholenumber(std::string_view word) {
  bool negative = word.starts_with("-");
  std::string_view digits = word.substr(negative ? 1 : 0);
  // Ten digits are enough for 2147483648 and keep the sum far inside int64_t. Leading zeros count
  // too, so "00000000001" is refused.
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  // The range is tested after the sign is applied, so "-2147483648" passes while "2147483648"
  // gives nullopt.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace torvanel
