// The decimal reader and the 16-bit narrowing of the arguments.
#include "base/decimal.h"

#include <gtest/gtest.h>

#include "base/integers.h"

namespace torvanel {
namespace {

// The expected values skip leading whitespace, accept one sign, stop at the first non-digit and
// give 0 without digits. Larger numbers wrap modulo 2^32: 99999999999 less 23 times 4294967296 is
// 1215752191.
TEST(Decimal, ReadsLikeTheEditorsTools) {
  struct Case {
    const char* word;
    int32_t value;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"-1", -1},
      {"+7", 7},
      {" \t\n\v\f\r12", 12},
      {"12abc", 12},
      {"x", 0},
      {"", 0},
      {"-", 0},
      {"+-3", 0},
      {"- 3", 0},
      {"3 4", 3},
      {"2147483647", 2147483647},
      {"2147483648", INT32_MIN},
      {"4294967296", 0},
      {"4294967297", 1},
      {"-4294967295", 1},
      {"99999999999", 1215752191},
  };
  // The quotes keep the empty and blank-led words visible in a failure message.
  for (const Case& c : cases) EXPECT_EQ(readdecimal(c.word), c.value) << '"' << c.word << '"';
}

// Bit 15 becomes the sign, so 40000 turns into 40000 - 65536 = -25536.
TEST(Decimal, ArgumentsKeepTheirLow16Bits) {
  struct Case {
    const char* word;
    int16_t value;
  } cases[] = {{"70000", 4464},   {"65537", 1},      {"65536", 0},     {"65535", -1},
               {"32768", -32768}, {"-32769", 32767}, {"40000", -25536}};
  for (const Case& c : cases) {
    // The unsigned cast keeps a negative value's bits: -32769 is 0xffff7fff, whose low half 0x7fff
    // is 32767.
    EXPECT_EQ(low16(static_cast<uint32_t>(readdecimal(c.word))), c.value) << c.word;
  }
}

}  // namespace
}  // namespace torvanel
