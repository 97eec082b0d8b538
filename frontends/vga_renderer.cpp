#include "frontends/vga_renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "frontends/glyphs.h"

namespace frontends {
namespace {

constexpr int kMaxCharHeight = 16;

// The 16 colours as 8-bit red, green and blue in the first three bytes of a little-endian
// word, the order of the image's dots.
std::array<uint32_t, 16> To8Bit(const platform::pc::TextColours& text_colours) {
  static_assert(std::endian::native == std::endian::little);
  std::array<uint32_t, 16> colours;
  for (int i = 0; i < 16; ++i) {
    const platform::pc::Rgb6& c = text_colours[i];
    colours[i] = uint32_t{DacTo8Bit(c.r)} | uint32_t{DacTo8Bit(c.g)} << 8 | uint32_t{DacTo8Bit(c.b)} << 16;
  }
  return colours;
}

// Glyph line `line` of character `code` in the font of the current character height.
// Heights other than 14 use the 16-line font; lines past its bottom are blank.
uint16_t GlyphLine(int char_height, uint8_t code, int line) {
  if (char_height == 14) return kGlyphs9x14[code][line];
  return line < kMaxCharHeight ? kGlyphs9x16[code][line] : 0;
}

// One glyph line of a cell into `out`, its set dots in `ink` and the others in `paper`. The
// first dots as four-byte stores, each overlapping the next dot's first byte, and the last as
// three bytes, so that nothing past the cell is written.
void WriteDots(uint8_t* out, uint16_t dots, uint32_t ink, uint32_t paper) {
  for (int dot = 0; dot < kGlyphWidth - 1; ++dot) {
    const uint32_t c = (dots >> (kGlyphWidth - 1 - dot)) & 1 ? ink : paper;
    std::memcpy(out + dot * 3, &c, 4);
  }
  const uint32_t last = dots & 1 ? ink : paper;
  out[(kGlyphWidth - 1) * 3] = static_cast<uint8_t>(last);
  out[(kGlyphWidth - 1) * 3 + 1] = static_cast<uint8_t>(last >> 8);
  out[(kGlyphWidth - 1) * 3 + 2] = static_cast<uint8_t>(last >> 16);
}

}  // namespace

Image RenderScreen(const platform::Machine& machine) {
  Image image;
  RenderFrame(platform::pc::ScanOut(machine.vga, machine.frame(), platform::pc::FrameColours::kCurrent), image);
  return image;
}

void RenderFrame(const platform::pc::DisplayedFrame& frame, Image& image) {
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.rgb.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight * 3);
  RenderFrameArea(frame, image, ScreenArea{});
}

void RenderFrameArea(const platform::pc::DisplayedFrame& frame, Image& image, const ScreenArea& area) {
  const std::array<uint32_t, 16> colours = To8Bit(frame.colours);
  const int char_height = frame.char_height;
  const int cell_count = frame.cell_count();
  const int cursor_cell = frame.cursor_enabled && !frame.cursor_blink_off ? frame.CursorOffset() : -1;
  const int cursor_first = frame.cursor_first;
  const int cursor_last = frame.cursor_last;  // an end past the cell bottom ends with the cell

  const int first_line = std::clamp(area.first_line, 0, kScreenHeight);
  const int end_line = std::clamp(area.end_line, first_line, kScreenHeight);
  const int first_column = std::clamp(area.first_column, 0, platform::pc::kColumns);
  const int end_column = std::clamp(area.end_column, first_column, platform::pc::kColumns);
  for (int y = first_line; y < end_line; ++y) {
    uint8_t* out = image.rgb.data() + (static_cast<size_t>(y) * kScreenWidth + first_column * kGlyphWidth) * 3;
    const int canvas_line = y + frame.preset_row_scan;
    const int row = canvas_line / char_height;
    const int line = canvas_line % char_height;
    const bool cursor_line = cursor_cell >= 0 && line >= cursor_first && line <= cursor_last;
    for (int column = first_column; column < end_column; ++column) {
      int index = row * platform::pc::kColumns + column;
      if (index >= cell_count) index %= cell_count;  // a frame of all text memory wraps around it
      const uint8_t* cell = frame.cell(index);
      const uint8_t code = cell[0];
      const uint8_t attr = cell[1];
      const int fg = attr & 15;
      const int bg = frame.blink_enabled ? (attr >> 4) & 7 : attr >> 4;
      uint16_t dots = GlyphLine(char_height, code, line);
      if (frame.attribute_blink_off && (attr & 0x80)) dots = 0;
      if (cursor_line && index == cursor_cell) dots = 0x1FF;
      WriteDots(out, dots, colours[fg], colours[bg]);
      out += kGlyphWidth * 3;
    }
  }
}

}  // namespace frontends
