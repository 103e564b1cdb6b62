// How an operation hands control back to the driver: by returning what the driver does next,
// or by `stop`, which unwinds to `run` with one message (possibly empty, as after a refused
// confirmation); `run` prints it and ends with status 1. Nothing deeper ends the process, so
// every refusal leaves the map file as it was.
#pragma once

#include <string>

#include "base/format.h"

namespace torvanel {

enum class Outcome {
  writeback,  // the map was edited in memory: write it back over the file
  report,     // a listing or the tile list update: end with status 1, the map is not written
};

struct Stop {
  std::string message;
};

[[noreturn]] inline void stop(std::string message) {
  throw Stop{std::move(message)};
}

}  // namespace torvanel
