#include "frontends/vga_renderer.h"

#include <algorithm>
#include <array>

#include "frontends/glyphs.h"

namespace frontends {
namespace {

constexpr int kCellsInMemory = static_cast<int>(platform::pc::kTextMemoryBytes / 2);  // 16384
constexpr int kMaxCharHeight = 16;

// The attribute blink runs at frame rate / 32, the cursor at frame rate / 16, both half on.
constexpr bool AttributeBlinkOn(uint64_t frame) { return (frame / 16) % 2 == 0; }
constexpr bool CursorBlinkOn(uint64_t frame) { return (frame / 8) % 2 == 0; }

using Rgb8 = std::array<uint8_t, 3>;

std::array<Rgb8, 16> To8Bit(const platform::pc::TextColours& text_colours) {
  std::array<Rgb8, 16> colours;
  for (int i = 0; i < 16; ++i) {
    const platform::pc::Rgb6& c = text_colours[i];
    colours[i] = {DacTo8Bit(c.r), DacTo8Bit(c.g), DacTo8Bit(c.b)};
  }
  return colours;
}

// Glyph line `line` of character `code` in the font of the current character height.
// Heights other than 14 use the 16-line font; lines past its bottom are blank.
uint16_t GlyphLine(int char_height, uint8_t code, int line) {
  if (char_height == 14) return kGlyphs9x14[code][line];
  return line < kMaxCharHeight ? kGlyphs9x16[code][line] : 0;
}

}  // namespace

Image RenderScreen(const platform::Machine& machine) {
  Image image;
  RenderScreen(machine.vga, machine.frame(), image);
  return image;
}

void RenderScreen(const platform::pc::Vga& vga, uint64_t frame, Image& image) {
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.rgb.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight * 3);
  RenderScreenArea(vga, frame, vga.CurrentTextColours(), image, ScreenArea{});
}

void RenderScreenArea(const platform::pc::Vga& vga, uint64_t frame, const platform::pc::TextColours& text_colours,
                      Image& image, const ScreenArea& area) {
  const std::array<Rgb8, 16> colours = To8Bit(text_colours);
  const int char_height = std::max(1, vga.char_height);
  const int start = vga.StartAddress();
  const bool blink_off = vga.blink_enabled && !AttributeBlinkOn(frame);
  const bool cursor_shown = vga.CursorEnabled() && CursorBlinkOn(frame);
  const int cursor_cell = vga.CursorAddress() % kCellsInMemory;
  const int cursor_first = vga.CursorStartLine();
  const int cursor_last = vga.CursorEndLine();  // an end past the cell bottom ends with the cell

  const int first_line = std::clamp(area.first_line, 0, kScreenHeight);
  const int end_line = std::clamp(area.end_line, first_line, kScreenHeight);
  const int first_column = std::clamp(area.first_column, 0, platform::pc::kColumns);
  const int end_column = std::clamp(area.end_column, first_column, platform::pc::kColumns);
  for (int y = first_line; y < end_line; ++y) {
    uint8_t* out = image.rgb.data() + (static_cast<size_t>(y) * kScreenWidth + first_column * kGlyphWidth) * 3;
    const int canvas_line = y + vga.PresetRowScan();
    const int row = canvas_line / char_height;
    const int line = canvas_line % char_height;
    const bool cursor_line = cursor_shown && line >= cursor_first && line <= cursor_last;
    for (int column = first_column; column < end_column; ++column) {
      const int cell = (start + row * platform::pc::kColumns + column) % kCellsInMemory;
      const uint8_t code = vga.memory[cell * 2];
      const uint8_t attr = vga.memory[cell * 2 + 1];
      const int fg = attr & 15;
      const int bg = vga.blink_enabled ? (attr >> 4) & 7 : attr >> 4;
      uint16_t dots = GlyphLine(char_height, code, line);
      if (blink_off && (attr & 0x80)) dots = 0;
      if (cursor_line && cell == cursor_cell) dots = 0x1FF;
      const Rgb8& ink = colours[fg];
      const Rgb8& paper = colours[bg];
      for (int dot = kGlyphWidth - 1; dot >= 0; --dot) {
        const Rgb8& c = (dots >> dot) & 1 ? ink : paper;
        *out++ = c[0];
        *out++ = c[1];
        *out++ = c[2];
      }
    }
  }
}

}  // namespace frontends
