/*
 * Checks that the terminal can show the magazine, takes it over, runs the program and gives it
 * back before anything is printed. The clock, machine, host, session and front-end are built in
 * that order, and each later one is destroyed first, so the references they hold stay valid.
 */
#include "app/terminal_host.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/reader_host.h"
#include "frontends/audio/wav_sink.h"
#include "frontends/ending_signals.h"
#include "frontends/terminal/terminal_check.h"
#include "frontends/terminal/terminal_frontend.h"
#include "frontends/terminal/terminal_session.h"
#include "platform/pc/clock.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "platform/runtime/console.h"
#include "shell/program_flow.h"

namespace app {

int RunInTerminal(const ReaderOptions& reader, const TerminalOptions& options) {
  using namespace frontends::terminal;
  const TerminalAnnouncement announced = AnnouncementFromEnvironment();
  const std::string why = WhyNoScreen(isatty(STDIN_FILENO), isatty(STDOUT_FILENO), announced);
  if (!why.empty()) {
    std::fprintf(stderr, "molvane2: %s\n", why.c_str());
    return 1;
  }
  // Set up before the host exists, since its constructor may already start a recording.
  frontends::AtEndingSignal(&frontends::audio::FinishRecordingNow);
  platform::RealClock clock;
  platform::Machine pc(clock);
  ReaderHost host(pc, reader);

  TerminalSession session;
  if (!session.Enter(STDIN_FILENO, STDOUT_FILENO)) {
    // Read errno here, before another call can change it.
    std::fprintf(stderr, "molvane2: the terminal's modes cannot be set: %s\n", std::strerror(errno));
    return 1;
  }
  TerminalFrontend frontend(pc, DetectColourDepth(announced, options.colours), STDIN_FILENO, STDOUT_FILENO);
  // The note is drawn by the front-end, so the picture is taken first and its result shown after.
  frontend.OnScreenshotKey([&] { frontend.ShowNote(host.screenshots().Take(pc)); });
  // Opening the sound device may have had a library write on the terminal: draw it anew.
  host.OnSoundOpened([&] { frontend.RedrawWhole(); });
  frontend.UseForWaits(clock);
  std::string report;
  const int code = platform::RunProgram(&shell::MagazineProgram, &report);
  // What the libraries wrote meanwhile follows the page the magazine left.
  TerminalSession::Restore(true);
  host.ShowLastPage();
  TerminalSession::ReleaseStandardError();
  // Comes last, so the messages stand below the page on the restored terminal.
  host.Report(report);
  return code;
}

}  // namespace app
