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
  inputs.char_height = std::max(1, vga.char_height);
  inputs.blink_enabled = vga.blink_enabled;
  inputs.cursor_enabled = vga.CursorEnabled();
  inputs.cursor = static_cast<uint16_t>(vga.CursorAddress() % kCellsInMemory);
  inputs.cursor_first = vga.CursorStartLine();
  inputs.cursor_last = vga.CursorEndLine();
  for (int i = 0; i < 16; ++i) inputs.colours[i] = vga.dac[vga.attribute_palette[i]];

  // The rows the 400 scan lines touch, the preset row scan bringing in part of one more.
  const int rows = (kScreenHeight - 1 + inputs.preset_row_scan) / inputs.char_height + 1;
  const int count = std::min(rows * platform::pc::kColumns, kCellsInMemory);
  inputs.cells.resize(static_cast<size_t>(count) * 2);
  bool blinking = false;
  bool cursor_in_view = false;
  for (int i = 0; i < count; ++i) {
    const int cell = (inputs.start + i) % kCellsInMemory;
    const uint8_t attr = vga.memory[cell * 2 + 1];
    inputs.cells[i * 2] = vga.memory[cell * 2];
    inputs.cells[i * 2 + 1] = attr;
    blinking |= (attr & 0x80) != 0;
    cursor_in_view |= cell == inputs.cursor;
  }
  inputs.attribute_blink_off = inputs.blink_enabled && blinking && (frame / kAttributeBlinkHalfFrames) % 2 == 1;
  inputs.cursor_blink_off = inputs.cursor_enabled && cursor_in_view && (frame / kCursorBlinkHalfFrames) % 2 == 1;
}

}  // namespace frontends::window
