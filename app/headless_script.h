// The key script of a headless run: waits, keys, typed text, screenshots and text dumps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/keys.h"

namespace app {

struct ScriptStep {
  enum class Kind { kWait, kKey, kShot, kText } kind;
  uint32_t wait_ms = 0;     // kWait
  platform::KeyWord key{};  // kKey
  std::string file;         // kShot, kText
  int line = 0;             // where it stands in the script
};

struct ScriptError {
  int line;
  std::string message;
};

// The most steps a script holds (each wait, key, typed character and output is one): what a
// run keeps in memory grows with its steps, so they are limited, not the script's bytes.
constexpr size_t kMaxScriptSteps = size_t{1} << 20;
// The most time a script's waits add up to, so that every moment of it fits the model's clock.
constexpr uint64_t kMaxScriptMs = UINT32_MAX;

// Parses a whole script. `type TEXT` becomes one key step per character. Blank lines and
// lines starting with '#' are ignored. The first bad line gives an error, and so does the
// line that takes the script past kMaxScriptSteps steps or kMaxScriptMs of waits.
std::vector<ScriptStep> ParseScript(std::string_view text, std::optional<ScriptError>* error);

}  // namespace app
