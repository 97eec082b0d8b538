// The terminal in raw mode on the alternate screen for the length of a run, and put back on
// every road out: the normal end, a start-up failure, the run-time error report, every
// signal whose default action ends the process and a crash (frontends/ending_signals),
// before the steps asked for earlier there (a recording's header). A stop (Ctrl+Z,
// SIGTSTP) puts the terminal back too, and SIGCONT takes it again. While the terminal is
// ours, standard error is held and written out each time it is put back, so that a
// library's messages do not spoil the screen.
#pragma once

#include <csignal>
#include <string_view>

#include "platform/pc/clock.h"

namespace frontends::terminal {

class TerminalSession {
 public:
  // Installs the signal handlers, then saves the terminal's modes and enters raw mode and
  // the alternate screen (autowrap off, cursor hidden). False when `input_fd` is no terminal;
  // nothing is changed then. A signal the process was started to ignore stays ignored.
  bool Enter(int input_fd, int output_fd);
  // Puts the terminal back as Enter found it and writes out what standard error held (or,
  // when asked to keep it held, leaves that to ReleaseStandardError, for a caller that has
  // something to show first). Safe to call twice, and from a signal handler: it only calls
  // tcsetattr, dup2, read and write.
  static void Restore(bool keep_standard_error_held = false);
  static void ReleaseStandardError();
  ~TerminalSession() { Restore(); }

  // Stops the process group as the terminal's Ctrl+Z does: the terminal is put back first
  // and taken again when the process continues. A SIGTSTP from elsewhere does the same.
  static void Suspend();
  // The clock whose time stands still while the process is stopped by SIGTSTP; none by
  // default. A stop by SIGSTOP, which cannot be caught, is seen only when it ends.
  static void HoldWhileStopped(platform::RealClock* clock);

  // Shows `title` as the terminal's window title, the one before it saved on the terminal's
  // title stack; PutBackTitle takes the saved one back, as does every road out. Nothing
  // while the terminal is not ours.
  static void ShowTitle(std::string_view title);
  static void PutBackTitle();

  // Set by SIGWINCH; the front-end clears it when it has looked at the new size.
  static volatile std::sig_atomic_t resized;
  // Set when the terminal has been taken again after a stop: it shows none of the picture
  // (and resized is set too). The front-end clears it when it starts drawing afresh.
  static volatile std::sig_atomic_t retaken;
};

}  // namespace frontends::terminal
