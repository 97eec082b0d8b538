// Everything the renderer reads for one frame, gathered cheaply, so that a frame that would
// look like the last one shown is neither drawn nor presented.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "frontends/vga_renderer.h"
#include "platform/pc/vga.h"

namespace frontends::window {

struct ScreenInputs {
  std::vector<uint8_t> cells;  // the bytes of every row in view from the display start, wrapped
  platform::pc::TextColours colours{};  // the text colours of the frame (Vga::frame_colours)
  uint16_t start = 0;
  uint8_t preset_row_scan = 0;
  int char_height = 0;
  bool blink_enabled = false;
  bool cursor_enabled = false;
  uint16_t cursor = 0;
  int cursor_first = 0, cursor_last = 0;
  // The blink phases, each only while something in view blinks with it (else false): the
  // attribute blink, 16 frames on and 16 off, and the cursor's, 8 on and 8 off.
  bool attribute_blink_off = false, cursor_blink_off = false;
  bool operator==(const ScreenInputs&) const = default;
};

// The areas whose dots can differ between the pictures of two inputs, into `areas`: in each
// row whose cells changed, the cells from its first changed one to its last, when nothing
// else changed; else the whole screen.
void ChangedAreas(const ScreenInputs& before, const ScreenInputs& after, std::vector<ScreenArea>& areas);

// The inputs of the picture of `vga` at retrace count `frame`, into `inputs` (its buffer is reused).
void ReadScreenInputs(const platform::pc::Vga& vga, uint64_t frame, ScreenInputs& inputs);

}  // namespace frontends::window
