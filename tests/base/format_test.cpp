// The texts' formatting: its own conversions must give the C library's bytes, for every value.
#include "base/format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <random>

namespace torvanel {
namespace {

std::string printed(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  char line[2048];
  int size = std::vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  return {line, static_cast<size_t>(size)};
}

#define EXPECT_AS_PRINTF(...) EXPECT_EQ(format(__VA_ARGS__), printed(__VA_ARGS__))

// A list of arguments from a variadic caller, as the console's printf passes it on.
std::string passed(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string passed(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = vformat(fmt, args);
  va_end(args);
  return text;
}

TEST(Format, GivesPrintfsBytes) {
  for (int v : {0, 1, -1, 9, 10, -10, 32767, -32768, INT_MAX, INT_MIN}) {
    EXPECT_AS_PRINTF("wall %d: nextwall %d%%, %d", v, -(v / 2), v % 7);
  }
  for (long v : {0L, -1L, LONG_MAX, LONG_MIN, 4294967296L}) EXPECT_AS_PRINTF("%ld units", v);
  for (size_t v : {size_t{0}, size_t{12345}, SIZE_MAX}) EXPECT_AS_PRINTF("and %zu more", v);
  EXPECT_AS_PRINTF("%s: %s%s", "sector 2", "", "a text longer than the short-string buffer");
  EXPECT_AS_PRINTF("no conversion, 100%% plain");
  EXPECT_AS_PRINTF("%s", "");
  // Texts around the length of the formatter's own line, which printf makes beyond it.
  for (size_t length : {size_t{250}, size_t{255}, size_t{256}, size_t{257}, size_t{1000}}) {
    std::string words(length, 'w');
    EXPECT_AS_PRINTF("%s", words.c_str());
    EXPECT_AS_PRINTF("walls %s and %d more", words.c_str(), 12345);
  }
  // Conversions the formatter leaves to printf, whole.
  EXPECT_AS_PRINTF("%5d|%-4s|%x|%c|%.2f", 42, "ab", 255u, 'q', 1.005);
  EXPECT_AS_PRINTF("%u %.12f", 7u, 0.1);
  EXPECT_AS_PRINTF("wall %d of %s: %x, %.2f", 7, "sector 3", 255u, 2.675);  // after its own
  // Passed on as a list: formatted, or left to printf from the list's start.
  EXPECT_EQ(passed("sector %d: %s", 12, "a door"), printed("sector %d: %s", 12, "a door"));
  EXPECT_EQ(passed("wall %d of %s: %x", 7, "sector 3", 255u),
            printed("wall %d of %s: %x", 7, "sector 3", 255u));
}

// Appended, a text keeps what stood before it, whichever way it is made.
TEST(Format, AppendsAfterTheText) {
  std::string text = "wall 4: ";
  appendformat(text, "nextwall %d of %s", -1, "sector 2");
  appendformat(text, "; %x", 255u);
  std::string words(300, 'w');
  appendformat(text, "; %s", words.c_str());
  EXPECT_EQ(text,
            printed("wall 4: nextwall %d of %s; %x; %s", -1, "sector 2", 255u, words.c_str()));
}

// Ties, signs, the shortest and longest doubles, and ones too long for the buffer.
TEST(Format, RoundsFixedAsPrintf) {
  const double edges[] = {0.0,    -0.0,    0.5,     1.5,    2.5,      -2.5,      0.125,
                          0.375,  1.005,   2.675,   1e15,   1e16 + 1, 1e22,      1e300,
                          -1e300, DBL_MAX, DBL_MIN, 5e-324, INFINITY, -INFINITY, NAN};
  for (double v : edges) {
    SCOPED_TRACE(v);
    EXPECT_AS_PRINTF("%.0f %.1f %.2f %.3f", v, v, v, v);
  }
  std::mt19937_64 random(20261225);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (int i = 0; i < 20000; ++i) {
    double v = std::ldexp(mantissa(random), exponent(random));
    if (i % 4 == 0) v = std::round(v * 1000) / 1000;  // near a tie of the printed digits
    EXPECT_AS_PRINTF("%.0f %.1f %.2f %.3f", v, v, v, v);
  }
}

}  // namespace
}  // namespace torvanel
