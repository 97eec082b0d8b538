#include "app/headless_script.h"

#include <charconv>
#include <utility>

namespace app {

namespace {
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The steps read so far and the milliseconds their waits add up to.
struct Reading {
  std::vector<ScriptStep> steps;
  uint64_t total_ms = 0;
};

// Adds a step: the error once the script would hold more steps than it may.
std::optional<std::string> Add(Reading& reading, const ScriptStep& step) {
  if (reading.steps.size() == kMaxScriptSteps)
    return "the script has more than " + std::to_string(kMaxScriptSteps) + " steps";
  reading.steps.push_back(step);
  return std::nullopt;
}

// A step of its kind from the script's line `line`.
ScriptStep Step(ScriptStep::Kind kind, int line) {
  ScriptStep step;
  step.kind = kind;
  step.line = line;
  return step;
}

std::optional<std::string> ReadWait(std::string_view argument, int line, Reading& reading) {
  uint32_t ms = 0;
  const auto [ptr, ec] = std::from_chars(argument.data(), argument.data() + argument.size(), ms);
  if (argument.empty() || ec != std::errc() || ptr != argument.data() + argument.size())
    return "wait needs a whole number of milliseconds, not \"" + std::string(argument) + "\"";
  reading.total_ms += ms;
  if (reading.total_ms > kMaxScriptMs)
    return "the script's waits add up to more than " + std::to_string(kMaxScriptMs) + " ms";
  ScriptStep step = Step(ScriptStep::Kind::kWait, line);
  step.wait_ms = ms;
  return Add(reading, step);
}

// `type`: one key step a character of the text.
std::optional<std::string> ReadType(std::string_view text, int line, Reading& reading) {
  if (text.empty()) return "type needs a text";
  for (char c : text) {
    const auto key = platform::KeyForCharacter(c);
    if (!key) return "type cannot type the character code " + std::to_string(static_cast<unsigned char>(c));
    ScriptStep step = Step(ScriptStep::Kind::kKey, line);
    step.key = *key;
    if (auto fault = Add(reading, step)) return fault;
  }
  return std::nullopt;
}

// One command line of the script: its error, or nothing once its steps are added.
std::optional<std::string> ReadCommand(std::string_view raw, int line_number, Reading& reading) {
  // `type` keeps its text as written, trailing spaces included; the others take it trimmed.
  std::string_view lead = raw;
  while (!lead.empty() && (lead.front() == ' ' || lead.front() == '\t')) lead.remove_prefix(1);
  const size_t space = lead.find(' ');
  const std::string_view command = lead.substr(0, space);
  const std::string_view rest = space == std::string_view::npos ? std::string_view{} : lead.substr(space + 1);
  const std::string_view argument = Trim(rest);
  if (command == "wait") return ReadWait(argument, line_number, reading);
  if (command == "type") return ReadType(rest, line_number, reading);
  if (command == "key") {
    const auto key = platform::KeyForName(argument);
    if (!key) return "unknown key \"" + std::string(argument) + "\"";
    ScriptStep step = Step(ScriptStep::Kind::kKey, line_number);
    step.key = *key;
    return Add(reading, step);
  }
  if (command == "shot" || command == "text") {
    if (argument.empty()) return std::string(command) + " needs a file name";
    ScriptStep step = Step(command == "shot" ? ScriptStep::Kind::kShot : ScriptStep::Kind::kText, line_number);
    step.file = std::string(argument);
    return Add(reading, step);
  }
  return "unknown command \"" + std::string(command) + "\" (wait, key, type, shot, text)";
}
}  // namespace

std::vector<ScriptStep> ParseScript(std::string_view text, std::optional<ScriptError>* error) {
  Reading reading;
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;
    if (auto fault = ReadCommand(raw, line_number, reading)) {
      *error = ScriptError{line_number, std::move(*fault)};
      return {};
    }
  }
  return std::move(reading.steps);
}

}  // namespace app
