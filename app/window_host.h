// The magazine for a person in an SDL2 window that looks like the VGA screen: the real
// clock, the window front-end and the host's audio device.
#pragma once

#include "app/reader_host.h"
#include "frontends/window/window_frontend.h"

namespace app {

// Runs the magazine to its end and returns its exit code; 1 when no window can be opened.
int RunInWindow(const ReaderOptions& reader, const frontends::window::WindowOptions& options);

}  // namespace app
