#include "app/terminal_host.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/host_machine.h"
#include "frontends/audio/sdl_sink.h"
#include "frontends/terminal/terminal_frontend.h"
#include "frontends/terminal/terminal_session.h"
#include "frontends/text_dump.h"
#include "platform/bios/bios.h"
#include "platform/pc/clock.h"
#include "platform/runtime/console.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "shell/program_flow.h"

namespace app {

namespace {
// What DOS would leave on the screen: the rows above the cursor, as plain text.
void PrintLastScreen(const platform::Machine& pc) {
  const std::string page = frontends::VisiblePageText(pc);
  const int cursor_row = pc.bios_data[platform::bios::kBdaCursorPositions + 1];
  std::string out;
  size_t start = 0;
  for (int row = 0; row < cursor_row && start < page.size(); ++row) {
    const size_t end = page.find('\n', start);
    std::string line = page.substr(start, end - start);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
    start = end == std::string::npos ? page.size() : end + 1;
  }
  out.erase(out.find_last_not_of('\n') + 1);
  if (!out.empty()) std::printf("%s\n", out.c_str());
}
}  // namespace

int RunInTerminal(const TerminalOptions& options) {
  using namespace frontends::terminal;
  platform::RealClock clock;
  platform::Machine pc(clock);
  PrepareHostMachine(pc, std::make_unique<frontends::audio::SdlSink>());

  TerminalSession session;
  if (!session.Enter(STDIN_FILENO, STDOUT_FILENO)) {
    std::fprintf(stderr,
                 "molvane2: standard input is not a terminal (molvane2 --headless SCRIPT runs without one)\n");
    return 1;
  }
  TerminalFrontend frontend(pc, DetectColourDepth(AnnouncementFromEnvironment(), options.colours), STDIN_FILENO,
                            STDOUT_FILENO);
  frontend.UseForWaits(clock);
  std::string report;
  const int code = platform::RunProgram(&shell::MagazineProgram, &report);
  TerminalSession::Restore();
  PrintLastScreen(pc);
  if (!report.empty()) std::fprintf(stderr, "%s\n", report.c_str());
  return code;
}

}  // namespace app
