/*
 * Checks the text screen's basic operations against the simulated card, BIOS and keyboard. Most
 * tests build their own machine, call one operation and read back the memory, the cursor or the
 * card registers. BIOS cursor positions count from 0 while the screen functions count from 1, so
 * expected values differ by one.
 */
#include <gtest/gtest.h>

#include "platform/runtime/console.h"
#include "platform/testing/test_machine.h"
#include "screen/text_screen.h"

namespace screen {
namespace {

// 200 reads as -56 and 128 as -128, so both become 1, while 127 stays positive and is cut to 80 or
// 28.
TEST(TextScreen, SetCursorPosClampsAsSignedBytes) {
  struct Case {
    int column, row, expect_column, expect_row;
  } cases[] = {{0, 0, 1, 1}, {200, 5, 1, 5}, {80, 40, 80, 28}, {81, 28, 80, 28}, {127, 127, 80, 28}, {128, 3, 1, 3}};
  for (const Case& c : cases) {
    platform::TestMachine t;
    SetCursorPos(c.column, c.row);
    const auto at = platform::bios::GetCursorPosition(0);
    EXPECT_EQ(at.column + 1, c.expect_column) << c.column << "," << c.row;
    EXPECT_EQ(at.row + 1, c.expect_row) << c.column << "," << c.row;
  }
}

TEST(TextScreen, ShowErrorLineCentres) {
  platform::TestMachine t;
  const std::string text36(36, 'x');
  // Half of 36 is 18, so the text starts at column 22 and ends at column 57.
  ShowErrorLine(text36, 1);
  EXPECT_EQ(t.Char(21, 1), ' ');  // the mode set's blank
  EXPECT_EQ(t.Char(22, 1), 'x');
  EXPECT_EQ(t.Char(57, 1), 'x');
  platform::TestMachine t2;
  // For 81 characters the computed column is 0, which the cursor call raises to 1.
  ShowErrorLine(std::string(81, 'y'), 3);
  EXPECT_EQ(t2.Char(1, 3), 'y');
  EXPECT_EQ(t2.Char(1, 4), 'y');  // the 81st wraps
}

TEST(TextScreen, ClearsWholeCanvasOrFirstPage) {
  platform::TestMachine t;
  platform::bios::SetCursorPosition(0, 7, 7);
  ClearScreenMemory();
  // The last byte of the 32 KiB window; the cursor must stay where it was.
  EXPECT_EQ(t.pc.vga.memory[32767], 0);
  EXPECT_EQ(platform::bios::GetCursorPosition(0).row, 7);
  // Bytes 3999 and 4000 lie on either side of the end of the 25-row page.
  t.pc.vga.memory[4000] = 'k';
  t.pc.vga.memory[3999] = 'j';
  ClearTextPage();
  EXPECT_EQ(t.pc.vga.memory[3999], 0);
  EXPECT_EQ(t.pc.vga.memory[4000], 'k');
  EXPECT_EQ(platform::bios::GetCursorPosition(0).row, 0);
}

TEST(TextScreen, HideAndShowCursor) {
  platform::TestMachine t;
  HideCursor();
  EXPECT_FALSE(t.pc.vga.CursorEnabled());
  ShowCursor();
  EXPECT_TRUE(t.pc.vga.CursorEnabled());
}

TEST(TextScreen, WaitVerticalRetraceReturnsAtOnceDuringARetrace) {
  platform::TestMachine t;
  WaitVerticalRetrace();
  const platform::TimeNs in_retrace = t.clock.Now();
  EXPECT_TRUE(platform::pc::RetraceStatusAt(in_retrace) & platform::kStatusVerticalRetrace);
  WaitVerticalRetrace();
  // The limit of 100 us is far below the roughly 14 ms of a frame.
  EXPECT_LT(t.clock.Now() - in_retrace, 100'000);  // within the same retrace, not a frame later
  // Once the retrace is over, the next wait takes most of a frame.
  t.pc.IdleFor(100'000);
  const platform::TimeNs after = t.clock.Now();
  WaitVerticalRetrace();
  // A frame lasts about 14.3 ms at 70 Hz, so even after the short idle more than 13 ms remain.
  EXPECT_GT(t.clock.Now() - after, 13 * platform::kNsPerMs);
}

TEST(TextScreen, Mode80x28ShowsRows26To28) {
  platform::TestMachine t;
  SetTextMode80x28();
  EXPECT_EQ(t.pc.vga.rows, 28);
  SetCursorPos(1, 28);
  // The BIOS row 27 is the 28th row, counted from 0.
  EXPECT_EQ(platform::bios::GetCursorPosition(0).row, 27);
}

TEST(TextScreen, FlushKeyboardEmptiesTheBuffer) {
  platform::TestMachine t;
  t.pc.keyboard.Push('a', 30);
  // A second key shows that the flush drains the whole buffer and not just one entry.
  t.pc.keyboard.Push('b', 48);
  FlushKeyboard();
  EXPECT_FALSE(platform::KeyPressed());
}

TEST(TextScreen, SetDacRegisterThroughTheBios) {
  platform::TestMachine t;
  SetDacRegister(5, 0, 38, 38);
  EXPECT_EQ(t.pc.vga.dac[5], (platform::pc::Rgb6{0, 38, 38}));
}

}  // namespace
}  // namespace screen
