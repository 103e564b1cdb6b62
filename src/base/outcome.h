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

// A message as a line of its own, without the line break that begins torvanel's messages.
inline std::string asline(const std::string& message) {
  return message.substr(message.starts_with("\n") ? 1 : 0);
}

struct Stop {
  std::string message;
  std::string reason{};  // the system's, for a file: empty when there is none to tell
  std::string line() const { return asline(message); }
  // The line with the system's reason after it: "cannot open <MAP>: Permission denied".
  std::string because() const { return line() + (reason.empty() ? "" : ": " + reason); }
};

[[noreturn]] inline void stop(std::string message) {
  throw Stop{std::move(message)};
}

}  // namespace torvanel
