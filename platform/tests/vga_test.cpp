/*
 * Checks the emulated VGA: port writes and BIOS calls go in, and the resulting DAC colours, CRTC
 * values, row counts and cursor are read from the machine's state. Two tests cover timing instead,
 * one by polling the retrace bit against the model clock, the other by comparing line and frame
 * times with an exact calculation.
 */
#include <gtest/gtest.h>

#include "platform/testing/test_machine.h"

namespace platform {
namespace {

// Three data accesses complete one register and move on to the next, so six bytes fill registers
// 10 and 11 after a single index write. Only six bits are kept: 70 comes back as 6.
TEST(Vga, DacWriteAndReadAutoIncrementRedGreenBlue) {
  TestMachine t;
  PortOut8(platform::kDacWriteIndexPort, 10);
  for (uint8_t v : {1, 2, 3, 4, 5, 70}) PortOut8(platform::kDacDataPort, v);
  EXPECT_EQ(t.pc.vga.dac[10], (pc::Rgb6{1, 2, 3}));
  EXPECT_EQ(t.pc.vga.dac[11], (pc::Rgb6{4, 5, 70 & 63}));
  PortOut8(platform::kDacReadIndexPort, 10);
  std::vector<int> read;
  for (int i = 0; i < 6; ++i) read.push_back(PortIn8(platform::kDacDataPort));
  EXPECT_EQ(read, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(Vga, DefaultPaletteRegistersAndColours) {
  TestMachine t;
  EXPECT_EQ(t.pc.vga.attribute_palette[6], 20);
  EXPECT_EQ(t.pc.vga.attribute_palette[15], 63);
  EXPECT_EQ(t.pc.vga.dac[20], (pc::Rgb6{42, 21, 0}));  // brown
  EXPECT_EQ(t.pc.vga.dac[7], (pc::Rgb6{42, 42, 42}));
  EXPECT_EQ(t.pc.vga.dac[56], (pc::Rgb6{21, 21, 21}));
  EXPECT_EQ(t.pc.vga.dac[63], (pc::Rgb6{63, 63, 63}));
}

TEST(Vga, ModeSetReloadsDefaultColoursAndResetsDisplayStart) {
  TestMachine t;
  bios::SetDacRegister(7, 1, 2, 3);
  // In a 16-bit write the low byte is the CRTC index and the high byte its value: 0x500C puts 0x50
  // into register 0x0C. Both writes shift the display so that the mode set has something to undo.
  PortOut16(platform::kCrtcIndexPort, 0x500C);
  PortOut16(platform::kCrtcIndexPort, 0x0408);
  t.pc.vga.memory[0] = 'X';
  bios::SetVideoMode(3);
  EXPECT_EQ(t.pc.vga.dac[7], (pc::Rgb6{42, 42, 42}));
  EXPECT_EQ(t.pc.vga.StartAddress(), 0);
  EXPECT_EQ(t.pc.vga.PresetRowScan(), 0);
  EXPECT_EQ(t.pc.vga.rows, 25);
  EXPECT_EQ(t.Char(1, 1), ' ');
}

TEST(Vga, CrtcSixteenBitWritesSetStartAndPreset) {
  TestMachine t;
  PortOut16(platform::kCrtcIndexPort, 0x080C);
  PortOut16(platform::kCrtcIndexPort, 0xC00D);
  PortOut16(platform::kCrtcIndexPort, 0x0C08);
  EXPECT_EQ(t.pc.vga.StartAddress(), 0x08C0);
  EXPECT_EQ(t.pc.vga.PresetRowScan(), 12);
  EXPECT_EQ(BiosDataWord(bios::kBdaCrtcBasePort), 0x3D4);
}

TEST(Vga, FontOf14LinesGives28RowsAt400ScanLines) {
  TestMachine t;
  // The scan-line choice takes effect at the next mode set, so it comes first. 400 / 14 gives 28
  // whole rows.
  bios::SelectScanLines(2);
  bios::SetVideoMode(3);
  bios::LoadRomFont8x14(0);
  EXPECT_EQ(t.pc.vga.char_height, 14);
  EXPECT_EQ(t.pc.vga.rows, 28);
  EXPECT_EQ(t.pc.bios_data[bios::kBdaRowsMinusOne], 27);
}

TEST(Vga, RetraceBitAt70HzWithARealisticPulse) {
  TestMachine t;
  int rises = 0;
  TimeNs high_ns = 0;
  uint8_t last = 0;
  TimeNs last_t = t.clock.Now();
  // Sample the status register through the polling path for one second.
  while (t.clock.Now() < kNsPerSecond) {
    const uint8_t v = PortIn8(platform::kInputStatus1Port) & platform::kStatusVerticalRetrace;
    // An interval counts as high if the sample that began it was high. Polling itself must advance
    // the clock, or the loop would not end.
    if (last) high_ns += t.clock.Now() - last_t;
    if (v && !last) ++rises;
    last = v;
    last_t = t.clock.Now();
  }
  EXPECT_EQ(rises, 70);
  EXPECT_NEAR(static_cast<double>(high_ns) / rises, 63'555, 2'000);  // two scan lines
}

TEST(Vga, ScanLinesStartAtTheirDotRoundedDownToANanosecondForYears) {
  constexpr uint64_t kFramesADay = 70 * 86'400;
  for (const uint64_t frame : {uint64_t{0}, uint64_t{1}, uint64_t{1006}, uint64_t{40'000}, kFramesADay,
                               365 * kFramesADay + 12'345, 100 * 365 * kFramesADay + 7}) {
    for (const int line : {0, 1, pc::kVerticalRetraceStartLine, pc::kVerticalRetraceEndLine, pc::kLinesPerFrame - 1}) {
      // The largest frame number is about 2.2e11; multiplied by the nanoseconds in a second it no
      // longer fits 64 bits, hence the 128-bit product.
      const __int128 dot = static_cast<__int128>(frame) * pc::kDotsPerLine * pc::kLinesPerFrame +
                           __int128{line} * pc::kDotsPerLine;
      const TimeNs expected = static_cast<TimeNs>(dot * kNsPerSecond / pc::kDotClockHz);
      EXPECT_EQ(pc::LineTime(frame, line), expected) << frame << " " << line;
    }
    // A start rounded down can lie just before its dot, yet it must already belong to its frame,
    // while the nanosecond before it belongs to the previous one.
    const TimeNs start = pc::LineTime(frame, 0);
    EXPECT_EQ(pc::FrameAt(start), frame) << frame;
    EXPECT_EQ(pc::FrameAt(pc::LineTime(frame + 1, 0) - 1), frame) << frame;
    if (frame > 0) {
      EXPECT_EQ(pc::FrameAt(start - 1), frame - 1) << frame;
    }
  }
}

TEST(Vga, CursorShapeAndPositionReachTheCrtc) {
  TestMachine t;
  // Bit 5 of the high byte switches the cursor off: 0x26 has it set, 0x05 does not.
  bios::SetCursorShape(0x2607);
  EXPECT_FALSE(t.pc.vga.CursorEnabled());
  bios::SetCursorShape(0x0506);
  EXPECT_TRUE(t.pc.vga.CursorEnabled());
  bios::SetCursorPosition(0, 4, 9);
  EXPECT_EQ(t.pc.vga.CursorAddress(), 4 * 80 + 9);
  EXPECT_EQ(bios::GetCursorPosition(0).row, 4);
  EXPECT_EQ(bios::GetCursorPosition(0).column, 9);
}

}  // namespace
}  // namespace platform
