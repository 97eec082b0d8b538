/*
 * Compares two frames and lists the screen rectangles to draw again. Any difference outside the
 * cells, or in their number, gives the whole screen; otherwise each changed row gives one
 * rectangle, and equal frames give none.
 */
#include "frontends/window/changed_areas.h"

#include <algorithm>

namespace frontends::window {

void ChangedAreas(const platform::pc::DisplayedFrame& before, const platform::pc::DisplayedFrame& after,
                  std::vector<ScreenArea>& areas) {
  areas.clear();
  platform::pc::DisplayedFrame before_but_cells = before;
  // With the cells made equal, the comparison below sees only the other fields.
  before_but_cells.cells = after.cells;
  if (before.cells.size() != after.cells.size() || !(before_but_cells == after)) {
    areas.push_back(ScreenArea{});
    return;
  }
  constexpr int kRowBytes = platform::pc::kColumns * 2;
  const int bytes = static_cast<int>(after.cells.size());
  for (int row = 0; row * kRowBytes < bytes; ++row) {
    const uint8_t* was = before.cells.data() + row * kRowBytes;
    const uint8_t* now = after.cells.data() + row * kRowBytes;
    const int row_bytes = std::min(kRowBytes, bytes - row * kRowBytes);  // the last may be cut by the memory's end
    if (std::equal(was, was + row_bytes, now)) continue;
    // The row is known to differ, so both scans stop at a changed cell without a bounds check.
    int first = 0, end = row_bytes / 2;
    while (was[first * 2] == now[first * 2] && was[first * 2 + 1] == now[first * 2 + 1]) ++first;
    while (was[end * 2 - 2] == now[end * 2 - 2] && was[end * 2 - 1] == now[end * 2 - 1]) --end;
    const int top = row * after.char_height - after.preset_row_scan;
    areas.push_back(ScreenArea{std::max(0, top), std::min(kScreenHeight, top + after.char_height), first, end});
  }
}

}  // namespace frontends::window
