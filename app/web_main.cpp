// The magazine in a web page: what the page's script (frontends/web/page/) calls. A reader's
// run on the page's clock, or a key script on the virtual clock (as molvane2 --headless runs
// it) whose screenshots are drawn into the canvas and handed to the page.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "app/headless_script.h"
#include "app/host_machine.h"
#include "frontends/text_dump.h"
#include "frontends/vga_renderer.h"
#include "frontends/web/page_clock.h"
#include "frontends/web/page_frontend.h"
#include "frontends/web/page_sound.h"
#include "platform/bound_machine.h"
#include "platform/pc/clock.h"
#include "platform/runtime/console.h"
#include "shell/program_flow.h"

namespace {
EM_JS(void, PageShot, (const char* name), { Module.page.shot(UTF8ToString(name)); });
EM_JS(void, PageText, (const char* name, const char* text),
      { Module.page.text(UTF8ToString(name), UTF8ToString(text)); });

int Finish(int code, const std::string& report) {
  if (!report.empty()) std::fprintf(stderr, "%s\n", report.c_str());
  return code;
}
}  // namespace

extern "C" {

// Runs the magazine for a reader until it ends; returns its exit code.
EMSCRIPTEN_KEEPALIVE int molvane_run() {
  frontends::web::PageClock clock;
  platform::Machine pc(clock);
  app::PrepareHostMachine(pc, std::make_unique<frontends::web::PageSoundSink>());
  frontends::web::PageFrontend page(pc);
  std::string report;
  const int code = platform::RunProgram(&shell::MagazineProgram, &report);
  return Finish(code, report);
}

// The issue's title, from its issue file when it has one, for the page's title.
EMSCRIPTEN_KEEPALIVE const char* molvane_title() {
  platform::VirtualClock clock;
  platform::Machine pc(clock);
  platform::Bind(pc);
  static std::string title;
  std::string fault;
  title = app::IssueTitleOfBoundMachine(fault);
  if (!fault.empty()) std::fprintf(stderr, "%s\n", fault.c_str());
  return title.c_str();
}

// Runs the key script `text` on the virtual clock; returns the magazine's exit code.
EMSCRIPTEN_KEEPALIVE int molvane_run_script(const char* text) {
  std::optional<app::ScriptError> error;
  const std::vector<app::ScriptStep> steps = app::ParseScript(text, &error);
  if (error) {
    std::fprintf(stderr, "script:%d: %s\n", error->line, error->message.c_str());
    return app::kBadScriptExitCode;
  }
  app::ScriptOutputs outputs;
  outputs.shot = [](const platform::Machine& pc, const std::string& name) {
    frontends::web::DrawOnCanvas(frontends::RenderScreen(pc));
    PageShot(name.c_str());
    return true;
  };
  outputs.text = [](const platform::Machine& pc, const std::string& name) {
    PageText(name.c_str(), frontends::VisiblePageText(pc).c_str());
    return true;
  };
  app::HeadlessRun run(steps, {}, std::move(outputs));
  std::string report;
  const int code = run.Run(&report);
  return Finish(code, report);
}

// A key press on the page (KeyboardEvent.key): 1 when it went to the magazine.
EMSCRIPTEN_KEEPALIVE int molvane_key(frontends::web::PageFrontend* page, const char* key, int shift, int ctrl,
                                     int alt) {
  return page->Key(key, {shift != 0, ctrl != 0, alt != 0}) ? 1 : 0;
}

// 1 while the reader hurries the waits, for the page's hurry button.
EMSCRIPTEN_KEEPALIVE int molvane_hurrying(frontends::web::PageFrontend* page) { return page->hurrying() ? 1 : 0; }

// 1 while the magazine has taken every key and waits for another, for the page's tests.
EMSCRIPTEN_KEEPALIVE int molvane_awaits_key(frontends::web::PageFrontend* page) { return page->AwaitsKey() ? 1 : 0; }

// The visible page as text (UTF-8), for the page's tests.
EMSCRIPTEN_KEEPALIVE const char* molvane_screen_text(frontends::web::PageFrontend* page) {
  return page->ScreenText().c_str();
}

EMSCRIPTEN_KEEPALIVE double molvane_model_time_ms(frontends::web::PageFrontend* page) { return page->ModelTimeMs(); }

// Takes up to `frames` frames of the card's sound for the worklet; returns how many, whose
// samples are at molvane_sound_samples.
EMSCRIPTEN_KEEPALIVE int molvane_sound_pull(frontends::web::PageSoundSink* sink, int frames) {
  return static_cast<int>(sink->Pull(static_cast<size_t>(frames)));
}

EMSCRIPTEN_KEEPALIVE const float* molvane_sound_samples(frontends::web::PageSoundSink* sink) { return sink->samples(); }

}  // extern "C"
