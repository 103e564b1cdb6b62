// A console whose keys are scripted and whose output is captured, for the tests and the fuzz
// targets that run the whole program in-process.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "io/console.h"

namespace torvanel::testing {

class ScriptedConsole : public Console {
 public:
  // `terminal`: keys and text at a terminal, where page pauses wait; otherwise keys from a pipe.
  explicit ScriptedConsole(std::string keys, std::function<void()> atkey = {}, bool terminal = true)
      : keys_(keys.begin(), keys.end()), atkey_(std::move(atkey)), terminal_(terminal) {}
  void print(std::string_view text) override { out += text; }
  void printerror(std::string_view text) override { err += text; }
  std::optional<unsigned char> readkey() override {
    waits.push_back(out.size());
    if (atkey_) atkey_();
    if (keys_.empty()) return std::nullopt;
    unsigned char key = static_cast<unsigned char>(keys_.front());
    keys_.pop_front();
    return key;
  }
  size_t keysleft() const { return keys_.size(); }
  bool pagewaits() const override { return terminal_; }

  std::string out;
  std::string err;
  std::vector<size_t> waits;  // the length of the output at each key wait

 private:
  std::deque<char> keys_;
  std::function<void()> atkey_;
  bool terminal_;
};

}  // namespace torvanel::testing
