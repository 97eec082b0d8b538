#include "app/terminal_host.h"

#include <unistd.h>

#include <cstdio>

#include "app/reader_host.h"
#include "frontends/audio/wav_sink.h"
#include "frontends/terminal/terminal_frontend.h"
#include "frontends/terminal/terminal_session.h"
#include "platform/pc/clock.h"
#include "platform/runtime/console.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "shell/program_flow.h"

namespace app {

int RunInTerminal(const ReaderOptions& reader, const TerminalOptions& options) {
  using namespace frontends::terminal;
  platform::RealClock clock;
  platform::Machine pc(clock);
  ReaderHost host(pc, reader);

  TerminalSession session;
  TerminalSession::AtEndingSignal(&frontends::audio::FinishRecordingNow);
  if (!session.Enter(STDIN_FILENO, STDOUT_FILENO)) {
    std::fprintf(stderr,
                 "molvane2: standard input is not a terminal (molvane2 --headless SCRIPT runs without one)\n");
    return 1;
  }
  TerminalFrontend frontend(pc, DetectColourDepth(AnnouncementFromEnvironment(), options.colours), STDIN_FILENO,
                            STDOUT_FILENO);
  frontend.OnScreenshotKey([&] { host.screenshots().Take(pc); });
  frontend.UseForWaits(clock);
  std::string report;
  const int code = platform::RunProgram(&shell::MagazineProgram, &report);
  TerminalSession::Restore();
  host.Report(report);
  return code;
}

}  // namespace app
