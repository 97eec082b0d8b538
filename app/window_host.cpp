#include "app/window_host.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/host_machine.h"
#include "frontends/audio/sdl_sink.h"
#include "platform/pc/clock.h"
#include "platform/runtime/console.h"
#include "shell/program_flow.h"

namespace app {

int RunInWindow(const frontends::window::WindowOptions& options) {
  platform::RealClock clock;
  platform::Machine pc(clock);
  PrepareHostMachine(pc, std::make_unique<frontends::audio::SdlSink>());
  frontends::window::WindowFrontend window(pc, options);
  std::string error;
  if (!window.Open(&error)) {
    std::fprintf(stderr, "molvane2: %s\n", error.c_str());
    return 1;
  }
  window.UseForWaits(clock);
  std::string report;
  const int code = platform::RunProgram(&shell::MagazineProgram, &report);
  if (!report.empty()) std::fprintf(stderr, "%s\n", report.c_str());
  return code;
}

}  // namespace app
