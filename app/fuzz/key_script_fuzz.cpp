// Arbitrary bytes as a key script. A script is read line by line with nothing carried from
// one line to the next but its count of steps and its time, so parsing the whole must give
// what parsing each line alone gives: the same steps with the line's number, or (and then no
// steps) the error of the first bad line or of the line that takes it past its limits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "app/headless_script.h"

namespace {

void Require(bool holds, const char* what, int line) {
  if (holds) return;
  std::fprintf(stderr, "key script fuzz: %s (line %d)\n", what, line);
  std::abort();
}

bool Same(const app::ScriptStep& a, const app::ScriptStep& b) {
  return a.kind == b.kind && a.wait_ms == b.wait_ms && a.key == b.key && a.file == b.file && a.line == b.line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<app::ScriptError> error;
  const std::vector<app::ScriptStep> steps = app::ParseScript(text, &error);
  Require(!error || steps.empty(), "steps beside an error", error ? error->line : 0);

  size_t next = 0;  // the next step of the whole that a line must give
  size_t count = 0;
  uint64_t total_ms = 0;
  int line = 0;
  for (std::string_view rest = text; !rest.empty();) {
    ++line;
    const size_t end = rest.find('\n');
    const std::string_view one = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    std::optional<app::ScriptError> line_error;
    std::vector<app::ScriptStep> alone = app::ParseScript(one, &line_error);
    if (line_error) {
      Require(error && error->line == line && error->message == line_error->message, "not the first bad line's error",
              line);
      return 0;
    }
    for (const app::ScriptStep& step : alone) total_ms += step.wait_ms;
    count += alone.size();
    if (total_ms > app::kMaxScriptMs || count > app::kMaxScriptSteps) {
      Require(error && error->line == line, "a script past its limits not refused at the line", line);
      return 0;
    }
    for (app::ScriptStep& step : alone) {
      step.line = line;
      Require(step.kind != app::ScriptStep::Kind::kKey || step.key.scan_code != 0, "a key without a scan code", line);
      if (error) continue;  // the whole gives no steps; the bad line must still come
      Require(next < steps.size() && Same(steps[next], step), "a step differs from the line's own", line);
      ++next;
    }
  }
  Require(!error, "an error that no line gives", error ? error->line : 0);
  Require(next == steps.size(), "steps that no line gives", line);
  return 0;
}
