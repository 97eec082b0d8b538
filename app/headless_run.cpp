#include "app/headless_run.h"

#include <cstdio>
#include <memory>

#include "music/card.h"
#include "platform/bound_machine.h"
#include "platform/platform.h"
#include "platform/runtime/console.h"
#include "platform/runtime/program_image.h"
#include "shell/program_flow.h"

namespace app {

HeadlessRun::HeadlessRun(const std::vector<ScriptStep>& steps, const std::string& wav, ScriptOutputs outputs)
    : outputs_(std::move(outputs)) {
  platform::Machine& pc = pc_;
  platform::Bind(pc);

  platform::TimeNs at = 0;
  for (const ScriptStep& step : steps) {
    switch (step.kind) {
      case ScriptStep::Kind::kWait: at += platform::TimeNs{step.wait_ms} * platform::kNsPerMs; break;
      case ScriptStep::Kind::kKey:
        // Only the key and its line: small enough for the event to hold without an allocation.
        pc.At(at, [&pc, key = step.key, line = step.line] {
          if (!pc.keyboard.Push(key.character, key.scan_code))
            std::fprintf(stderr, "molvane2: script line %d: the type-ahead buffer is full, key lost\n", line);
        });
        break;
      case ScriptStep::Kind::kShot:
        if (outputs_.shot) pc.At(at, [this, file = step.file] { steps_written_ &= outputs_.shot(pc_, file); });
        break;
      case ScriptStep::Kind::kText:
        if (outputs_.text) pc.At(at, [this, file = step.file] { steps_written_ &= outputs_.text(pc_, file); });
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
  if (wav_) wav_->WriteSilence(music::DescribeCard(shell::flow.config).format, clock_.Now());
  return code;
}

bool HeadlessRun::OutputsWritten() const {
  if (wav_ && !wav_->error().empty()) std::fprintf(stderr, "molvane2: %s\n", wav_->error().c_str());
  return steps_written_ && (!wav_ || wav_->error().empty());
}

}  // namespace app
