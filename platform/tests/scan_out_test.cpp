/*
 * Checks when a scanned-out frame reports its blinking cells as dark. Each case fills text memory
 * with steady cells, makes at most one blink, sets the display start and scans out one frame.
 */
#include <gtest/gtest.h>

#include "platform/pc/scan_out.h"

namespace platform::pc {
namespace {

TEST(ScanOut, TheAttributeBlinkIsOffInItsOffHalfOnlyWhileACellInViewBlinks) {
  constexpr uint64_t kOn = 0, kOff = kAttributeBlinkHalfFrames;
  constexpr int kCellsInView = 25 * kColumns;
  // The start counts cells, not bytes. With 40 cells left before the end, cell 100 appears at
  // position 40 + 100 = 140 of the view.
  constexpr uint16_t kNearTheEnd = kTextMemoryBytes / 2 - 40;  // the view wraps to the start
  struct Case {
    const char* name;
    int blinking_cell;  // in text memory; -1: none
    uint16_t start;
    bool blink_enabled;
    uint64_t frame;
    bool off;
  };
  // Four cells take 8 bytes, so cells 0 to 3 cover each position within a 64-bit word.
  const Case cases[] = {
      {"nothing blinks", -1, 0, true, kOff, false},
      {"the first cell, off half", 0, 0, true, kOff, true},
      {"the first cell, on half", 0, 0, true, kOn, false},
      {"the second cell of a word", 1, 0, true, kOff, true},
      {"the third cell of a word", 2, 0, true, kOff, true},
      {"the fourth cell of a word", 3, 0, true, kOff, true},
      {"the last cell in view", kCellsInView - 1, 0, true, kOff, true},
      {"the first cell past the view", kCellsInView, 0, true, kOff, false},
      {"a cell before the display start", 5, 10, true, kOff, false},
      {"a cell of the wrapped view", 100, kNearTheEnd, true, kOff, true},
      {"bit 7 as a bright background", 0, 0, false, kOff, false},
  };
  for (const Case& c : cases) {
    Vga vga;
    // Attributes are the odd bytes. 0x07 has bit 7 clear, so only the cell given 0x87 can blink.
    for (size_t i = 0; i < kTextMemoryBytes; i += 2) vga.memory[i + 1] = 0x07;
    if (c.blinking_cell >= 0) vga.memory[static_cast<size_t>(c.blinking_cell) * 2 + 1] = 0x87;
    vga.crtc[kCrtcStartAddressHigh] = static_cast<uint8_t>(c.start >> 8);
    vga.crtc[kCrtcStartAddressLow] = static_cast<uint8_t>(c.start);
    vga.blink_enabled = c.blink_enabled;
    EXPECT_EQ(ScanOut(vga, c.frame, FrameColours::kCurrent).attribute_blink_off, c.off) << c.name;
  }
}

}  // namespace
}  // namespace platform::pc
