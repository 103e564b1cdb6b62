// The help screens, through the whole program.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/harness.h"

namespace torvanel {
namespace {

using testing::kBanner;

class Help : public testing::ToolTest {};

TEST_F(Help, FourScreensWithThreePausesAndNoFileOpened) {
  // Without a word, or with a map name alone, the help is printed. The named map does not exist,
  // so an attempt to open it would show up as an error in the output.
  for (auto words : {std::vector<std::string>{}, std::vector<std::string>{"no-such.map"}}) {
    auto r = runwords(words, "abc");
    EXPECT_EQ(r.status, 1);
    // Three keys for three pauses: one key left over, or a fourth wait, would mean that the pauses
    // and the screens no longer match.
    EXPECT_EQ(r.keysleft, 0u);
    ASSERT_EQ(r.waits.size(), 3u);
    EXPECT_TRUE(r.out.starts_with(std::string(kBanner) +
                                  "\nUsage: torvanel mapfile.map case arg1 arg2..."));
    // Each pause follows the last text of its screen.
    EXPECT_TRUE(r.out.substr(0, r.waits[0]).ends_with("belong to sector 4)\n---- More ----"));
    EXPECT_TRUE(r.out.substr(0, r.waits[1]).ends_with("deleted with BUILD.\n---- More ----"));
    EXPECT_TRUE(
        r.out.substr(0, r.waits[2]).ends_with("randomized by current time\n---- More ----"));
    EXPECT_TRUE(r.out.ends_with("\n              what is a small sector)"));
    // 3 line breaks in the banner, 18, 17, 22 and 3 in the screens, one in each pause.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3 + 18 + 17 + 22 + 3 + 3);
  }
}

TEST_F(Help, TextsKeepTheirSpacesAndTheDefaultThreshold) {
  auto r = runwords({});
  for (const char* text : {
           "\n    Here sector 4 has 3 walls when it should  |  \\      /\\    /    \\    \n",
           "\n   eg: TORVANEL map.map 1 4 5 12 15           -----------------/        \n",
           "\n    O shaped sectors with a divider will cause|   :            |\n",
           "\n              are left with tile 0 -- default sum of sides 9000\n",
           "\n\ncase 8: paste new floors and walls over tile 0 randomly using TORVANEL.WFT\n",
       }) {
    // The picture lines are compared with their padding and line breaks, because one lost space
    // would shift the drawing beside the text.
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
  // A percent sign in the output would be a format mark that was printed instead of being filled
  // in or unescaped.
  EXPECT_EQ(r.out.find('%'), std::string::npos);
}

}  // namespace
}  // namespace torvanel
