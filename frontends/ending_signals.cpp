#include "frontends/ending_signals.h"

#include <atomic>
#include <cerrno>

namespace frontends {
namespace {

// Every signal whose default action ends the process, but for the real-time ones (added
// from SIGRTMIN to SIGRTMAX, which the C library numbers at run time).
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                                  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                                  SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

constexpr int kMostSteps = 4;

struct EndingSignalsState {
  std::atomic<void (*)()> steps[kMostSteps]{};  // in the order asked for; null after the last
  bool installed = false;
};
EndingSignalsState ending;

static_assert(std::atomic<void (*)()>::is_always_lock_free, "the steps are read in signal handlers");

void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  for (int i = kMostSteps - 1; i >= 0; --i)
    if (void (*step)() = ending.steps[i]) step();
  errno = saved_errno;
  // SA_RESETHAND has put the default action back; SA_NODEFER lets it act at once.
  raise(signal_number);
}

void InstallHandlers() {
  if (ending.installed) return;
  ending.installed = true;
  struct sigaction action {};
  action.sa_handler = &OnEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int s : kEndingSignals) HandleUnlessIgnored(s, action);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) HandleUnlessIgnored(s, action);
}

}  // namespace

void HandleUnlessIgnored(int signal_number, const struct sigaction& action) {
  struct sigaction old {};
  if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  sigaction(signal_number, &action, nullptr);
}

void AtEndingSignal(void (*step)()) {
  for (auto& slot : ending.steps) {
    if (slot.load() == step) break;
    if (slot.load() == nullptr) {
      slot.store(step);
      break;
    }
  }
  InstallHandlers();
}

}  // namespace frontends
