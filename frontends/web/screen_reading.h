// The visible page as a screen reader is to read it: its words line by line, without the
// picture's blocks and frames, and the entry a menu has chosen.
#pragma once

#include <string>
#include <vector>

#include "platform/pc/scan_out.h"

namespace frontends::web {

struct ScreenReading {
  // The text of the chosen entry, empty when the page shows none: a run of words drawn in
  // bright colours where the row above or below holds words in the dim form of those colours
  // (a menu's light bar over its entries).
  std::string chosen;
  // Every row that holds a letter or a digit, in UTF-8, its blocks, frames and shades as
  // spaces, runs of spaces as one, trimmed.
  std::vector<std::string> lines;
};

ScreenReading ReadScreen(const platform::pc::DisplayedFrame& frame);

}  // namespace frontends::web
