// The pager's pause positions and the confirmation's keys.
#include <gtest/gtest.h>

#include "base/outcome.h"
#include "support/harness.h"

namespace torvanel {
namespace {

using testing::ScriptedConsole;

// The line numbers after which a report of `lines` lines pauses.
std::vector<int> pausesafter(int lines) {
  // More keys than the longest report here has pauses, so the input never runs out.
  ScriptedConsole console(std::string(100, 'n'));
  int16_t c = 2;
  std::vector<int> pauses;
  for (int line = 1; line <= lines; ++line) {
    // A new entry in waits is the sign that this line paused.
    size_t before = console.waits.size();
    more(console, c);
    if (console.waits.size() != before) pauses.push_back(line);
  }
  return pauses;
}

TEST(Pager, PausesAfterThe22ndLineAndEvery23After) {
  EXPECT_EQ(pausesafter(21), std::vector<int>{});
  EXPECT_EQ(pausesafter(22), std::vector<int>{22});
  EXPECT_EQ(pausesafter(45), (std::vector<int>{22, 45}));
  EXPECT_EQ(pausesafter(68), (std::vector<int>{22, 45, 68}));
}

// At a terminal the pause takes a key; with keys from a pipe it only prints its text.
TEST(Pager, PauseTextAndTheKeyItTakes) {
  // Of the two keys given, a terminal has one left and a pipe still has both.
  for (auto [terminal, keysleft] : {std::pair{true, size_t{1}}, std::pair{false, size_t{2}}}) {
    ScriptedConsole console("nq", {}, terminal);
    int16_t c = 23;
    more(console, c);
    EXPECT_EQ(console.out, "\n---- More ----");
    EXPECT_EQ(c, 24);
    EXPECT_EQ(console.keysleft(), keysleft) << terminal;
  }
}

TEST(Pager, GoesOnAtTheEndOfInput) {
  ScriptedConsole console("");
  // 46 is 2 * 23, so a pause is due although no key will come.
  int16_t c = 46;
  more(console, c);
  EXPECT_EQ(console.out, "\n---- More ----");
  EXPECT_EQ(c, 47);
}

TEST(Confirm, OnlyNRefuses) {
  for (char key : std::string("nN")) {
    ScriptedConsole console(std::string(1, key));
    try {
      confirm(console);
      ADD_FAILURE() << key << " accepted";
    } catch (const Stop& refusal) {
      // An empty message tells a refusal by the user from a failure, which has a text.
      EXPECT_EQ(refusal.message, "") << key;
    }
  }
  // Enter, space, escape and unrelated keys accept just as y does.
  for (char key : std::string("yY\r\n \x1bq0m")) {
    ScriptedConsole console(std::string(1, key));
    EXPECT_NO_THROW(confirm(console)) << int(key);
    EXPECT_EQ(console.out, "") << "nothing is echoed";
  }
}

TEST(Confirm, EndOfInputIsNoAnswer) {
  ScriptedConsole console("");
  try {
    confirm(console);
    ADD_FAILURE() << "accepted without a key";
  } catch (const Stop& refusal) {
    // Silence must not count as consent, although any key but n does.
    EXPECT_EQ(refusal.message, "\nno answer came, nothing written");
  }
}

}  // namespace
}  // namespace torvanel
