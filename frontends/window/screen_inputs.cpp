/*
 * Gathers from the VGA's registers and text memory what decides the picture, and compares two such
 * snapshots to find what to draw again. ReadScreenInputs copies the cells in view in screen order
 * and works out the blink phases from the frame number. ChangedAreas then gives one rectangle for
 * each changed row, or the whole screen when anything but the cells differs.
 */
#include "frontends/window/screen_inputs.h"

#include <algorithm>

#include "frontends/vga_renderer.h"

namespace frontends::window {

namespace {
constexpr int kCellsInMemory = static_cast<int>(platform::pc::kTextMemoryBytes / 2);
constexpr uint64_t kAttributeBlinkHalfFrames = 16;
constexpr uint64_t kCursorBlinkHalfFrames = 8;
}  // namespace

void ReadScreenInputs(const platform::pc::Vga& vga, uint64_t frame, ScreenInputs& inputs) {
  inputs.start = vga.StartAddress();
  inputs.preset_row_scan = vga.PresetRowScan();
  // At least 1, because the row count below divides by it.
  inputs.char_height = std::max(1, vga.char_height);
  inputs.blink_enabled = vga.blink_enabled;
  inputs.cursor_enabled = vga.CursorEnabled();
  // Wrapped like the cell addresses in the loop, so that the two can be compared directly.
  inputs.cursor = static_cast<uint16_t>(vga.CursorAddress() % kCellsInMemory);
  inputs.cursor_first = vga.CursorStartLine();
  inputs.cursor_last = vga.CursorEndLine();
  inputs.colours = vga.frame_colours;

  // The rows the 400 scan lines touch, the preset row scan bringing in part of one more.
  const int rows = (kScreenHeight - 1 + inputs.preset_row_scan) / inputs.char_height + 1;
  // With 16-line cells and no preset row scan this is 399 / 16 + 1 = 25 rows, or 2000 cells; a
  // preset of 1 makes it 26 rows. The count never exceeds text memory.
  const int count = std::min(rows * platform::pc::kColumns, kCellsInMemory);
  inputs.cells.resize(static_cast<size_t>(count) * 2);
  bool blinking = false;
  bool cursor_in_view = false;
  for (int i = 0; i < count; ++i) {
    // The display may start near the end of text memory, so cells past it continue from the
    // beginning.
    const int cell = (inputs.start + i) % kCellsInMemory;
    const uint8_t attr = vga.memory[cell * 2 + 1];
    inputs.cells[i * 2] = vga.memory[cell * 2];
    inputs.cells[i * 2 + 1] = attr;
    blinking |= (attr & 0x80) != 0;
    cursor_in_view |= cell == inputs.cursor;
  }
  // The phase counts only if a cell with the blink bit is in view; otherwise snapshots would
  // differ every 16 frames and force a full redraw for an unchanged picture. Frames 0 to 15 show
  // the text, 16 to 31 hide it.
  inputs.attribute_blink_off = inputs.blink_enabled && blinking && (frame / kAttributeBlinkHalfFrames) % 2 == 1;
  // Likewise for a cursor outside the view. Its phase changes every 8 frames.
  inputs.cursor_blink_off = inputs.cursor_enabled && cursor_in_view && (frame / kCursorBlinkHalfFrames) % 2 == 1;
}

void ChangedAreas(const ScreenInputs& before, const ScreenInputs& after, std::vector<ScreenArea>& areas) {
  areas.clear();
  ScreenInputs before_but_cells = before;
  // Leaves only the fields besides the cells to decide the comparison below.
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
    // Narrows the row to the span from its first changed cell to its last; unchanged cells between
    // them are included.
    int first = 0, end = row_bytes / 2;
    while (was[first * 2] == now[first * 2] && was[first * 2 + 1] == now[first * 2 + 1]) ++first;
    while (was[end * 2 - 2] == now[end * 2 - 2] && was[end * 2 - 1] == now[end * 2 - 1]) --end;
    const int top = row * after.char_height - after.preset_row_scan;
    areas.push_back(ScreenArea{std::max(0, top), std::min(kScreenHeight, top + after.char_height), first, end});
  }
}

}  // namespace frontends::window
