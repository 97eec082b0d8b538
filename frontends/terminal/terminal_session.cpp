#include "frontends/terminal/terminal_session.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace frontends::terminal {
namespace {

// Alternate screen (saving the cursor), autowrap off so a glyph drawn wide in the last
// column cannot scroll the screen, cursor hidden, default colours, cleared.
constexpr char kEnterBytes[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
// Default colours, cursor shown, autowrap on, back to the main screen and its cursor.
constexpr char kRestoreBytes[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};

struct SessionState {
  int input_fd = -1, output_fd = -1;
  termios saved{};
  std::atomic<bool> active{false};
  bool handlers_installed = false;
};
SessionState session;

static_assert(std::atomic<bool>::is_always_lock_free, "the restore flag is used from signal handlers");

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

void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  TerminalSession::Restore();
  errno = saved_errno;
  // SA_RESETHAND has put the default action back; SA_NODEFER lets it act at once.
  raise(signal_number);
}

void OnResize(int) { TerminalSession::resized = 1; }

void InstallHandlers() {
  if (session.handlers_installed) return;
  session.handlers_installed = true;
  struct sigaction ending {};
  ending.sa_handler = &OnEndingSignal;
  sigemptyset(&ending.sa_mask);
  ending.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int s : kEndingSignals) sigaction(s, &ending, nullptr);
  struct sigaction resize {};
  resize.sa_handler = &OnResize;
  sigemptyset(&resize.sa_mask);
  resize.sa_flags = 0;  // no SA_RESTART: a wait in poll wakes up to redraw
  sigaction(SIGWINCH, &resize, nullptr);
}

}  // namespace

volatile std::sig_atomic_t TerminalSession::resized = 1;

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
  session.active = true;
  if (tcsetattr(input_fd, TCSADRAIN, &raw) != 0) {
    session.active = false;
    return false;
  }
  WriteAll(output_fd, kEnterBytes, sizeof kEnterBytes - 1);
  resized = 1;
  return true;
}

void TerminalSession::Restore() {
  if (!session.active.exchange(false)) return;
  WriteAll(session.output_fd, kRestoreBytes, sizeof kRestoreBytes - 1);
  tcsetattr(session.input_fd, TCSADRAIN, &session.saved);
}

}  // namespace frontends::terminal
