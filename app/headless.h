// The headless run: the whole magazine in the model on the virtual clock, driven by a key
// script, writing screenshots, text dumps and the card's sound as asked.
#pragma once

#include <string>
#include <vector>

#include "app/headless_script.h"
#include "frontends/audio/wav_sink.h"
#include "platform/pc/clock.h"
#include "platform/pc/machine.h"

namespace app {

struct HeadlessOptions {
  std::string script;      // the key script's path
  std::string wav;         // everything the card played, when not empty
  std::string final_text;  // the last screen as text, when not empty
  std::string final_shot;  // the last screen as PNG, when not empty
};

// The exit code of a run whose script ended while the magazine still ran.
constexpr int kScriptEndedExitCode = 124;
// The exit code when the script cannot be read or is refused.
constexpr int kBadScriptExitCode = 2;
// The exit code when an output (a screenshot, a text dump, the WAV file) cannot be written.
constexpr int kOutputFailedExitCode = 2;

// One run of the magazine on a fresh machine with the virtual clock, its script's steps
// scheduled at their moments; tests add probes of their own with machine().At.
class HeadlessRun {
 public:
  // With `wav`, everything the card plays goes there; a card that plays nothing (None)
  // gives a silent file as long as the run.
  explicit HeadlessRun(const std::vector<ScriptStep>& steps, const std::string& wav = {});
  platform::Machine& machine() { return pc_; }
  // Runs the magazine to its end and returns its exit code; `report` receives a run-time
  // error report.
  int Run(std::string* report);
  // Reports on stderr every output of the run that could not be written; false when there
  // was one.
  bool OutputsWritten() const;

 private:
  platform::VirtualClock clock_;
  platform::Machine pc_{clock_};
  frontends::audio::WavSink* wav_ = nullptr;  // owned by the machine's sound output
  bool steps_written_ = true;  // every screenshot and text dump of the script was written
};

// Reads the script, runs the magazine to its end and returns its exit code.
int RunHeadless(const HeadlessOptions& options);

}  // namespace app
