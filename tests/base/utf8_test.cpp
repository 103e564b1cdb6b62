// Texts made valid UTF-8: valid sequences stay, every other byte becomes U+0080 to U+00FF.
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace torvanel {
namespace {

TEST(Utf8, EachInvalidByteBecomesTheCharacterOfItsNumber) {
  struct Case {
    const char* text;
    const char* valid;
  } cases[] = {
      {"level.map", "level.map"},
      {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"a\xff"
       "b",
       "a\xc3\xbf"
       "b"},
      {"\xc0\x80", "\xc3\x80\xc2\x80"},                          // overlong
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},              // a surrogate
      {"\xf5\x80\x80\x80", "\xc3\xb5\xc2\x80\xc2\x80\xc2\x80"},  // past U+10FFFF
      {"\xe2\x82", "\xc3\xa2\xc2\x82"},                          // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(validutf8(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace torvanel
