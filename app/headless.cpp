#include "app/headless.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/headless_script.h"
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

int RunHeadless(const HeadlessOptions& options, const ReaderOptions& reader) {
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

  HeadlessRun run(steps, reader.wav, ScriptOutputs{WriteScreenshot, WriteText});
  UseIssue(run.machine(), reader.directories, reader.sound);
  std::string report;
  const int code = run.Run(&report);
  if (!report.empty()) std::fprintf(stderr, "%s\n", report.c_str());
  ReportIssueFiles(run.machine(), reader.directories);
  bool written = run.OutputsWritten();
  if (!options.final_text.empty()) written &= WriteText(run.machine(), options.final_text);
  if (!options.final_shot.empty()) written &= WriteScreenshot(run.machine(), options.final_shot);
  return written ? code : kOutputFailedExitCode;
}

}  // namespace app
