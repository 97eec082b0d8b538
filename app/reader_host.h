// A reader's run of the magazine in the terminal or the window: the host machine with the
// issue's directories and the sound choice, the sound going to the host's audio device (and
// what is heard to a WAV file when asked), the screenshots of F12; and what the reader is
// told afterwards.
#pragma once

#include <functional>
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
  std::string wav;       // what is heard, when not empty
  std::string shots;     // where F12 puts its screenshots; empty: the current directory
  bool verbose = false;  // the sound libraries' own messages reach stderr
};

class ReaderHost {
 public:
  ReaderHost(platform::Machine& pc, const ReaderOptions& options);
  frontends::Screenshots& screenshots() { return screenshots_; }
  // `opened` is called each time the card has opened the host's audio device (or found it
  // missing).
  void OnSoundOpened(std::function<void()> opened) { sound_opened_ = std::move(opened); }
  // Once the screen is the user's again: what DOS would leave on it (the rows above the
  // cursor), on stdout.
  void ShowLastPage() const;
  // The issue's title, for the window.
  const std::string& title() const { return title_; }
  // Then, on stderr: the run-time error report, sound that could not be opened, a recording
  // that could not be written, the screenshots taken, the issue file that could not be used,
  // and the issue's files that were missing or could not be saved.
  void Report(const std::string& run_time_report);

 private:
  platform::Machine& pc_;
  IssueDirectories directories_;
  frontends::audio::SdlSink* sink_;
  frontends::audio::WavSink* wav_ = nullptr;  // what is heard, when asked; owned by the sink
  frontends::Screenshots screenshots_;
  std::function<void()> sound_opened_;
  std::string title_, issue_fault_;
};

}  // namespace app
