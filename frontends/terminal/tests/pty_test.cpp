// The front-end in a pseudo-terminal: the test program draws a known screen, reads keys,
// and leaves the terminal's modes as it found them on every way out.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// One run of the test program in a pseudo-terminal of its own. The test types and looks at the
// modes through the master side, while a thread collects what the program writes there, so a full
// terminal buffer cannot block the program. That collected text is shared between the two threads
// and guarded by the mutex; the exit state and the log's name belong to the test's thread.
class PtyRun {
 public:
  // With `output_to_pipe` the program draws into a pipe (output_pipe()) instead of the terminal.
  PtyRun(unsigned short columns, unsigned short rows, bool output_to_pipe = false) {
    // The structure takes rows before columns, the reverse of the parameters; the last two fields
    // are sizes in pixels.
    winsize size{rows, columns, 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
    int output[2] = {-1, -1};
    if (output_to_pipe && pipe(output) != 0) std::abort();
    // Read before the child exists, so these are the untouched modes that ModesRestored compares
    // with and ResetModes puts back.
    tcgetattr(slave_, &original_);
    char log_template[] = "/tmp/molvane-keys-XXXXXX";
    // mkstemp creates the file and fills in its name. The descriptor is not needed, because the
    // child opens the log by name.
    const int fd = mkstemp(log_template);
    close(fd);
    key_log_ = log_template;
    pid_ = fork();
    if (pid_ == 0) {
      // A process must lead a session before it can take a controlling terminal, which the next
      // call does. Having one is what brings the program the signal for a changed window size.
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      // Input stays on the terminal even when the output goes into a pipe, so the modes can still
      // be watched.
      dup2(output_to_pipe ? output[1] : slave_, 1);
      dup2(slave_, 2);
      close(master_);
      close(slave_);
      // A read end left open in the child would keep the pipe alive after the test closes its own,
      // and writing would then raise no SIGPIPE.
      if (output_to_pipe) close(output[0]), close(output[1]);
      setenv("TERM", "xterm-256color", 1);
      execl(MOLVANE_TERMTEST, MOLVANE_TERMTEST, key_log_.c_str(), static_cast<char*>(nullptr));
      // Reached only when the program could not be started. _exit skips the exit handlers and
      // buffered output copied from the test process.
      _exit(127);
    }
    // The master reports the end of the terminal once no slave descriptor is open, and Drain
    // relies on that to return.
    close(slave_);
    if (output_to_pipe) {
      close(output[1]);
      output_pipe_ = output[0];
    }
    // Started after the fork, so the child is not copied while this thread holds the mutex.
    reader_ = std::thread([this] { Drain(); });
  }

  ~PtyRun() {
    // A child already waited for is left alone, as its number may have been given to another
    // process. The check for a positive pid also covers a failed fork: kill with -1 would signal
    // every process the user may signal.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    if (output_pipe_ >= 0) close(output_pipe_);
    // The child has ended by now, so Drain's read fails and the thread can finish.
    reader_.join();
    std::remove(key_log_.c_str());
  }

  std::string Output() {
    // The copy is made under the lock, so callers can search it while the reader goes on
    // appending.
    std::lock_guard lock(mutex_);
    return output_;
  }

  // True once the output from byte `from` on holds the text.
  bool WaitForOutput(const std::string& text, size_t from = 0, std::chrono::milliseconds limit = 5000ms) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      // Searches all the text collected so far, so a match is found even when it arrived in
      // several reads.
      if (Output().find(text, from) != std::string::npos) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  void Send(const std::string& bytes) const {
    // Bytes written to the master reach the program as typed keys. A failed ASSERT leaves this
    // method but not the test that called it.
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // The child's wait status, or -1 when it has not ended in time.
  int WaitForExit(std::chrono::milliseconds limit = 5000ms) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      // A status can be collected just once, so this is noted for the destructor, and a second
      // wait after success would run into its limit.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return status;
      }
      std::this_thread::sleep_for(5ms);
    }
    return -1;
  }

  // True once the child has stopped.
  bool WaitForStop(std::chrono::milliseconds limit = 5000ms) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      // WUNTRACED makes waitpid report stopped children too. A stopped child is not used up by
      // this and can still be waited for at its end.
      if (waitpid(pid_, &status, WNOHANG | WUNTRACED) == pid_ && WIFSTOPPED(status)) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  // Puts the terminal's modes back as they were before the program, as a shell does when a
  // job stops.
  void ResetModes() { tcsetattr(master_, TCSANOW, &original_); }

  // True when the terminal's modes are those it had before the program started.
  ::testing::AssertionResult ModesRestored() const {
    termios now{};
    // Asked through the master, which still answers for the terminal after the child has closed
    // its side.
    if (tcgetattr(master_, &now) != 0) return ::testing::AssertionFailure() << "tcgetattr failed";
    // Of the control characters VMIN alone is compared. The message below lists lflag and iflag,
    // so if both look equal there, the difference is in oflag, cflag or VMIN.
    if (now.c_lflag != original_.c_lflag || now.c_iflag != original_.c_iflag || now.c_oflag != original_.c_oflag ||
        now.c_cflag != original_.c_cflag || now.c_cc[VMIN] != original_.c_cc[VMIN]) {
      return ::testing::AssertionFailure() << "lflag " << std::hex << now.c_lflag << " (was " << original_.c_lflag
                                           << "), iflag " << now.c_iflag << " (was " << original_.c_iflag << ")";
    }
    return ::testing::AssertionSuccess();
  }

  void Resize(unsigned short columns, unsigned short rows) const {
    winsize size{rows, columns, 0, 0};
    // Besides storing the size, the kernel signals a change to the terminal's foreground
    // processes, and that prompts the program to look again.
    ioctl(master_, TIOCSWINSZ, &size);
  }

  std::string KeyLog() const {
    // Opened anew at each call, so a test can poll it while the program runs; the program flushes
    // after each entry. No entries give an empty string.
    std::ifstream in(key_log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  pid_t pid() const { return pid_; }
  // The read end of the program's output, when it draws into a pipe; -1 once closed.
  int& output_pipe() { return output_pipe_; }

 private:
  void Drain() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) {
        // An interrupted read is no end of the output and is tried again.
        if (n < 0 && errno == EINTR) continue;
        return;  // EIO once the child has closed the terminal
      }
      // Taken after the read, so Output does not have to wait for the program to write something.
      std::lock_guard lock(mutex_);
      output_.append(buffer, static_cast<size_t>(n));
    }
  }

  int master_ = -1, slave_ = -1, output_pipe_ = -1;
  termios original_{};
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string key_log_;
  std::thread reader_;
  std::mutex mutex_;
  std::string output_;
};

const std::string kEnterAlternateScreen = "\x1b[?1049h";
const std::string kLeaveAlternateScreen = "\x1b[?1049l";
const std::string kAlternateScrollOn = "\x1b[?1007h";
const std::string kTitle = "MOLVANE PTY TEST";

// True when, after the last time the program took the alternate screen, every mode it set
// was put back: cursor shown, autowrap on, alternate scroll off, the main screen.
::testing::AssertionResult ModesPutBack(const std::string& output) {
  // Starts at the last entry, because a program continued after a stop takes the screen a second
  // time and an earlier restore must not count.
  const size_t entered = output.rfind(kEnterAlternateScreen);
  if (entered == std::string::npos) return ::testing::AssertionFailure() << "never took the alternate screen";
  for (const char* mode : {"\x1b[?25h", "\x1b[?7h", "\x1b[?1007l", "\x1b[?1049l"}) {
    // The message leaves out the Esc byte itself, so printing a failure does not switch modes in
    // the terminal of whoever runs the tests.
    if (output.find(mode, entered) == std::string::npos)
      return ::testing::AssertionFailure() << "not put back: ESC" << (mode + 1);
  }
  return ::testing::AssertionSuccess();
}

TEST(TerminalPty, DrawsDecodesKeysAndRestoresTheModesAtTheNormalEnd) {
  PtyRun run(100, 30);
  ASSERT_TRUE(run.WaitForOutput(kTitle)) << run.Output();
  const std::string drawn = run.Output();
  EXPECT_NE(drawn.find(kEnterAlternateScreen), std::string::npos);
  EXPECT_NE(drawn.find(kAlternateScrollOn), std::string::npos) << "the wheel sends Up and Down";
  EXPECT_NE(drawn.find("\xe2\x95\x94"), std::string::npos) << "the box corner as U+2554";
  // The page is centred: (100 - 80) / 2 = 10 columns and (30 - 25) / 2 = 2 rows of margin, so its
  // first cell is at 3;11.
  EXPECT_NE(drawn.find("\x1b[3;11H\x1b[38;2;255;255;85;48;2;0;0;170m" + kTitle), std::string::npos)
      << "yellow on blue, at row 1 of the page centred in 100x30";
  EXPECT_FALSE(run.ModesRestored()) << "raw mode while running";

  run.Send("\x1b[A");
  run.Send("x");
  run.Send("\x1b[");  // a sequence split across two reads
  // Must stay shorter than the decoder's quiet time, or the two bytes would be read as Esc and '['
  // instead of the start of Down.
  std::this_thread::sleep_for(20ms);
  run.Send("B");
  run.Send("\x1bOP");
  run.Send("\x1bq");
  std::this_thread::sleep_for(100ms);
  run.Send("\x1b");  // Esc alone: known as the key after the timeout; the program ends
  const int status = run.WaitForExit();
  // A timeout is caught here too: on Linux a status of -1 counts neither as exited nor as
  // signalled.
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // In order: Up, 'x', Down from the split sequence, F1, Alt+Q and Esc, as character and scan
  // code.
  EXPECT_EQ(run.KeyLog(), "0,72\n120,45\n0,80\n0,59\n0,16\n27,1\n");
  EXPECT_TRUE(run.ModesRestored());
  // The exit can be noticed before the reader has taken in the last bytes, so this waits for the
  // final sequence before the whole output is judged.
  EXPECT_TRUE(run.WaitForOutput(kLeaveAlternateScreen));
  EXPECT_TRUE(ModesPutBack(run.Output()));
}

TEST(TerminalPty, RestoresTheModesAfterAnEndingSignal) {
  // SIGKILL and SIGSTOP cannot be caught, so no program could restore anything on them.
  for (int signal_number :
       {SIGTERM, SIGHUP,  SIGQUIT, SIGINT, SIGSEGV, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE,  SIGVTALRM,
        SIGPROF, SIGXCPU, SIGXFSZ, SIGSYS, SIGTRAP, SIGILL,  SIGIO,   SIGPWR,  SIGRTMIN, SIGRTMAX}) {
    PtyRun run(80, 25);
    ASSERT_TRUE(run.WaitForOutput(kTitle)) << strsignal(signal_number);
    kill(run.pid(), signal_number);
    const int status = run.WaitForExit();
    // The program must die of the signal itself and not turn it into an exit code, so that its
    // parent sees the real cause.
    ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(signal_number) << ": status " << status;
    EXPECT_EQ(WTERMSIG(status), signal_number) << "raised again after restoring";
    EXPECT_TRUE(run.ModesRestored()) << strsignal(signal_number);
    EXPECT_TRUE(run.WaitForOutput(kLeaveAlternateScreen)) << strsignal(signal_number);
    EXPECT_TRUE(ModesPutBack(run.Output())) << strsignal(signal_number);
  }
}

TEST(TerminalPty, HoldsStandardErrorWhileTheScreenIsInUseAndWritesItAfterwards) {
  const std::string message = "a library's message";
  // Two ways end in an exit and two in a signal, so the held text has to come out on both paths.
  const struct {
    const char* name;
    const char* keys;  // sent to end the run; none: SIGTERM
    bool ends_by_signal;
  } ways_out[] = {
      {"Esc", "\x1b", false},
      {"Ctrl+C", "\x03", false},
      {"SIGTERM", nullptr, true},
      {"a crash", "!", true},
  };
  for (const auto& way : ways_out) {
    PtyRun run(80, 25);
    ASSERT_TRUE(run.WaitForOutput(kTitle)) << way.name;
    run.Send("e");
    // The log line for 'e' (101, scan code 18) proves that the key was read; this allows about two
    // seconds for it.
    for (int i = 0; i < 400 && run.KeyLog().find("101,18\n") == std::string::npos; ++i)
      std::this_thread::sleep_for(5ms);
    ASSERT_NE(run.KeyLog().find("101,18\n"), std::string::npos) << way.name << ": the e was not read";
    // The program logs the key before it writes the message, so the message gets time to show up
    // before its absence is checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(run.Output().find(message), std::string::npos) << way.name << ": written onto the screen in use";
    if (way.keys) {
      run.Send(way.keys);
    } else {
      kill(run.pid(), SIGTERM);
    }
    const int status = run.WaitForExit();
    ASSERT_NE(status, -1) << way.name;
    EXPECT_EQ(WIFSIGNALED(status), way.ends_by_signal) << way.name << ": status " << status;
    ASSERT_TRUE(run.WaitForOutput(message)) << way.name << ": the held message was lost";
    const std::string out = run.Output();
    EXPECT_LT(out.rfind(kLeaveAlternateScreen), out.find(message))
        << way.name << ": written before the screen was put back";
    // The first and the last match are the same exactly when the text occurs once.
    EXPECT_EQ(out.find(message), out.rfind(message)) << way.name << ": written twice";
  }
}

TEST(TerminalPty, RestoresTheModesWhenTheOutputPipeHasGone) {
  PtyRun run(80, 25, true);
  // The drawing goes into the pipe and not into Output, so the change to raw mode serves as the
  // sign that the program has started.
  for (int i = 0; i < 500 && run.ModesRestored(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_FALSE(run.ModesRestored()) << "raw mode while running";
  // This is the last read end, since the child closed its copies; the next write to the pipe
  // raises SIGPIPE.
  close(run.output_pipe());
  // Keeps the destructor from closing the same number again, when it may already stand for another
  // file.
  run.output_pipe() = -1;
  run.Resize(100, 30);  // a redraw, into the closed pipe
  const int status = run.WaitForExit();
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGPIPE);
  EXPECT_TRUE(run.ModesRestored());
}

TEST(TerminalPty, RestoresTheModesAfterACrash) {
  PtyRun run(80, 25);
  ASSERT_TRUE(run.WaitForOutput(kTitle));
  run.Send("!");
  const int status = run.WaitForExit();
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  EXPECT_TRUE(run.ModesRestored());
  // The key is logged and flushed before the abort, so its line survives the crash.
  EXPECT_EQ(run.KeyLog(), "33,2\n");
}

TEST(TerminalPty, TakesTheTerminalAgainAndRedrawsWhenContinuedAfterAStop) {
  PtyRun run(80, 25);
  ASSERT_TRUE(run.WaitForOutput(kTitle));
  // SIGSTOP gives the program no chance to restore the modes itself, so the test does the shell's
  // part with ResetModes.
  kill(run.pid(), SIGSTOP);
  ASSERT_TRUE(run.WaitForStop());
  run.ResetModes();
  // Measured while the program is stopped, so that a title found beyond this point comes from the
  // new drawing.
  const size_t before = run.Output().size();
  kill(run.pid(), SIGCONT);
  // An unchanged frame writes nothing, so the title appears again only if the program has
  // forgotten what was on the screen.
  ASSERT_TRUE(run.WaitForOutput(kTitle, before)) << "drawn again";
  EXPECT_NE(run.Output().find(kEnterAlternateScreen, before), std::string::npos);
  EXPECT_FALSE(run.ModesRestored()) << "raw mode again";
  // Esc comes last because an 'x' right after it would turn the two into Alt+X.
  run.Send("x\x1b");
  ASSERT_TRUE(WIFEXITED(run.WaitForExit()));
  EXPECT_EQ(run.KeyLog(), "120,45\n27,1\n");
  EXPECT_TRUE(run.ModesRestored());
}

TEST(TerminalPty, ASanitizerReportEndsWithTheTerminalPutBackAndTheReportShown) {
#ifndef __SANITIZE_ADDRESS__
  // Returns from the test at this point; in builds with AddressSanitizer the line is left out and
  // the steps below run.
  GTEST_SKIP() << "only a build with AddressSanitizer reports";
#endif
  PtyRun run(80, 25);
  ASSERT_TRUE(run.WaitForOutput(kTitle));
  run.Send("a");
  const int status = run.WaitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_TRUE(run.ModesRestored());
  ASSERT_TRUE(run.WaitForOutput("ERROR: AddressSanitizer: heap-use-after-free")) << "the report was lost";
  const std::string out = run.Output();
  // The report must follow the last return to the main screen, or it would vanish together with
  // the alternate one.
  EXPECT_LT(out.rfind(kLeaveAlternateScreen), out.find("ERROR: AddressSanitizer")) << "reported onto the screen in use";
  EXPECT_TRUE(ModesPutBack(out));
}

TEST(TerminalPty, CtrlCEndsWithExitCode130) {
  PtyRun run(80, 25);
  ASSERT_TRUE(run.WaitForOutput(kTitle));
  run.Send("\x03");
  const int status = run.WaitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  // 130 is 128 + 2, the shell's convention for an end by SIGINT. The typed byte leads to a normal
  // exit with this code, whereas a SIGINT sent from outside ends the program by the signal, as the
  // test of ending signals expects.
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(run.KeyLog(), "") << "Ctrl+C is not handed to the program as a key";
  EXPECT_TRUE(run.ModesRestored());
}

TEST(TerminalPty, CtrlLDrawsTheWholeScreenAgainAndF12TakesAShot) {
  PtyRun run(80, 25);
  ASSERT_TRUE(run.WaitForOutput(kTitle));
  std::this_thread::sleep_for(100ms);  // the first frame is out
  // Taken after the pause, so the clear and the title of the first frame do not pass for the
  // answer to Ctrl+L.
  const size_t before = run.Output().size();
  run.Send("\x0c");
  // Cleared and the page written again: a clear after the first frame, the title after it.
  bool redrawn = false;
  // WaitForOutput looks for one text, but here the title has to follow the clear, so both are
  // searched in one copy of the output.
  for (int i = 0; i < 400 && !redrawn; ++i) {
    const std::string out = run.Output();
    const size_t clear = out.find("\x1b[2J", before);
    redrawn = clear != std::string::npos && out.find(kTitle, clear) != std::string::npos;
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(redrawn) << "Ctrl+L did not draw the whole screen again";
  run.Send("\x1b[24~");
  std::this_thread::sleep_for(100ms);
  run.Send("\x1b");
  const int status = run.WaitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(run.KeyLog(), "shot\n27,1\n") << "neither Ctrl+L nor F12 is a key of the program";
}

TEST(TerminalPty, TabHurriesTheWaitsAndIsNoKeyOfTheProgram) {
  PtyRun run(80, 25);
  ASSERT_TRUE(run.WaitForOutput(kTitle));
  run.Send("\t");
  EXPECT_TRUE(run.WaitForOutput("\x1b]2;hurrying the waits (Tab: their own pace)\x07")) << "no note in the title";
  // The second Tab switches back before 'x' is read, and Esc then ends the run.
  run.Send("\tx\x1b");
  const int status = run.WaitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_NE(run.Output().find("\x1b]2;the waits at their own pace\x07"), std::string::npos) << "Tab again: no note";
  EXPECT_EQ(run.KeyLog(), "120,45\n27,1\n") << "Tab is not handed to the program as a key";
}

TEST(TerminalPty, F12NoteStaysInTheTitleForTwoSecondsAndGoesOnEveryWayOut) {
  // "22;2t" has the terminal save its window title on a stack and "23;2t" takes it back, so each
  // save needs exactly one return.
  const std::string shown = "\x1b[22;2t\x1b]2;saved molvane2-test.png\x07";  // the old title saved first
  const std::string put_back = "\x1b[23;2t";
  // The title can come back by the note's time running out or by the program's end. In the first
  // case the end must not return it again, as that could take a title saved by another program.
  for (const bool wait_it_out : {true, false}) {
    SCOPED_TRACE(wait_it_out ? "left to run out" : "ended at once");
    PtyRun run(80, 25);
    ASSERT_TRUE(run.WaitForOutput(kTitle));
    run.Send("\x1b[24~");
    ASSERT_TRUE(run.WaitForOutput(shown));
    const size_t at = run.Output().find(shown);
    if (wait_it_out) {
      // Half of the note's two seconds, which leaves a margin on both sides for a slow machine.
      std::this_thread::sleep_for(1000ms);
      EXPECT_EQ(run.Output().find(put_back, at), std::string::npos) << "gone within a second";
      EXPECT_TRUE(run.WaitForOutput(put_back, at, 5000ms)) << "the old title did not come back";
    }
    run.Send("\x1b");
    ASSERT_TRUE(WIFEXITED(run.WaitForExit()));
    // Once the main screen is back the title sequences must already be in the output, so they can
    // be counted.
    ASSERT_TRUE(run.WaitForOutput(kLeaveAlternateScreen, at));
    const std::string out = run.Output();
    const size_t back = out.find(put_back, at);
    ASSERT_NE(back, std::string::npos) << "the old title did not come back";
    EXPECT_EQ(out.find(put_back, back + 1), std::string::npos) << "taken back twice";
    EXPECT_LT(back, out.rfind(kLeaveAlternateScreen));
  }
}

TEST(TerminalPty, SaysSoInATooSmallTerminalAndDrawsOnceItIsLargeEnough) {
  PtyRun run(60, 20);
  ASSERT_TRUE(run.WaitForOutput("Please make the terminal at least 80x25 (it is 60x20).")) << run.Output();
  EXPECT_EQ(run.Output().find(kTitle), std::string::npos);
  // Exactly the smallest size allowed, so the limit itself must count as large enough.
  run.Resize(80, 25);
  EXPECT_TRUE(run.WaitForOutput(kTitle));
  run.Send("\x1b");
  EXPECT_TRUE(WIFEXITED(run.WaitForExit()));
}

}  // namespace
