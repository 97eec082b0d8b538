// The terminal in raw mode on the alternate screen for the length of a run, and put back on
// every road out: the normal end, a start-up failure, the run-time error report, a signal
// that ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT) and a crash (SIGSEGV, SIGABRT,
// SIGBUS, SIGFPE), after which the signal is raised again with its default action.
#pragma once

#include <csignal>

namespace frontends::terminal {

class TerminalSession {
 public:
  // Installs the signal handlers, then saves the terminal's modes and enters raw mode and
  // the alternate screen (autowrap off, cursor hidden). False when `input_fd` is no terminal;
  // nothing is changed then.
  bool Enter(int input_fd, int output_fd);
  // Puts the terminal back as Enter found it. Safe to call twice, and from a signal handler:
  // it only writes precomputed bytes and calls tcsetattr.
  static void Restore();
  ~TerminalSession() { Restore(); }

  // Set by SIGWINCH; the front-end clears it when it has looked at the new size.
  static volatile std::sig_atomic_t resized;
};

}  // namespace frontends::terminal
