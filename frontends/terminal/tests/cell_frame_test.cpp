/*
 * Checks what CaptureFrame makes of a scanned-out VGA: glyphs, ink and paper colours, visible
 * rows, blinking and the cursor. The tests write text memory and registers directly, pass the card
 * through ScanOut at a chosen frame number and read the resulting cells. The scans use latched
 * colours, so a test that changes the DAC or the palette must call LatchFrameColours before it
 * scans.
 */
#include "frontends/terminal/cell_frame.h"

#include <gtest/gtest.h>

#include "frontends/cp437.h"

namespace frontends::terminal {
namespace {

using platform::pc::ScanOut;
constexpr auto kLatched = platform::pc::FrameColours::kLatched;

using platform::pc::Vga;

// A cell is a code byte and then an attribute byte, 160 bytes to a row: row 12, column 40 is bytes
// 2000 and 2001. The position is not checked, so it must lie inside text memory.
void Put(Vga& vga, int canvas_row, int column, uint8_t code, uint8_t attr) {
  vga.memory[canvas_row * 160 + column * 2] = code;
  vga.memory[canvas_row * 160 + column * 2 + 1] = attr;
}

// The start is counted in cells and split over two registers: 25 * 80 is 2000, or 0x07D0, so 0x07
// and 0xD0.
void SetStart(Vga& vga, uint16_t cells, uint8_t preset_row_scan) {
  vga.crtc[platform::kCrtcStartAddressHigh] = static_cast<uint8_t>(cells >> 8);
  vga.crtc[platform::kCrtcStartAddressLow] = static_cast<uint8_t>(cells);
  vga.crtc[platform::kCrtcPresetRowScan] = preset_row_scan;
}

// The location counts from the start of text memory, not from the display start.
void SetCursor(Vga& vga, uint16_t cells) {
  vga.crtc[platform::kCrtcCursorLocationHigh] = static_cast<uint8_t>(cells >> 8);
  vga.crtc[platform::kCrtcCursorLocationLow] = static_cast<uint8_t>(cells);
}

TEST(CellFrame, ColoursComeThroughTheAttributePaletteAndTheDac) {
  Vga vga;
  Put(vga, 0, 0, 'A', 0x41);  // blue on red
  vga.dac[1] = {63, 63, 0};   // register 1 (blue by default) faded to yellow
  vga.attribute_palette[4] = 60;
  vga.dac[60] = {0, 21, 42};
  vga.LatchFrameColours();  // as at a retrace
  const CellFrame f = CaptureFrame(ScanOut(vga, 0, kLatched));
  EXPECT_EQ(f.at(0, 0).glyph, U'A');
  // The DAC's 0 to 63 is stretched to 0 to 255: 21 becomes 85 and 42 becomes 170.
  EXPECT_EQ(f.at(0, 0).ink, (Rgb{255, 255, 0}));
  EXPECT_EQ(f.at(0, 0).paper, (Rgb{0, 85, 170}));
}

TEST(CellFrame, MapsCodePage437AndBlanks) {
  Vga vga;
  Put(vga, 0, 0, 0xC9, 0x07);
  Put(vga, 0, 1, 0x01, 0x07);
  Put(vga, 0, 2, 0x00, 0x07);
  Put(vga, 0, 3, 0xFF, 0x07);
  Put(vga, 0, 4, 0xB0, 0x07);
  const CellFrame f = CaptureFrame(ScanOut(vga, 0, kLatched));
  EXPECT_EQ(f.at(0, 0).glyph, U'╔');
  EXPECT_EQ(f.at(1, 0).glyph, U'☺');
  EXPECT_EQ(f.at(2, 0).glyph, U' ');
  EXPECT_EQ(f.at(3, 0).glyph, U' ');
  EXPECT_EQ(f.at(4, 0).glyph, U'░');
}

TEST(CellFrame, ShowsThePageFromTheDisplayStart) {
  struct Case {
    const char* name;
    int char_height;
    uint16_t start;
    uint8_t preset;
    int first_canvas_row;
  };
  // The cells hold whole rows, so a preset below half the character height is ignored and one from
  // half upwards moves on a row: 4 of 16 keeps row 1, 12 of 16 turns row 23 into 24.
  const Case cases[] = {
      {"start 0", 16, 0, 0, 0},
      {"line 400: rows 26-50", 16, 25 * 80, 0, 25},
      {"line 20: row 2, preset 4 rounds down", 16, 80, 4, 1},
      {"line 380: row 24, preset 12 rounds up", 16, 23 * 80, 12, 24},
      {"preset 8 of 16 rounds up", 16, 0, 8, 1},
      {"28-row mode preset 4 of 14 rounds down", 14, 28 * 80, 4, 28},
      {"28-row mode preset 8 of 14 rounds up", 14, 28 * 80, 8, 29},
  };
  for (const Case& c : cases) {
    Vga vga;
    vga.SetCharHeight(c.char_height);
    // Canvas row r holds code r + 1 in its first cell (1..204: no blank among the rows used).
    for (int row = 0; row < 204; ++row) Put(vga, row, 0, static_cast<uint8_t>(row + 1), 0x07);
    SetStart(vga, c.start, c.preset);
    const CellFrame f = CaptureFrame(ScanOut(vga, 0, kLatched));
    // Whole division: 25 rows at height 16 and 28 at height 14.
    EXPECT_EQ(f.rows, 400 / c.char_height) << c.name;
    EXPECT_EQ(f.at(0, 0).glyph, Cp437ToUnicode(static_cast<uint8_t>(c.first_canvas_row + 1))) << c.name;
    EXPECT_EQ(f.at(0, f.rows - 1).glyph, Cp437ToUnicode(static_cast<uint8_t>(c.first_canvas_row + f.rows))) << c.name;
  }
}

TEST(CellFrame, BlinkingCellsBlankInTheOffHalfOfThePeriod) {
  Vga vga;
  Put(vga, 0, 0, 'X', 0x8E);
  EXPECT_EQ(CaptureFrame(ScanOut(vga, 0, kLatched)).at(0, 0).glyph, U'X');
  // The period is 32 frames: shown for 0 to 15, blank for 16 to 31.
  EXPECT_EQ(CaptureFrame(ScanOut(vga, 15, kLatched)).at(0, 0).glyph, U'X');
  EXPECT_EQ(CaptureFrame(ScanOut(vga, 16, kLatched)).at(0, 0).glyph, U' ');
  EXPECT_EQ(CaptureFrame(ScanOut(vga, 31, kLatched)).at(0, 0).glyph, U' ');
  EXPECT_EQ(CaptureFrame(ScanOut(vga, 32, kLatched)).at(0, 0).glyph, U'X');
  // With blinking off, bit 7 selects the bright background instead.
  vga.blink_enabled = false;
  Put(vga, 0, 0, 'X', 0x9E);
  // Frame 16 would blank a blinking cell, so the glyph shows that bit 7 has gone to the colour.
  const Cell c = CaptureFrame(ScanOut(vga, 16, kLatched)).at(0, 0);
  EXPECT_EQ(c.glyph, U'X');
  EXPECT_EQ(c.paper, (Rgb{85, 85, 255}));
}

TEST(CellFrame, ACaptureOverThePreviousOneEqualsAFreshCapture) {
  struct Case {
    const char* name;
    void (*change)(Vga& vga);
  };
  const Case cases[] = {
      {"one cell of the middle row", [](Vga& vga) { Put(vga, 12, 40, 'Q', 0x1E); }},
      {"cells of the first and the last row", [](Vga& vga) { Put(vga, 0, 0, 'a', 0x07), Put(vga, 24, 79, 'z', 0x70); }},
      {"a colour of the DAC",
       [](Vga& vga) {
         vga.dac[7] = {10, 20, 30};
       }},
      {"the display start by a row", [](Vga& vga) { SetStart(vga, 80, 0); }},
      {"the preset row scan past half a row", [](Vga& vga) { SetStart(vga, 0, 9); }},
      {"the 28-row mode", [](Vga& vga) { vga.SetCharHeight(14); }},
      {"a blinking cell", [](Vga& vga) { Put(vga, 3, 3, 'B', 0x8F); }},
      {"the view wrapping at the end of text memory",
       [](Vga& vga) { SetStart(vga, static_cast<uint16_t>(platform::pc::kTextMemoryBytes / 2 - 40), 0); }},
  };
  for (const Case& c : cases) {
    Vga vga;
    // Neighbouring rows hold different letters, so a view moved by one row cannot pass for the old
    // one.
    for (int row = 0; row < 204; ++row)
      for (int column = 0; column < 80; column += 7) Put(vga, row, column, static_cast<uint8_t>('A' + row % 26), 0x17);
    vga.LatchFrameColours();
    // Frame 16 is in the off half of the blink, so the blinking-cell case compares a blanked
    // glyph.
    const platform::pc::DisplayedFrame before = ScanOut(vga, 16, kLatched);
    CellFrame incremental = CaptureFrame(before);
    c.change(vga);
    vga.LatchFrameColours();
    const platform::pc::DisplayedFrame after = ScanOut(vga, 16, kLatched);
    CaptureFrame(after, incremental, before);
    const CellFrame fresh = CaptureFrame(after);
    EXPECT_EQ(incremental.rows, fresh.rows) << c.name;
    EXPECT_TRUE(incremental.cells == fresh.cells) << c.name;
  }
}

TEST(CellFrame, PlacesShowsAndHidesTheCursor) {
  Vga vga;
  SetStart(vga, 80, 0);
  // Less the start of 80, the offset is 407, which is row 5, column 7.
  SetCursor(vga, 80 + 5 * 80 + 7);
  CellFrame f = CaptureFrame(ScanOut(vga, 0, kLatched));
  EXPECT_TRUE(f.cursor_shown);
  EXPECT_EQ(f.cursor_column, 7);
  EXPECT_EQ(f.cursor_row, 5);
  vga.crtc[platform::kCrtcCursorStart] |= 0x20;  // cursor off
  EXPECT_FALSE(CaptureFrame(ScanOut(vga, 0, kLatched)).cursor_shown);
  vga.crtc[platform::kCrtcCursorStart] &= ~0x20;
  SetCursor(vga, 40);  // above the display start
  EXPECT_FALSE(CaptureFrame(ScanOut(vga, 0, kLatched)).cursor_shown);
  // The offset is 2000, so row 25, one past the last row, 24.
  SetCursor(vga, 80 + 25 * 80);  // just below the page
  EXPECT_FALSE(CaptureFrame(ScanOut(vga, 0, kLatched)).cursor_shown);
}

}  // namespace
}  // namespace frontends::terminal
