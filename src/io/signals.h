// What a signal that ends the process does first: put the terminal back at a key wait, remove
// a temporary file during a write-back. The handlers reach only static storage.
#pragma once

#include <signal.h>

#include <span>
#include <vector>

namespace torvanel {

// Every signal whose default action ends the process, SIGKILL and SIGSTOP aside (they cannot
// be caught), the real-time signals included.
std::span<const int> fatalsignals();

// While alive, each fatal signal first runs `cleanup`, which must be async-signal-safe, and
// then ends the process by that same signal, as if nothing had caught it. A signal that is
// ignored stays ignored. Guards do not nest.
class CleanupOnSignal {
 public:
  explicit CleanupOnSignal(void (*cleanup)());
  ~CleanupOnSignal();
  CleanupOnSignal(const CleanupOnSignal&) = delete;
  CleanupOnSignal& operator=(const CleanupOnSignal&) = delete;

 private:
  std::vector<struct sigaction> previous_;
};

// While alive, the fatal signals are held back: a signal that comes meanwhile ends the process
// only once the guard is gone, so a file being overwritten in place is never left half done.
// Guards nest: the outermost one lets the signals through.
class HoldSignals {
 public:
  HoldSignals();
  ~HoldSignals();
  HoldSignals(const HoldSignals&) = delete;
  HoldSignals& operator=(const HoldSignals&) = delete;

  // Whether a signal held back by this guard, the outermost one, will end the process when
  // the guard goes: the caller then stops what it can still undo.
  bool stopping() const;

 private:
  sigset_t previous_;
  bool outermost_ = false;
};

// While alive, a write beyond the file-size limit (ulimit -f) fails with EFBIG instead of
// ending the process by SIGXFSZ, so that the old contents can be put back and the failure
// reported.
class IgnoreFileSizeSignal {
 public:
  IgnoreFileSizeSignal();
  ~IgnoreFileSizeSignal();
  IgnoreFileSizeSignal(const IgnoreFileSizeSignal&) = delete;
  IgnoreFileSizeSignal& operator=(const IgnoreFileSizeSignal&) = delete;

 private:
  struct sigaction previous_ {};
};

}  // namespace torvanel
