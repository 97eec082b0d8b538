// The parts of the screen whose dots can differ between two displayed frames, so that a
// window redraws only those.
#pragma once

#include <vector>

#include "frontends/vga_renderer.h"
#include "platform/pc/scan_out.h"

namespace frontends::window {

// Into `areas`: in each row whose cells changed, the cells from its first changed one to its
// last, when nothing else changed; else the whole screen.
void ChangedAreas(const platform::pc::DisplayedFrame& before, const platform::pc::DisplayedFrame& after,
                  std::vector<ScreenArea>& areas);

}  // namespace frontends::window
