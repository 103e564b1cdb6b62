// The built binary at a real terminal (a pseudo-terminal): one key, no echo, no Enter, the
// terminal's settings back afterwards, and an interrupted key wait that writes nothing. And
// the binary with its keys from a pipe, as a script answers it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "examplemaps.h"
#include "mapbuilder.h"
#include "support/harness.h"

namespace torvanel {
namespace {

class Terminal : public testing::ToolTest {
 protected:
  // Starts the binary on a new pseudo-terminal with the given words after its name.
  void start(std::vector<std::string> words) {
    // The settings the child's terminal starts with, known before it runs: read from its
    // terminal after the start, they were now and then read after the child had reached its
    // first key wait and switched to single keys.
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ::tcgetattr(slave, &initial_);
    ::close(master);
    ::close(slave);
    child_ = ::forkpty(&master_, nullptr, &initial_, nullptr);
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      std::vector<char*> argv{const_cast<char*>(TORVANEL_BINARY)};
      for (auto& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      ::execv(TORVANEL_BINARY, argv.data());
      ::_exit(127);
    }
  }
  // Reads until `text` appears after what earlier waits found (or, for an empty text, until
  // the child's side closes); false on a timeout.
  bool waitfor(const std::string& text) {
    for (;;) {
      size_t at = text.empty() ? std::string::npos : out_.find(text, mark_);
      if (at != std::string::npos) {
        mark_ = at + text.size();
        return true;
      }
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) return false;
      char chunk[4096];
      ssize_t n = ::read(master_, chunk, sizeof chunk);
      if (n <= 0) return text.empty();
      out_.append(chunk, static_cast<size_t>(n));
    }
  }
  // Waits until the child has switched the terminal to single keys without echo.
  void awaitingkey() {
    for (int tries = 0; tries < 5000 && (settings().c_lflag & ICANON); ++tries) ::usleep(1000);
  }
  void press(const std::string& keys) {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  termios settings() const {
    termios t{};
    ::tcgetattr(master_, &t);
    return t;
  }
  // The child's end, waited for ten seconds at most: one still waiting at a key fails the test
  // rather than holding it for good.
  int finish() {
    waitfor("");
    int status = 0;
    pid_t ended = 0;
    for (int tries = 0; tries < 10000 && ended == 0; ++tries) {
      ended = ::waitpid(child_, &status, WNOHANG);
      if (ended == 0) ::usleep(1000);
    }
    if (ended == 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, &status, 0);
      ADD_FAILURE() << "the program did not end: " << out_;
    }
    return status;
  }
  void TearDown() override {
    if (master_ >= 0) ::close(master_);
  }

  pid_t child_ = -1;
  int master_ = -1;
  termios initial_{};
  std::string out_;
  size_t mark_ = 0;
};

TEST_F(Terminal, HelpPausesTakeOneKeyWithoutEchoOrEnter) {
  start({});
  termios before = initial_;
  ASSERT_TRUE(before.c_lflag & ECHO);
  for (const char* key : {"a", "b", "c"}) {
    ASSERT_TRUE(waitfor("---- More ----")) << out_;
    awaitingkey();
    EXPECT_FALSE(settings().c_lflag & ECHO);
    press(key);
  }
  ASSERT_TRUE(waitfor("what is a small sector)")) << out_;
  int status = finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_EQ(out_.find("---- More ----a"), std::string::npos) << "a key was echoed";
  EXPECT_EQ(out_.find("---- More ----b"), std::string::npos);
  termios after = settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
}

TEST_F(Terminal, AnArrowKeyIsOneKeyPress) {
  start({});
  ASSERT_TRUE(waitfor("---- More ----"));
  awaitingkey();
  press("\x1b[A");  // what the up arrow sends
  ASSERT_TRUE(waitfor("---- More ----"));
  awaitingkey();
  // The rest of the arrow's bytes did not answer this pause: the help still waits.
  int status = 0;
  EXPECT_EQ(::waitpid(child_, &status, WNOHANG), 0);
  press("a");
  ASSERT_TRUE(waitfor("---- More ----"));
  awaitingkey();
  press("b");
  status = finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

// Twelve doors: case 6 lists 24 lines, so it pauses before its question.
Map twelvedoors() {
  MapBuilder b;
  sectortype door;
  door.lotag = 20;
  for (int i = 0; i < 12; ++i)
    b.sector({{{100 * i, 0}, {100 * i + 64, 0}, {100 * i + 64, 8}, {100 * i, 8}}}, door);
  return b.build();
}

// Standard output sent to a file from a terminal: the pauses go into the file and do not wait,
// so the one key pressed answers the question.
TEST_F(Terminal, PausesDoNotWaitWhenTheOutputIsAFile) {
  writemap(twelvedoors());
  std::string listing = path("listing.txt");
  child_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
  ASSERT_GE(child_, 0);
  if (child_ == 0) {
    int file = ::open(listing.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(file, STDOUT_FILENO);
    std::string map = mappath();
    char six[] = "6";
    char* argv[] = {const_cast<char*>(TORVANEL_BINARY), map.data(), six, nullptr};
    ::execv(TORVANEL_BINARY, argv);
    ::_exit(127);
  }
  awaitingkey();
  press("y");
  int status = finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::string text = testing::readtext(listing);
  EXPECT_NE(text.find("\n---- More ----"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\nOk? (Y/n) \n\nWriting new map...")) << text;
}

TEST_F(Terminal, SignalAtAKeyWaitWritesNothingAndEndsByThatSignal) {
  struct Wait {
    Map map;
    std::vector<std::string> args;
    const char* prompt;
  } waits[] = {{twelvedoors(), {"6"}, "---- More ----"}, {demomap(), {"5", "1598"}, "Ok? (Y/n) "}};
  for (const Wait& wait : waits) {
    // Every signal that ends the process puts the terminal back first: Ctrl-C and Ctrl-\ at
    // the keyboard, and the others sent.
    for (auto [key, signal] :
         {std::pair{"\x03", SIGINT}, std::pair{"\x1c", SIGQUIT}, std::pair{"", SIGTERM},
          std::pair{"", SIGHUP}, std::pair{"", SIGUSR1}, std::pair{"", SIGALRM}}) {
      writemap(wait.map);
      auto old = testing::readbytes(mappath());
      out_.clear();
      mark_ = 0;
      std::vector<std::string> words{mappath()};
      words.insert(words.end(), wait.args.begin(), wait.args.end());
      start(words);
      termios before = initial_;
      ASSERT_TRUE(waitfor(wait.prompt)) << out_;
      awaitingkey();
      if (*key != '\0') {
        press(key);
      } else {
        ::kill(child_, signal);
      }
      int status = finish();
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
          << wait.prompt << " " << signal;
      EXPECT_EQ(testing::readbytes(mappath()), old);
      EXPECT_EQ(settings().c_lflag, before.c_lflag) << signal;
      EXPECT_EQ(strayfiles({"level.map"}), std::vector<std::string>{});
      ::close(master_);
      master_ = -1;
    }
  }
}

// One byte is one key; once the input has ended, pauses go on and a question counts as
// refused. The binary prints what the in-process run prints and writes what it writes.
using Pipe = testing::ToolTest;

TEST_F(Pipe, KeysAreOneByteEachAndTheEndOfInputAnswersNothing) {
  piped = true;
  for (std::string keys : {"", "x", "n", "xn", "xy"}) {
    writemap(twelvedoors());
    testing::Result expected = runtool({"6"}, keys);
    Map after = readmap();
    writemap(twelvedoors());
    testing::Result binary = testing::runbinary({mappath(), "6"}, keys);
    EXPECT_EQ(binary.status, expected.status) << keys;
    EXPECT_EQ(binary.out, expected.out) << keys;
    EXPECT_EQ(readmap(), after) << keys;
  }
}

// A listing long enough to pause does not take the answer meant for the question: one y from
// a pipe writes, one n refuses; the pause texts are printed all the same.
TEST_F(Pipe, OneAnswerGoesToTheQuestionAfterALongListing) {
  testing::writebytes(path("doors.map"), encodemap(twelvedoors()));
  std::vector<std::string> maps{path("doors.map")};
  for (const auto& name : testing::corpusmaps()) {
    if (name.find("E1M1") != std::string::npos) maps.push_back(name);
  }
  for (const std::string& source : maps) {
    for (const char* answer : {"y", "n"}) {
      testing::writebytes(mappath(), testing::readbytes(source));
      auto old = testing::readbytes(mappath());
      auto r = testing::runbinary({mappath(), "6"}, answer);
      EXPECT_NE(r.out.find("\n---- More ----"), std::string::npos) << source;
      EXPECT_EQ(r.status, *answer == 'y' ? 0 : 1) << source << " " << answer << r.out;
      EXPECT_EQ(testing::readbytes(mappath()) == old, *answer == 'n') << source;
    }
  }
}

}  // namespace
}  // namespace torvanel
