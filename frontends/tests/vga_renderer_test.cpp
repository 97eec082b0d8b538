#include "frontends/vga_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "frontends/glyphs.h"
#include "platform/testing/test_machine.h"

namespace frontends {
namespace {

using Rgb8 = std::array<uint8_t, 3>;
using platform::pc::Vga;

// The default DAC's levels after scaling: 21 becomes 85, 42 becomes 170 and 63 becomes 255.
constexpr Rgb8 kBlack{0, 0, 0};
constexpr Rgb8 kBlue{0, 0, 170};
constexpr Rgb8 kLightGrey{170, 170, 170};
constexpr Rgb8 kDarkGrey{85, 85, 85};
constexpr Rgb8 kWhite{255, 255, 255};

Rgb8 Pixel(const Image& image, int x, int y) {
  // Pixels are packed row by row, three bytes each with no padding.
  const size_t i = (static_cast<size_t>(y) * image.width + x) * 3;
  return {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
}

void PutCell(Vga& vga, int cell, uint8_t code, uint8_t attr) {
  vga.memory[cell * 2] = code;
  vga.memory[cell * 2 + 1] = attr;
}

// The start counts cells, not bytes, and is split over two 8-bit registers: 2000 is 7D0h, so 07h
// and D0h. The preset row scan skips that many scan lines of the first row.
void SetStartAddress(Vga& vga, uint16_t cells, uint8_t preset_row_scan) {
  vga.crtc[platform::kCrtcStartAddressHigh] = cells >> 8;
  vga.crtc[platform::kCrtcStartAddressLow] = cells & 0xFF;
  vga.crtc[platform::kCrtcPresetRowScan] = preset_row_scan;
}

void SetCursor(Vga& vga, uint16_t cell, int first_line, int last_line, bool enabled) {
  vga.crtc[platform::kCrtcCursorLocationHigh] = cell >> 8;
  vga.crtc[platform::kCrtcCursorLocationLow] = cell & 0xFF;
  // Bit 5 of the cursor start register switches the cursor off; the low bits hold its first line.
  vga.crtc[platform::kCrtcCursorStart] = static_cast<uint8_t>(first_line | (enabled ? 0 : 0x20));
  vga.crtc[platform::kCrtcCursorEnd] = static_cast<uint8_t>(last_line);
}

Image Render(const Vga& vga, uint64_t frame) {
  Image image;
  RenderFrame(platform::pc::ScanOut(vga, frame, platform::pc::FrameColours::kCurrent), image);
  return image;
}

// Pixels that are not black.
int LitPixels(const Image& image) {
  int lit = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) lit += Pixel(image, x, y) != kBlack;
  return lit;
}

TEST(VgaRendererTest, AlwaysSevenHundredTwentyByFourHundred) {
  platform::TestMachine t;
  // 400 is not a multiple of 14, so the smaller cell tests that the height doesn't follow the
  // whole rows.
  for (int height : {16, 14}) {
    t.pc.vga.SetCharHeight(height);
    const Image image = RenderScreen(t.pc);
    EXPECT_EQ(image.width, 720) << height;
    EXPECT_EQ(image.height, 400) << height;
    EXPECT_EQ(image.rgb.size(), 720u * 400u * 3u) << height;
  }
}

TEST(VgaRendererTest, ColoursGoThroughTheAttributePaletteAndTheDac) {
  platform::TestMachine t;
  Vga& vga = t.pc.vga;
  PutCell(vga, 0, ' ', 0x1F);   // blue background
  PutCell(vga, 1, 0xDB, 0x0E);  // yellow full block
  // A character cell is 9 by 16 pixels, so x 4, y 8 lies in the middle of cell 0 and x 9 + 4 in
  // cell 1.
  EXPECT_EQ(Pixel(Render(vga, 0), 4, 8), kBlue);
  EXPECT_EQ(Pixel(Render(vga, 0), 9 + 4, 8), (Rgb8{255, 255, 85}));

  // 31 of 63 scales to 125.48 and is rounded to 125.
  vga.WriteDac(1, {63, 31, 0});
  EXPECT_EQ(Pixel(Render(vga, 0), 4, 8), (Rgb8{255, 125, 0})) << "DAC register 1 changed";

  // From here attribute colour 1 no longer reads the DAC register changed above, so the two lookup
  // steps are told apart.
  vga.attribute_palette[1] = 7;
  EXPECT_EQ(Pixel(Render(vga, 0), 4, 8), kLightGrey) << "palette register 1 points at DAC 7";

  // Attribute colour 14 doesn't use DAC register 14, so changing 62 shows that the palette is
  // consulted.
  vga.WriteDac(62, {0, 0, 0});
  EXPECT_EQ(Pixel(Render(vga, 0), 9 + 4, 8), kBlack) << "yellow (palette 14 -> DAC 62) faded out";
}

TEST(VgaRendererTest, DacIntensitiesScaleToEightBitsRounded) {
  const std::array<std::array<int, 2>, 6> cases = {{{0, 0}, {1, 4}, {21, 85}, {31, 125}, {42, 170}, {63, 255}}};
  for (const auto& [six, eight] : cases) EXPECT_EQ(DacTo8Bit(static_cast<uint8_t>(six)), eight) << six;
}

// Fills the whole canvas with different characters and colours, so any shift shows, and
// hides the cursor.
void FillPattern(Vga& vga) {
  // A cursor would cover pixels of the pattern, and the tests that use it compare every dot.
  SetCursor(vga, 0, 0, 0, false);
  for (int cell = 0; cell < 16384; ++cell)
    PutCell(vga, cell, static_cast<uint8_t>(cell * 7 + 3), static_cast<uint8_t>((cell * 13 + 1) & 0x7F));
}

TEST(VgaRendererTest, DisplayStartAndPresetRowScanPickTheTopLine) {
  struct Case {
    const char* name;
    int char_height;
    uint16_t start;
    uint8_t preset;
    int top_cell;  // cell shown in column 1 of the top line
    int top_line;  // its glyph line
  };
  const Case cases[] = {
      {"origin", 16, 0, 0, 0, 0},
      {"start 80, preset 4: canvas row 2 from its 5th line", 16, 80, 4, 80, 4},
      {"line 400: canvas row 26", 16, 2000, 0, 2000, 0},
      {"28 rows, line 448: canvas row 29", 14, 2240, 0, 2240, 0},
      {"28 rows, preset 12", 14, 0, 12, 0, 12},
      {"start near the end of memory wraps", 16, 16384 - 80, 8, 16384 - 80, 8},
  };
  for (const Case& c : cases) {
    platform::TestMachine t;
    Vga& vga = t.pc.vga;
    vga.SetCharHeight(c.char_height);
    FillPattern(vga);
    SetStartAddress(vga, c.start, c.preset);
    const Image image = Render(vga, 0);
    // The top line, and the first line of the next character row below it.
    const int next_row_y = c.char_height - c.top_line;
    for (const auto& [y, first_cell, line] : {std::array<int, 3>{0, c.top_cell, c.top_line},
                                              std::array<int, 3>{next_row_y, (c.top_cell + 80) % 16384, 0}}) {
      for (int column = 0; column < 80; ++column) {
        const int cell = first_cell + column;
        const uint8_t code = vga.memory[cell * 2];
        const uint8_t attr = vga.memory[cell * 2 + 1];
        const uint16_t dots = c.char_height == 14 ? kGlyphs9x14[code][line] : kGlyphs9x16[code][line];
        const platform::pc::Rgb6 fg = vga.dac[vga.attribute_palette[attr & 15]];
        const platform::pc::Rgb6 bg = vga.dac[vga.attribute_palette[attr >> 4]];
        for (int dot = 0; dot < 9; ++dot) {
          const platform::pc::Rgb6 want = (dots >> (8 - dot)) & 1 ? fg : bg;
          ASSERT_EQ(Pixel(image, column * 9 + dot, y), (Rgb8{DacTo8Bit(want.r), DacTo8Bit(want.g), DacTo8Bit(want.b)}))
              << c.name << ": y " << y << ", column " << column << ", dot " << dot;
        }
      }
    }
  }
}

TEST(VgaRendererTest, ScrollingShiftsTheImageByExactlyTheLines) {
  platform::TestMachine t;
  Vga& vga = t.pc.vga;
  FillPattern(vga);
  const Image top = Render(vga, 0);
  SetStartAddress(vga, 80, 4);  // 20 lines down
  const Image scrolled = Render(vga, 0);
  for (int y = 0; y + 20 < 400; ++y)
    for (int x = 0; x < 720; ++x) ASSERT_EQ(Pixel(scrolled, x, y), Pixel(top, x, y + 20)) << "x " << x << ", y " << y;
}

TEST(VgaRendererTest, BlinkingTextFollowsTheFrameNumber) {
  struct Case {
    const char* name;
    bool blink_enabled;
    uint64_t frame;
    Rgb8 block;  // a full block in attribute 8Fh
  };
  const Case cases[] = {
      {"frame 0: on", true, 0, kWhite},         {"frame 15: on", true, 15, kWhite},
      {"frame 16: off", true, 16, kBlack},      {"frame 31: off", true, 31, kBlack},
      {"frame 32: on again", true, 32, kWhite}, {"bit 7 as bright background, frame 16", false, 16, kWhite},
  };
  for (const Case& c : cases) {
    platform::TestMachine t;
    Vga& vga = t.pc.vga;
    vga.blink_enabled = c.blink_enabled;
    PutCell(vga, 0, 0xDB, 0x8F);
    PutCell(vga, 1, ' ', 0x8F);
    const Image image = Render(vga, c.frame);
    EXPECT_EQ(Pixel(image, 4, 5), c.block) << c.name;
    EXPECT_EQ(Pixel(image, 9 + 4, 5), c.blink_enabled ? kBlack : kDarkGrey) << c.name << ": background";
  }
}

TEST(VgaRendererTest, RenderScreenOfTheMachineUsesItsFrame) {
  platform::TestMachine t;
  PutCell(t.pc.vga, 0, 0xDB, 0x8F);
  // The machine starts in the visible half of the blink; at frame 16 the same block has to be
  // gone.
  EXPECT_EQ(t.pc.frame(), 0u);
  EXPECT_EQ(Pixel(RenderScreen(t.pc), 0, 0), kWhite);
  while (t.pc.frame() < 16) t.pc.IdleFor(platform::kNsPerMs);
  EXPECT_EQ(Pixel(RenderScreen(t.pc), 0, 0), kBlack);
}

TEST(VgaRendererTest, HardwareCursor) {
  struct Case {
    const char* name;
    int char_height;
    uint16_t start;
    // Cursor positions are cell addresses in video memory, not on the page: with start 2000, cell
    // 2010 is in the top row.
    uint16_t cursor;
    int first_line, last_line;
    bool enabled;
    uint64_t frame;
    int lit_lines;  // scan lines the cursor covers
    int top_y;      // of the first lit line
  };
  // The cursor always sits in column 11 (cell 10 of its row); everything else is blank.
  const Case cases[] = {
      {"mode 3 cursor, row 6", 16, 0, 5 * 80 + 10, 13, 14, true, 0, 2, 5 * 16 + 13},
      {"blink off half, frame 8", 16, 0, 5 * 80 + 10, 13, 14, true, 8, 0, 0},
      {"blink on again, frame 16", 16, 0, 5 * 80 + 10, 13, 14, true, 16, 2, 5 * 16 + 13},
      {"hidden", 16, 0, 5 * 80 + 10, 6, 7, false, 0, 0, 0},
      {"below the visible page", 16, 0, 25 * 80 + 10, 0, 15, true, 0, 0, 0},
      {"in view after scrolling down", 16, 2000, 2000 + 10, 0, 15, true, 0, 16, 0},
      {"end line clamped to the 14-line cell", 14, 0, 27 * 80 + 10, 12, 31, true, 0, 2, 27 * 14 + 12},
      {"start after end: none", 16, 0, 10, 9, 3, true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    platform::TestMachine t;
    Vga& vga = t.pc.vga;
    vga.SetCharHeight(c.char_height);
    SetStartAddress(vga, c.start, 0);
    SetCursor(vga, c.cursor, c.first_line, c.last_line, c.enabled);
    const Image image = Render(vga, c.frame);
    EXPECT_EQ(LitPixels(image), c.lit_lines * 9) << c.name;
    if (c.lit_lines > 0) {
      // The count alone would accept a cursor in the wrong place; the first and last pixels fix
      // its corners.
      EXPECT_EQ(Pixel(image, 10 * 9, c.top_y), kLightGrey) << c.name << ": first cursor line";
      EXPECT_EQ(Pixel(image, 10 * 9 + 8, c.top_y + c.lit_lines - 1), kLightGrey) << c.name << ": last";
    }
  }
}

TEST(VgaRendererTest, CursorTakesTheForegroundOfItsCell) {
  platform::TestMachine t;
  Vga& vga = t.pc.vga;
  PutCell(vga, 3, ' ', 0x1E);
  SetCursor(vga, 3, 14, 15, true);
  const Image image = Render(vga, 0);
  EXPECT_EQ(Pixel(image, 27, 14), (Rgb8{255, 255, 85}));
  EXPECT_EQ(Pixel(image, 27, 13), kBlue);
}

TEST(VgaRendererTest, TwentyEightRowModeShowsTwentyEightRowsOfFourteenLines) {
  platform::TestMachine t;
  Vga& vga = t.pc.vga;
  vga.SetTextMode3();
  vga.SetCharHeight(14);
  // 400 / 14 is 28 whole rows, with 8 lines left over.
  ASSERT_EQ(vga.rows, 28);
  // Row 29 of the canvas shows its top 8 lines below the page, as the CRTC scans on.
  for (int row = 0; row < 29; ++row) PutCell(vga, row * 80, 0xDB, row % 2 ? 0x0F : 0x09);
  const Image image = Render(vga, 0);
  for (int y = 0; y < 400; ++y) {
    const int row = y / 14;
    const Rgb8 want = row % 2 ? kWhite : Rgb8{85, 85, 255};
    ASSERT_EQ(Pixel(image, 0, y), want) << "y " << y;
  }
}

}  // namespace
}  // namespace frontends
