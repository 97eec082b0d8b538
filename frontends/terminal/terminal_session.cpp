#include "frontends/terminal/terminal_session.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/common_interface_defs.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "frontends/ending_signals.h"

namespace frontends::terminal {
namespace {

// Alternate screen (saving the cursor), autowrap off so a glyph drawn wide in the last
// column cannot scroll the screen, cursor hidden, alternate scroll (the mouse wheel sends
// Up and Down on the alternate screen, and selecting text with the mouse still works),
// default colours, cleared.
constexpr char kEnterBytes[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1007h\x1b[0m\x1b[2J";
// Default colours, cursor shown, autowrap on, alternate scroll off, back to the main screen
// and its cursor.
constexpr char kRestoreBytes[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1007l\x1b[?1049l";
// The window title saved on the terminal's title stack and a new one set, and the saved one
// taken back.
constexpr char kPushTitleBytes[] = "\x1b[22;2t\x1b]2;";
constexpr char kTitleEndBytes[] = "\x07";
constexpr char kPopTitleBytes[] = "\x1b[23;2t";

struct SessionState {
  int input_fd = -1, output_fd = -1;
  termios saved{}, raw{};
  std::atomic<bool> entered{false};    // between Enter and Restore
  std::atomic<bool> active{false};     // the terminal is in raw mode on the alternate screen
  std::atomic<int64_t> stopped_at{0};  // CLOCK_MONOTONIC ns of the SIGTSTP being served, 0 = none
  std::atomic<platform::RealClock*> clock{nullptr};
  std::atomic<bool> title_pushed{false};  // a title of ours is on the terminal, the old one saved
  // While the terminal is ours, what is written to standard error (a library's messages)
  // goes to `held_fd`, a file in memory, and is written to `stderr_fd` (the terminal's
  // standard error) each time the terminal is put back; -1 when not held.
  int held_fd = -1, stderr_fd = -1;
  bool handlers_installed = false;
  struct sigaction on_stop {};
};
SessionState session;

static_assert(std::atomic<bool>::is_always_lock_free, "the restore flag is used from signal handlers");
static_assert(std::atomic<platform::RealClock*>::is_always_lock_free, "the clock is held from signal handlers");

void WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

// The steady clock in a signal handler (clock_gettime is async-signal-safe).
int64_t MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

void PopTitle() {
  if (session.title_pushed.exchange(false)) WriteAll(session.output_fd, kPopTitleBytes, sizeof kPopTitleBytes - 1);
}

// Standard error goes to the file in memory again.
void HoldStandardError() {
  if (session.held_fd >= 0) dup2(session.held_fd, STDERR_FILENO);
}

// Standard error goes to the terminal again, and what was held is written there.
void ReleaseHeldStandardError() {
  if (session.held_fd < 0) return;
  dup2(session.stderr_fd, STDERR_FILENO);
  lseek(session.held_fd, 0, SEEK_SET);
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(session.held_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    WriteAll(STDERR_FILENO, buffer, static_cast<size_t>(n));
  }
  ftruncate(session.held_fd, 0);
  lseek(session.held_fd, 0, SEEK_SET);
}

// The modes first: a write to an output that has gone (SIGPIPE) may end the process.
void LeaveTerminal() {
  if (!session.active.exchange(false)) return;
  tcsetattr(session.input_fd, TCSADRAIN, &session.saved);
  PopTitle();
  WriteAll(session.output_fd, kRestoreBytes, sizeof kRestoreBytes - 1);
}

// Raw mode and the alternate screen, again after a stop. From the background, tcsetattr
// stops the process (SIGTTOU) until it is brought to the foreground.
void TakeTerminal() {
  tcsetattr(session.input_fd, TCSADRAIN, &session.raw);
  HoldStandardError();
  WriteAll(session.output_fd, kEnterBytes, sizeof kEnterBytes - 1);
  session.active = true;
  TerminalSession::retaken = 1;
  TerminalSession::resized = 1;
}

void RestoreOnTheWayOut() { TerminalSession::Restore(); }

void OnStop(int) {
  const int saved_errno = errno;
  if (session.entered) session.stopped_at = MonotonicNs();
  LeaveTerminal();
  ReleaseHeldStandardError();
  // Stop the whole process group with the default action, as the terminal's own Ctrl+Z
  // would: a parent waiting for us (make, a shell script) stops too, and the shell that
  // started it comes back. The process goes on from here after SIGCONT, whose handler has
  // taken the terminal again. In an orphaned process group the kernel drops the stop: the
  // terminal is taken again here.
  signal(SIGTSTP, SIG_DFL);
  kill(0, SIGTSTP);
  sigaction(SIGTSTP, &session.on_stop, nullptr);
  if (session.stopped_at.exchange(0) != 0 && session.entered) TakeTerminal();
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  if (session.entered) {
    TakeTerminal();
    const int64_t stopped_at = session.stopped_at.exchange(0);
    platform::RealClock* clock = session.clock;
    if (stopped_at != 0 && clock != nullptr) clock->Discount(std::chrono::nanoseconds(MonotonicNs() - stopped_at));
  }
  errno = saved_errno;
}

void OnResize(int) { TerminalSession::resized = 1; }

void InstallHandlers() {
  if (session.handlers_installed) return;
  session.handlers_installed = true;
  AtEndingSignal(&RestoreOnTheWayOut);
  // No SA_RESTART: a wait in poll wakes up to redraw (poll is never restarted anyway, so
  // the stop and the continue restart the other system calls they come in).
  struct sigaction resize {};
  resize.sa_handler = &OnResize;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, nullptr);
  session.on_stop.sa_handler = &OnStop;
  sigemptyset(&session.on_stop.sa_mask);
  session.on_stop.sa_flags = SA_RESTART | SA_NODEFER;  // the SIGTSTP raised inside the handler stops at once
  HandleUnlessIgnored(SIGTSTP, session.on_stop);
  struct sigaction resume {};
  resume.sa_handler = &OnContinue;
  sigemptyset(&resume.sa_mask);
  resume.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &resume, nullptr);
#ifdef __SANITIZE_ADDRESS__
  // A sanitizer's report ends the process without a signal: the terminal is put back, and
  // the report, held with the rest of standard error, written out.
  __sanitizer_set_death_callback([] { TerminalSession::Restore(); });
#endif
}

}  // namespace

volatile std::sig_atomic_t TerminalSession::resized = 1;
volatile std::sig_atomic_t TerminalSession::retaken = 0;

bool TerminalSession::Enter(int input_fd, int output_fd) {
  termios modes{};
  if (tcgetattr(input_fd, &modes) != 0) return false;
  InstallHandlers();
  session.input_fd = input_fd;
  session.output_fd = output_fd;
  session.saved = modes;
  termios raw = modes;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  session.raw = raw;
  session.active = true;
  if (tcsetattr(input_fd, TCSADRAIN, &raw) != 0) {
    session.active = false;
    return false;
  }
  session.entered = true;
  // Standard error is held only when it would reach the terminal; a file gets it at once.
  if (isatty(STDERR_FILENO) && session.held_fd < 0) {
    session.stderr_fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    session.held_fd = session.stderr_fd >= 0 ? memfd_create("molvane2-stderr", MFD_CLOEXEC) : -1;
    if (session.held_fd < 0 && session.stderr_fd >= 0) {
      close(session.stderr_fd);
      session.stderr_fd = -1;
    }
  }
  HoldStandardError();
  WriteAll(output_fd, kEnterBytes, sizeof kEnterBytes - 1);
  resized = 1;
  return true;
}

void TerminalSession::Restore(bool keep_standard_error_held) {
  session.entered = false;
  LeaveTerminal();
  if (!keep_standard_error_held) ReleaseHeldStandardError();
}

void TerminalSession::ReleaseStandardError() { ReleaseHeldStandardError(); }

void TerminalSession::ShowTitle(std::string_view title) {
  if (!session.active) return;
  std::string bytes = session.title_pushed ? "\x1b]2;" : kPushTitleBytes;
  for (const char c : title)  // a control character would end the title early
    bytes += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
  bytes += kTitleEndBytes;
  // Marked once written: a stop in between then leaves it for the pop that follows.
  WriteAll(session.output_fd, bytes.data(), bytes.size());
  session.title_pushed = true;
}

void TerminalSession::PutBackTitle() {
  if (session.active) PopTitle();
}

void TerminalSession::Suspend() { raise(SIGTSTP); }

void TerminalSession::HoldWhileStopped(platform::RealClock* clock) { session.clock = clock; }

}  // namespace frontends::terminal
