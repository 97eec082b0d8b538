#include "app/reader_host.h"

#include <cstdio>
#include <memory>

#include "app/host_machine.h"
#include "frontends/text_dump.h"
#include "music/card.h"
#include "platform/bios/bios.h"
#include "shell/program_flow.h"

namespace app {

ReaderHost::ReaderHost(platform::Machine& pc, const ReaderOptions& options) : pc_(pc), screenshots_(options.shots) {
  UseIssue(pc, options.directories, options.sound);
  std::unique_ptr<frontends::audio::WavSink> wav;
  if (!options.wav.empty()) {
    wav = std::make_unique<frontends::audio::WavSink>(options.wav);
    wav_ = wav.get();
  }
  auto sink = std::make_unique<frontends::audio::SdlSink>(std::move(wav));
  sink_ = sink.get();
  PrepareHostMachine(pc, std::move(sink));
}

void ReaderHost::Report(const std::string& run_time_report) {
  if (wav_) wav_->WriteSilence(music::DescribeCard(shell::flow.config).format, pc_.clock.Now());
  const std::string page = frontends::VisiblePageText(pc_);
  const int cursor_row = pc_.bios_data[platform::bios::kBdaCursorPositions + 1];
  std::string out;
  size_t start = 0;
  for (int row = 0; row < cursor_row && start < page.size(); ++row) {
    const size_t end = page.find('\n', start);
    std::string line = page.substr(start, end - start);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
    start = end == std::string::npos ? page.size() : end + 1;
  }
  out.erase(out.find_last_not_of('\n') + 1);
  if (!out.empty()) std::printf("%s\n", out.c_str());
  std::fflush(stdout);
  if (!run_time_report.empty()) std::fprintf(stderr, "%s\n", run_time_report.c_str());

  if (!sink_->failure().empty())
    std::fprintf(stderr, "molvane2: sound could not be opened (%s); the magazine played without it\n",
                 sink_->failure().c_str());
  if (wav_ && !wav_->error().empty()) std::fprintf(stderr, "molvane2: %s\n", wav_->error().c_str());
  for (const std::string& note : screenshots_.notes()) std::fprintf(stderr, "molvane2: %s\n", note.c_str());
}

}  // namespace app
