/*
 * Plays the magazine in a window from start to finish on one thread of calls: the host prepares
 * the machine and supplies the title, the window shows it, and the program runs until it returns
 * its exit code. The last page and the report follow while window and host still exist.
 */
#include "app/window_host.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/reader_host.h"
#include "frontends/audio/wav_sink.h"
#include "frontends/ending_signals.h"
#include "platform/pc/clock.h"
#include "platform/runtime/console.h"
#include "shell/program_flow.h"

namespace app {

int RunInWindow(const ReaderOptions& reader, const frontends::window::WindowOptions& options) {
  // Set before the host is built, since a recording file exists from the host's construction on.
  frontends::AtEndingSignal(&frontends::audio::FinishRecordingNow);
  platform::RealClock clock;
  platform::Machine pc(clock);
  ReaderHost host(pc, reader);
  frontends::window::WindowOptions shown = options;
  shown.title = host.title();
  frontends::window::WindowFrontend window(pc, shown);
  std::string error;
  if (!window.Open(&error)) {
    std::fprintf(stderr, "molvane2: %s\n", error.c_str());
    return 1;
  }
  if (!window.scale_note().empty()) std::fprintf(stderr, "molvane2: %s\n", window.scale_note().c_str());
  window.OnScreenshotKey([&] { window.ShowNote(host.screenshots().Take(pc)); });
  window.UseForWaits(clock);
  std::string report;
  const int code = platform::RunProgram(&shell::MagazineProgram, &report);
  host.ShowLastPage();
  host.Report(report);
  return code;
}

}  // namespace app
