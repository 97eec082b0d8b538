/*
 * Turns a headless run into one exit code. RunHeadless reads and parses the script, builds the
 * run, points its machine at the issue's files and only then starts the magazine. The two writers
 * at the top serve both the script's own outputs, as callbacks, and the final ones, taken from the
 * machine as it stands after the run. Each failure goes to stderr where it is noticed.
 */
#include "app/headless.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "app/headless_script.h"
#include "frontends/audio/wav_sink.h"
#include "frontends/ending_signals.h"
#include "frontends/png_writer.h"
#include "frontends/text_dump.h"
#include "frontends/vga_renderer.h"
#include "platform/pc/machine.h"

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

std::optional<std::string> ReadScript(const std::string& path, std::string* error) {
  error->clear();
  // Without O_NONBLOCK a FIFO would hold the open until someone writes into it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot read the script " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  std::string text;
  // Examines the open descriptor, not the path, so the checks and the reads below concern the same
  // file even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    *error = "cannot read the script " + path + ": " + std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    *error = "the script " + path + " is a directory, not a file";
  } else if (!S_ISREG(st.st_mode)) {
    *error = "the script " + path + " is not a regular file";
  } else if (st.st_size > kMaxScriptBytes) {
    *error = "the script " + path + " is larger than 64 MiB";
  } else {
    // Read to its end, which may lie further than it did at fstat: a file that has grown
    // past the limit since is refused too.
    char chunk[65536];
    while (error->empty()) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      // A signal that interrupts the read before any byte arrives is no failure; the same read is
      // tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) *error = "cannot read the script " + path + ": " + std::strerror(errno);
      if (n <= 0) break;
      text.append(chunk, static_cast<size_t>(n));
      // Setting the error also ends the loop, so the text outgrows the limit by less than one
      // chunk. A file of exactly 64 MiB passes.
      if (text.size() > static_cast<size_t>(kMaxScriptBytes)) *error = "the script " + path + " is larger than 64 MiB";
    }
  }
  ::close(fd);
  // The message alone marks failure, which is why it is cleared on entry: one left over from the
  // caller would reject a good script.
  if (!error->empty()) return std::nullopt;
  return text;
}

int RunHeadless(const HeadlessOptions& options, const ReaderOptions& reader) {
  std::string problem;
  const std::optional<std::string> text = ReadScript(options.script, &problem);
  // An empty file still yields a text, so it passes here and gives a script without steps.
  if (!text) {
    std::fprintf(stderr, "molvane2: %s\n", problem.c_str());
    return kBadScriptExitCode;
  }
  std::optional<ScriptError> error;
  const std::vector<ScriptStep> steps = ParseScript(*text, &error);
  if (error) {
    std::fprintf(stderr, "molvane2: %s:%d: %s\n", options.script.c_str(), error->line, error->message.c_str());
    return kBadScriptExitCode;
  }

  // Registered before the run is built, since its constructor creates the WAV sink.
  if (!reader.wav.empty()) frontends::AtEndingSignal(&frontends::audio::FinishRecordingNow);
  HeadlessRun run(steps, reader.wav, ScriptOutputs{WriteScreenshot, WriteText});
  UseIssue(run.machine(), reader.directories, reader.sound);
  std::string report;
  const int code = run.Run(&report);
  if (!report.empty()) std::fprintf(stderr, "%s\n", report.c_str());
  ReportIssueFiles(run.machine(), reader.directories);
  // Asked only after Run, which may still add closing silence to the WAV file. The &= below
  // doesn't short-circuit, so both final outputs are tried even when an earlier one failed.
  bool written = run.OutputsWritten();
  if (!options.final_text.empty()) written &= WriteText(run.machine(), options.final_text);
  if (!options.final_shot.empty()) written &= WriteScreenshot(run.machine(), options.final_shot);
  return written ? code : kOutputFailedExitCode;
}

}  // namespace app
