// The way out of a signal that ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
// SIGPIPE, SIGALRM, the real-time signals, ...) and of a crash (SIGSEGV, SIGABRT, SIGBUS,
// SIGFPE, SIGILL, SIGTRAP, SIGSYS): the steps asked for run, the latest first as atexit runs
// its own, and the signal is raised again with its default action, so the process ends as
// it would have (a core file, the exit status a shell reports).
#pragma once

#include <csignal>

namespace frontends {

// Installs `action` for `signal_number` unless the process was started with it ignored.
void HandleUnlessIgnored(int signal_number, const struct sigaction& action);

// Adds `step` to what runs on the way out (from then on; the handlers are installed at the
// first call). `step` must be async-signal-safe. Four steps at most (more are not kept);
// one asked for twice runs once.
void AtEndingSignal(void (*step)());

}  // namespace frontends
