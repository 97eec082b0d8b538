// The terminal in raw mode on the alternate screen for the length of a run, and put back on
// every road out: the normal end, a start-up failure, the run-time error report, every
// signal whose default action ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
// SIGPIPE, SIGALRM, the real-time signals, ...) and a crash (SIGSEGV, SIGABRT, SIGBUS,
// SIGFPE, SIGILL, SIGTRAP, SIGSYS), after which the signal is raised again with its default
// action. A stop (Ctrl+Z, SIGTSTP) puts the terminal back too, and SIGCONT takes it again.
#pragma once

#include <csignal>

#include "platform/pc/clock.h"

namespace frontends::terminal {

class TerminalSession {
 public:
  // Installs the signal handlers, then saves the terminal's modes and enters raw mode and
  // the alternate screen (autowrap off, cursor hidden). False when `input_fd` is no terminal;
  // nothing is changed then. A signal the process was started to ignore stays ignored.
  bool Enter(int input_fd, int output_fd);
  // Puts the terminal back as Enter found it. Safe to call twice, and from a signal handler:
  // it only writes precomputed bytes and calls tcsetattr.
  static void Restore();
  ~TerminalSession() { Restore(); }

  // Called on the way out of a signal that ends the process, once the terminal is back:
  // `finish` must be async-signal-safe (the WAV header's update). None by default.
  static void AtEndingSignal(void (*finish)());

  // Stops the process as SIGTSTP does (Ctrl+Z): the terminal is put back first and taken
  // again when the process continues.
  static void Suspend();
  // The clock whose time stands still while the process is stopped by SIGTSTP; none by
  // default. A stop by SIGSTOP, which cannot be caught, is seen only when it ends.
  static void HoldWhileStopped(platform::RealClock* clock);

  // Set by SIGWINCH; the front-end clears it when it has looked at the new size.
  static volatile std::sig_atomic_t resized;
  // Set when the terminal has been taken again after a stop: it shows none of the picture
  // (and resized is set too). The front-end clears it when it starts drawing afresh.
  static volatile std::sig_atomic_t retaken;
};

}  // namespace frontends::terminal
