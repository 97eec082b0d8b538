// A reader's run of the magazine in the terminal or the window: the host machine with the
// issue's directories and the sound choice, the sound going to the host's audio device (and
// what is heard to a WAV file when asked), the screenshots of F12; and what the reader is
// told afterwards.
#pragma once

#include <string>

#include "app/issue_files.h"
#include "frontends/audio/sdl_sink.h"
#include "frontends/audio/wav_sink.h"
#include "frontends/screenshots.h"
#include "platform/pc/machine.h"

namespace app {

struct ReaderOptions {
  IssueDirectories directories;
  SoundChoice sound = SoundChoice::kAsSetUp;
  std::string wav;    // what is heard, when not empty
  std::string shots;  // where F12 puts its screenshots; empty: the current directory
};

class ReaderHost {
 public:
  ReaderHost(platform::Machine& pc, const ReaderOptions& options);
  frontends::Screenshots& screenshots() { return screenshots_; }
  // Once the screen is the user's again: a recording that nothing played into (no card, no
  // speaker) is written as silence as long as the run; then what DOS would leave on
  // the screen (the rows above the cursor) on stdout; on stderr the run-time error report,
  // sound that could not be opened, a recording that could not be written, and the
  // screenshots taken.
  void Report(const std::string& run_time_report);

 private:
  platform::Machine& pc_;
  frontends::audio::SdlSink* sink_;
  frontends::audio::WavSink* wav_ = nullptr;  // what is heard, when asked; owned by the sink
  frontends::Screenshots screenshots_;
};

}  // namespace app
