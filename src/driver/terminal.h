// The console of a real run: standard output and error, and keys from standard input.
#pragma once

#include "driver/console.h"

namespace torvanel {

// At a terminal a key is one key press, read without echo and without Enter, the terminal's
// settings restored right after it; Ctrl-C, SIGTERM or SIGHUP during the wait restore them too
// and then end the process by that signal. Elsewhere a key is one byte of standard input.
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
