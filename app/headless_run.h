// One run of the magazine on a fresh machine with the virtual clock, driven by a key script:
// its keys at their moments, and its screenshots and text dumps handed to the caller.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/headless_script.h"
#include "frontends/audio/wav_sink.h"
#include "platform/pc/clock.h"
#include "platform/pc/machine.h"

namespace app {

// The exit code of a run whose script ended while the magazine still ran.
constexpr int kScriptEndedExitCode = 124;
// The exit code when the script cannot be read or is refused.
constexpr int kBadScriptExitCode = 2;

// What a run does at the script's `shot FILE` and `text FILE` lines; false when the output
// could not be made.
struct ScriptOutputs {
  std::function<bool(const platform::Machine&, const std::string&file)> shot, text;
};

// The script's steps are scheduled at their moments; tests add probes of their own with
// machine().At.
class HeadlessRun {
 public:
  // With `wav`, everything the card plays goes there; a card that plays nothing (None)
  // gives a silent file as long as the run.
  explicit HeadlessRun(const std::vector<ScriptStep>& steps, const std::string& wav = {}, ScriptOutputs outputs = {});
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
  ScriptOutputs outputs_;
  frontends::audio::WavSink* wav_ = nullptr;  // owned by the machine's sound output
  bool steps_written_ = true;                 // every screenshot and text dump of the script was written
};

}  // namespace app
