// The console seam between the operations and the person at the keyboard: text out, one key
// in. The pager `more` and the confirmation step `confirm` are built on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace torvanel {

class Console {
 public:
  virtual ~Console() = default;
  // Text for standard output, exactly as given.
  virtual void print(std::string_view text) = 0;
  // Text for the error stream, exactly as given: torvanel's square-root domain-error report,
  // the checker's errors.
  virtual void printerror(std::string_view text) = 0;
  // Waits for one key press, read without echo and without Enter, after everything printed so
  // far is on the screen. std::nullopt when no key can come any more (end of input).
  virtual std::optional<unsigned char> readkey() = 0;
  // Whether a page pause waits for a key: only where a person reads the pages as they come,
  // with both the keys and the text at a terminal. Elsewhere the listing goes on at once.
  virtual bool pagewaits() const { return true; }

  void printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

// Prints nothing and answers every key wait with `answer` (none: the end of input), for code
// that runs an operation only for what it does to the map.
class SilentConsole final : public Console {
 public:
  explicit SilentConsole(std::optional<unsigned char> answer = std::nullopt) : answer_(answer) {}
  void print(std::string_view) override {}
  void printerror(std::string_view) override {}
  std::optional<unsigned char> readkey() override { return answer_; }

 private:
  std::optional<unsigned char> answer_;
};

// Prints "\n---- More ----" and, where pages wait, waits for a key, which is thrown away. At
// the end of input the listing goes on without waiting.
void pause(Console& console);

// The pager, called after each report line. `c` is the report's own counter, started at 2 so
// that the first pause falls after the 22nd line and then after every 23 lines.
void more(Console& console, int16_t& c);

// Reads the answer to a "(Y/n) " question the caller has printed. n or N refuses and ends the
// run with status 1 and nothing written; so does the end of input, since no answer came.
// Every other key accepts.
void confirm(Console& console);

}  // namespace torvanel
