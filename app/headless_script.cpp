#include "app/headless_script.h"

#include <charconv>

namespace app {

namespace {
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}
}  // namespace

std::vector<ScriptStep> ParseScript(std::string_view text, std::optional<ScriptError>* error) {
  std::vector<ScriptStep> steps;
  uint64_t total_ms = 0;
  int line_number = 0;
  auto fail = [&](std::string message) {
    *error = ScriptError{line_number, std::move(message)};
    return std::vector<ScriptStep>{};
  };
  // False once the script holds more steps than it may.
  auto add = [&](const ScriptStep& step) {
    if (steps.size() == kMaxScriptSteps) return false;
    steps.push_back(step);
    return true;
  };
  const std::string too_many = "the script has more than " + std::to_string(kMaxScriptSteps) + " steps";
  while (!text.empty()) {
    ++line_number;
    const size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;
    // `type` keeps its text as written, trailing spaces included; the others take it trimmed.
    std::string_view lead = raw;
    while (!lead.empty() && (lead.front() == ' ' || lead.front() == '\t')) lead.remove_prefix(1);
    const size_t space = lead.find(' ');
    const std::string_view command = lead.substr(0, space);
    const std::string_view rest = space == std::string_view::npos ? std::string_view{} : lead.substr(space + 1);
    const std::string_view argument = Trim(rest);
    ScriptStep step;
    step.line = line_number;
    if (command == "wait") {
      uint32_t ms = 0;
      const auto [ptr, ec] = std::from_chars(argument.data(), argument.data() + argument.size(), ms);
      if (argument.empty() || ec != std::errc() || ptr != argument.data() + argument.size())
        return fail("wait needs a whole number of milliseconds, not \"" + std::string(argument) + "\"");
      total_ms += ms;
      if (total_ms > kMaxScriptMs)
        return fail("the script's waits add up to more than " + std::to_string(kMaxScriptMs) + " ms");
      step.kind = ScriptStep::Kind::kWait;
      step.wait_ms = ms;
      if (!add(step)) return fail(too_many);
    } else if (command == "key") {
      const auto key = platform::KeyForName(argument);
      if (!key) return fail("unknown key \"" + std::string(argument) + "\"");
      step.kind = ScriptStep::Kind::kKey;
      step.key = *key;
      if (!add(step)) return fail(too_many);
    } else if (command == "type") {
      if (rest.empty()) return fail("type needs a text");
      for (char c : rest) {
        const auto key = platform::KeyForCharacter(c);
        if (!key) return fail("type cannot type the character code " + std::to_string(static_cast<unsigned char>(c)));
        step.kind = ScriptStep::Kind::kKey;
        step.key = *key;
        if (!add(step)) return fail(too_many);
      }
    } else if (command == "shot" || command == "text") {
      if (argument.empty()) return fail(std::string(command) + " needs a file name");
      step.kind = command == "shot" ? ScriptStep::Kind::kShot : ScriptStep::Kind::kText;
      step.file = std::string(argument);
      if (!add(step)) return fail(too_many);
    } else {
      return fail("unknown command \"" + std::string(command) + "\" (wait, key, type, shot, text)");
    }
  }
  return steps;
}

}  // namespace app
