#include "app/headless.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/headless_script.h"
#include "frontends/audio/wav_sink.h"
#include "frontends/png_writer.h"
#include "frontends/text_dump.h"
#include "frontends/vga_renderer.h"
#include "music/card.h"
#include "platform/pc/clock.h"
#include "platform/runtime/console.h"
#include "platform/runtime/program_image.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "shell/program_flow.h"

namespace app {

namespace {
bool WriteScreenshot(const platform::Machine& pc, const std::string& path) {
  std::string error;
  if (frontends::WritePng(path, frontends::RenderScreen(pc), &error)) return true;
  std::fprintf(stderr, "molvane2: cannot write %s: %s\n", path.c_str(), error.c_str());
  return false;
}

bool WriteText(const platform::Machine& pc, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << frontends::VisiblePageText(pc);
  if (out) return true;
  std::fprintf(stderr, "molvane2: cannot write %s\n", path.c_str());
  return false;
}
}  // namespace

HeadlessRun::HeadlessRun(const std::vector<ScriptStep>& steps, const std::string& wav) {
  platform::Machine& pc = pc_;
  platform::Bind(pc);

  platform::TimeNs at = 0;
  for (const ScriptStep& step : steps) {
    switch (step.kind) {
      case ScriptStep::Kind::kWait:
        at += platform::TimeNs{step.wait_ms} * platform::kNsPerMs;
        break;
      case ScriptStep::Kind::kKey:
        pc.At(at, [&pc, step] {
          if (!pc.keyboard.Push(step.key.character, step.key.scan_code))
            std::fprintf(stderr, "molvane2: script line %d: the type-ahead buffer is full, key lost\n", step.line);
        });
        break;
      case ScriptStep::Kind::kShot:
        pc.At(at, [this, file = step.file] { steps_written_ &= WriteScreenshot(pc_, file); });
        break;
      case ScriptStep::Kind::kText:
        pc.At(at, [this, file = step.file] { steps_written_ &= WriteText(pc_, file); });
        break;
    }
  }
  pc.At(at, [] {
    std::fprintf(stderr, "molvane2: the script ended while the magazine was still running\n");
    platform::Halt(kScriptEndedExitCode);
  });
  if (!wav.empty()) {
    // The run ends when the script does, at the latest: a card that would play more than a
    // WAV file holds in that time is refused before anything is written.
    auto sink = std::make_unique<frontends::audio::WavSink>(
        wav, static_cast<double>(at) / static_cast<double>(platform::kNsPerSecond));
    wav_ = sink.get();
    pc.sound_output.SetSink(std::move(sink));
  }
}

int HeadlessRun::Run(std::string* report) {
  platform::Bind(pc_);
  platform::LoadFreshProgramImage();
  const int code = platform::RunProgram(&shell::MagazineProgram, report);
  if (wav_ && !wav_->opened() && wav_->error().empty())
    wav_->WriteSilence(music::DescribeCard(shell::flow.config).format, clock_.Now());
  return code;
}

bool HeadlessRun::OutputsWritten() const {
  if (wav_ && !wav_->error().empty()) std::fprintf(stderr, "molvane2: %s\n", wav_->error().c_str());
  return steps_written_ && (!wav_ || wav_->error().empty());
}

int RunHeadless(const HeadlessOptions& options) {
  std::error_code not_a_directory;
  std::ifstream in(options.script, std::ios::binary);
  if (!in || std::filesystem::is_directory(options.script, not_a_directory)) {
    std::fprintf(stderr, "molvane2: cannot read the script %s\n", options.script.c_str());
    return kBadScriptExitCode;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::optional<ScriptError> error;
  const std::vector<ScriptStep> steps = ParseScript(text.str(), &error);
  if (error) {
    std::fprintf(stderr, "%s:%d: %s\n", options.script.c_str(), error->line, error->message.c_str());
    return kBadScriptExitCode;
  }

  HeadlessRun run(steps, options.wav);
  std::string report;
  const int code = run.Run(&report);
  if (!report.empty()) std::fprintf(stderr, "%s\n", report.c_str());
  bool written = run.OutputsWritten();
  if (!options.final_text.empty()) written &= WriteText(run.machine(), options.final_text);
  if (!options.final_shot.empty()) written &= WriteScreenshot(run.machine(), options.final_shot);
  return written ? code : kOutputFailedExitCode;
}

}  // namespace app
