// The consoles of a real run: standard output and error, and keys from standard input.
#pragma once

#include "io/console.h"

namespace torvanel {

// Standard output and error, for a run that reads no keys: the output as the C library
// buffers it, each error after all the output before it.
class OutputConsole : public Console {
 public:
  ~OutputConsole() override;
  void print(std::string_view text) override;
  void printerror(std::string_view text) override;
  std::optional<unsigned char> readkey() override { return std::nullopt; }
  bool pagewaits() const override { return false; }
};

// At a terminal a key is one key press, read without echo and without Enter, the terminal's
// settings restored right after it; a signal that ends the process during the wait (Ctrl-C,
// Ctrl-\, SIGTERM, SIGHUP and the rest) restores them too, and then ends it. Elsewhere a key
// is one byte of standard input. Page pauses wait only when standard input and standard output
// are both terminals: a listing piped or sent to a file goes on, and a script's answer from a
// pipe goes to the question, not to a pause.
class TerminalConsole final : public OutputConsole {
 public:
  TerminalConsole();
  std::optional<unsigned char> readkey() override;
  bool pagewaits() const override { return terminal_ && outputterminal_; }

 private:
  bool terminal_;
  bool outputterminal_;
  bool inputended_ = false;
};

}  // namespace torvanel
