// One run of the tool: banner, help or load, the chosen case, and the write-back.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "io/console.h"
#include "io/fileio.h"

namespace torvanel {

// What a run reaches outside the map file named on its command line.
struct Environment {
  Console& console;
  FileIo& io = systemio();
  std::string tilelist = "TORVANEL.WFT";  // in the working directory
  std::function<int64_t()> clock;         // whole seconds since 1970-01-01 UTC
};

// Runs `torvanel mapfile.map case arg1 arg2...` (words[0] is the program's name) and returns
// the exit status: 0 after a completed write-back, 255 when only its final close failed, 1
// for every other ending.
int run(std::span<const std::string_view> words, Environment& env);

}  // namespace torvanel
