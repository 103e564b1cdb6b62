// Signal guards.
#include "io/signals.h"

#include <csignal>

namespace torvanel {
namespace {

void (*volatile pendingcleanup)() = nullptr;

void cleanupandresignal(int signal) {
  if (pendingcleanup != nullptr) pendingcleanup();
  std::signal(signal, SIG_DFL);
  // Held back until this handler returns, then delivered with its default action.
  std::raise(signal);
}

std::vector<int> listfatalsignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                              SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                              SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                              SIGPROF, SIGIO,   SIGPWR,    SIGSYS};
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
  return signals;
}

}  // namespace

std::span<const int> fatalsignals() {
  static const std::vector<int> signals = listfatalsignals();
  return signals;
}

CleanupOnSignal::CleanupOnSignal(void (*cleanup)()) : previous_(fatalsignals().size()) {
  pendingcleanup = cleanup;
  struct sigaction handler {};
  handler.sa_handler = cleanupandresignal;
  sigemptyset(&handler.sa_mask);
  for (size_t i = 0; i < previous_.size(); ++i) {
    ::sigaction(fatalsignals()[i], nullptr, &previous_[i]);
    // A signal the run was started ignoring (nohup's SIGHUP, say) stays ignored.
    if (previous_[i].sa_handler != SIG_IGN) ::sigaction(fatalsignals()[i], &handler, nullptr);
  }
}

CleanupOnSignal::~CleanupOnSignal() {
  for (size_t i = 0; i < previous_.size(); ++i) {
    ::sigaction(fatalsignals()[i], &previous_[i], nullptr);
  }
  pendingcleanup = nullptr;
}

namespace {

sigset_t heldsignals() {
  sigset_t held;
  sigemptyset(&held);
  for (int s : fatalsignals()) {
    if (s != SIGXFSZ) sigaddset(&held, s);  // a held SIGXFSZ would still end the run later
  }
  return held;
}

}  // namespace

HoldSignals::HoldSignals() {
  sigset_t held = heldsignals();
  ::sigprocmask(SIG_BLOCK, &held, &previous_);
  outermost_ = sigismember(&previous_, SIGTERM) == 0;
}

bool HoldSignals::stopping() const {
  sigset_t pending;
  if (!outermost_ || ::sigpending(&pending) != 0) return false;
  for (int s : fatalsignals()) {
    if (s == SIGXFSZ || sigismember(&pending, s) != 1) continue;
    struct sigaction action {};
    // A signal someone handles may not end the run; one left to its default action does.
    if (::sigaction(s, nullptr, &action) == 0 && action.sa_handler == SIG_DFL) return true;
  }
  return false;
}

HoldSignals::~HoldSignals() {
  ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

IgnoreFileSizeSignal::IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &previous_);
}

IgnoreFileSizeSignal::~IgnoreFileSizeSignal() {
  ::sigaction(SIGXFSZ, &previous_, nullptr);
}

}  // namespace torvanel
