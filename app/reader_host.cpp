/*
 * Builds a reader's run on a given machine and tells the reader afterwards what went wrong. The
 * constructor applies the directories and sound choice, chains the optional WAV recorder into the
 * audio device, and hands that chain to the machine, keeping plain pointers to ask for failures
 * later. The machine must therefore outlive the calls to Report. After the program ends,
 * ShowLastPage belongs before Report, once the terminal or window is done with.
 */
#include "app/reader_host.h"

#include <cstdio>
#include <memory>

#include "app/host_machine.h"
#include "frontends/text_dump.h"
#include "platform/bios/bios.h"

namespace app {
namespace {

// The host's audio device, and a word to the host once the card has opened it.
class NoticedSink final : public platform::pc::SoundSink {
 public:
  NoticedSink(std::unique_ptr<frontends::audio::SdlSink> device, const std::function<void()>& opened)
      : device_(std::move(device)), opened_(opened) {}
  bool Open(const platform::SoundFormat& format, platform::pc::SoundRing& ring) override {
    const bool open = device_->Open(format, ring);
    // Called whether or not the device opened; the test is needed because calling an empty
    // std::function throws.
    if (opened_) opened_();
    return open;
  }
  void Close() override { device_->Close(); }
  bool PullsFromRing() const override { return device_->PullsFromRing(); }
  void Played(const uint8_t* data, size_t bytes) override { device_->Played(data, bytes); }

 private:
  std::unique_ptr<frontends::audio::SdlSink> device_;
  // A reference, not a copy: the sink is built while the host's callback is still empty, and
  // OnSoundOpened fills it in later. The callback must outlive every Open.
  const std::function<void()>& opened_;
};

}  // namespace

ReaderHost::ReaderHost(platform::Machine& pc, const ReaderOptions& options)
    : pc_(pc), directories_(options.directories), screenshots_(options.shots) {
  UseIssue(pc, options.directories, options.sound);
  std::unique_ptr<frontends::audio::WavSink> wav;
  if (!options.wav.empty()) {
    wav = std::make_unique<frontends::audio::WavSink>(options.wav);
    // The plain pointer is taken before the move below gives the recorder to the device sink.
    wav_ = wav.get();
  }
  auto sink = std::make_unique<frontends::audio::SdlSink>(std::move(wav), options.verbose);
  sink_ = sink.get();
  PrepareHostMachine(pc, std::make_unique<NoticedSink>(std::move(sink), sound_opened_));
  title_ = IssueTitleOfBoundMachine(issue_fault_);
  // A recording starts with the run, as the headless one does: until a card opens, what the
  // model plays is the speaker or silence, and the file is there for every way out.
  if (wav_) pc.sound_output.OpenSpeakerStream();
}

void ReaderHost::ShowLastPage() const {
  const std::string page = frontends::VisiblePageText(pc_);
  // The BIOS keeps the cursor as two bytes, column then row, so the + 1 picks the row of the first
  // page.
  const int cursor_row = pc_.bios_data[platform::bios::kBdaCursorPositions + 1];
  std::string out;
  size_t start = 0;
  // With the cursor on row 3, rows 0 to 2 are printed.
  for (int row = 0; row < cursor_row && start < page.size(); ++row) {
    const size_t end = page.find('\n', start);
    std::string line = page.substr(start, end - start);
    // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
    // is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
    start = end == std::string::npos ? page.size() : end + 1;
  }
  out.erase(out.find_last_not_of('\n') + 1);
  if (!out.empty()) std::printf("%s\n", out.c_str());
  // Flushed so that the page comes out before what Report writes to stderr.
  std::fflush(stdout);
}

void ReaderHost::Report(const std::string& run_time_report) {
  if (!run_time_report.empty()) std::fprintf(stderr, "%s\n", run_time_report.c_str());

  if (!sink_->failure().empty())
    std::fprintf(stderr, "molvane2: sound could not be opened (%s); the magazine played without it\n",
                 sink_->failure().c_str());
  if (wav_ && !wav_->error().empty()) std::fprintf(stderr, "molvane2: %s\n", wav_->error().c_str());
  for (const std::string& note : screenshots_.notes()) std::fprintf(stderr, "molvane2: %s\n", note.c_str());
  if (!issue_fault_.empty()) std::fprintf(stderr, "molvane2: %s\n", issue_fault_.c_str());
  ReportIssueFiles(pc_, directories_);
}

}  // namespace app
