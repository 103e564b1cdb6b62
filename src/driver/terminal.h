// The console of a real run: standard output and error, and keys from standard input.
#pragma once

#include "driver/console.h"

namespace torvanel {

// At a terminal a key is one key press, read without echo and without Enter, the terminal's
// settings restored right after it; a signal that ends the process during the wait (Ctrl-C,
// Ctrl-\, SIGTERM, SIGHUP and the rest) restores them too, and then ends it. Elsewhere a key is one byte of standard input.
class TerminalConsole final : public Console {
 public:
  TerminalConsole();
  ~TerminalConsole() override;
  void print(std::string_view text) override;
  void printerror(std::string_view text) override;
  std::optional<unsigned char> readkey() override;

 private:
  bool terminal_;
  bool inputended_ = false;
};

}  // namespace torvanel
