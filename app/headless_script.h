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

// Parses a whole script. `type TEXT` becomes one key step per character. Blank lines and
// lines starting with '#' are ignored. The first bad line gives an error.
std::vector<ScriptStep> ParseScript(std::string_view text, std::optional<ScriptError>* error);

}  // namespace app
