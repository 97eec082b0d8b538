// The magazine for a person in this terminal: the real clock, the terminal front-end, the
// host's audio device, and the terminal put back afterwards.
#pragma once

#include <optional>

#include "app/reader_host.h"
#include "frontends/terminal/colour_depth.h"

namespace app {

struct TerminalOptions {
  std::optional<frontends::terminal::ColourDepth> colours;  // forced, else detected
};

// Runs the magazine to its end and returns its exit code.
int RunInTerminal(const ReaderOptions& reader, const TerminalOptions& options);

}  // namespace app
