// The only code that touches the terminal.
#include "io/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "io/signals.h"

namespace torvanel {
namespace {

// A signal handler can reach only static storage: the settings to put back before the
// process ends by a signal that came during the wait.
struct termios savedsettings;

void restoresettings() {
  ::tcsetattr(STDIN_FILENO, TCSANOW, &savedsettings);
}

constexpr unsigned char kEscape = 0x1b;

std::optional<unsigned char> readbyte() {
  unsigned char key = 0;
  ssize_t n;
  do {
    n = ::read(STDIN_FILENO, &key, 1);
  } while (n < 0 && errno == EINTR);
  if (n != 1) return std::nullopt;
  return key;
}

std::optional<unsigned char> readterminalkey() {
  struct termios raw = savedsettings;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  CleanupOnSignal restore(restoresettings);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  std::optional<unsigned char> key = readbyte();
  if (key == kEscape) {
    // An arrow or function key sends Escape and more bytes at once; they are part of the one
    // key press, not answers to the next questions.
    raw.c_cc[VMIN] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    unsigned char rest[16];
    while (::read(STDIN_FILENO, rest, sizeof rest) > 0) {
    }
  }
  restoresettings();
  return key;
}

}  // namespace

TerminalConsole::TerminalConsole()
    : terminal_(::isatty(STDIN_FILENO) == 1), outputterminal_(::isatty(STDOUT_FILENO) == 1) {
  // Whole listings go out in few writes; everything is flushed before a key is awaited.
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

OutputConsole::~OutputConsole() {
  std::fflush(stdout);
}

void OutputConsole::print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void OutputConsole::printerror(std::string_view text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

std::optional<unsigned char> TerminalConsole::readkey() {
  // Once input has ended no key is awaited any more: a long listing pages on without a flush
  // and a read at every pause.
  if (inputended_) return std::nullopt;
  std::fflush(stdout);
  bool raw = terminal_ && ::tcgetattr(STDIN_FILENO, &savedsettings) == 0;
  std::optional<unsigned char> key = raw ? readterminalkey() : readbyte();
  inputended_ = !key;
  return key;
}

}  // namespace torvanel
