/*
 * Tests the console library on a simulated machine. Each test binds a new TestMachine, which also
 * resets the program image, then calls the console and reads the result from video memory, the
 * cursor, the virtual clock or the exit code. Text cells are addressed from 1 through the helper,
 * while the BIOS cursor calls count rows and columns from 0. The last test checks the image reset
 * itself with a state registered here.
 */
#include <gtest/gtest.h>

#include "platform/runtime/console.h"
#include "platform/runtime/program_image.h"
#include "platform/testing/test_machine.h"

namespace platform {
namespace {

TEST(Console, ColourOperationsOnCurrentAttr) {
  struct Case {
    const char* name;
    uint8_t start;
    void (*op)();
    uint8_t expected;
  };
  // Bits 0-3 are the foreground, 4-6 the background, 7 the blink. Colour 20 is 16 + 4, so 0x10
  // becomes 0x80 + 0x10 + 0x04 = 0x94; background 9 keeps only 9 & 7 = 1.
  const Case cases[] = {
      {"TextColor 7 keeps background", 0x1E, [] { TextColor(7); }, 0x17},
      {"TextColor 20 sets blink", 0x10, [] { TextColor(20); }, 0x94},
      {"TextColor drops old blink", 0x8F, [] { TextColor(2); }, 0x02},
      {"TextBackground 9 uses low 3 bits", 0x8F, [] { TextBackground(9); }, 0x9F},
      {"LowVideo", 0x1F, [] { LowVideo(); }, 0x17},
      {"HighVideo", 0x17, [] { HighVideo(); }, 0x1F},
  };
  for (const Case& c : cases) {
    TestMachine t;
    CurrentAttr() = c.start;
    c.op();
    EXPECT_EQ(CurrentAttr(), c.expected) << c.name;
  }
}

TEST(Console, WritesAtTheHardwareCursorAndWrapsInTheWindow) {
  TestMachine t;
  CurrentAttr() = 0x1E;
  // Row 24, column 78 from 0 is cell (79, 25): two characters fit, and the third wraps on the last
  // row and scrolls.
  bios::SetCursorPosition(0, 24, 78);
  Write("abc");
  EXPECT_EQ(t.Char(79, 24), 'a');  // row 25 scrolled up into row 24
  EXPECT_EQ(t.Char(80, 24), 'b');
  EXPECT_EQ(t.Char(1, 25), 'c');
  EXPECT_EQ(t.Attr(1, 25), 0x1E);
  EXPECT_EQ(bios::GetCursorPosition(0).column, 1);
  EXPECT_EQ(bios::GetCursorPosition(0).row, 24);
}

TEST(Console, BelowTheWindowTextStaysOnItsRow) {
  TestMachine t;
  bios::LoadRomFont8x14(0);
  // Row 27 from 0 is row 28, under the 25-row window, so the line end must not scroll the window.
  bios::SetCursorPosition(0, 27, 0);
  WriteLn("last");
  EXPECT_EQ(t.Text(1, 28, 4), "last");
  EXPECT_EQ(t.Char(1, 25), ' ');
}

TEST(Console, NumbersRightAlignedAndRounded) {
  TestMachine t;
  bios::SetCursorPosition(0, 0, 0);
  // Widths 3 and 3 give "  7" and "100"; 12345 is wider than its 2 and is written whole.
  WriteNumber(7, 3);
  WriteRounded(99.5, 3);
  WriteNumber(12345, 2);
  EXPECT_EQ(t.Text(1, 1, 11), "  710012345");
}

TEST(Console, ClrScrFillsTheWindowInCurrentAttrAndHomes) {
  TestMachine t;
  CurrentAttr() = 0x4F;
  bios::SetCursorPosition(0, 5, 5);
  // The first cell of row 26, just below the window, which the clearing must leave alone.
  t.pc.vga.memory[25 * 160] = 'K';
  ClrScr();
  EXPECT_EQ(t.Attr(80, 25), 0x4F);
  EXPECT_EQ(t.Char(1, 26), 'K');
  EXPECT_EQ(bios::GetCursorPosition(0).row, 0);
}

TEST(Console, ExtendedKeyGivesZeroThenScanCodeWhichSurvivesAFlush) {
  TestMachine t;
  t.pc.keyboard.Push(0, 72);
  t.pc.keyboard.Push('x', 45);
  EXPECT_EQ(ReadKey(), 0);
  // The flush drops 'x' but not the 72, which the console already holds outside the keyboard
  // buffer.
  dos::FlushKeyboard();
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 72);
  EXPECT_FALSE(KeyPressed());
}

// The console's state belongs to the program image: a new run starts with the colours of a
// fresh start, no second code held and no exit procedure.
TEST(Console, AFreshProgramImagePutsTheConsoleBack) {
  TestMachine t;
  TextColor(14);
  TextBackground(1);
  ExitProc() = [] {};
  t.pc.keyboard.Push(0, 72);
  EXPECT_EQ(ReadKey(), 0);
  LoadFreshProgramImage();
  EXPECT_EQ(CurrentAttr(), 0x07);
  EXPECT_EQ(ExitProc(), nullptr);
  EXPECT_FALSE(KeyPressed()) << "the held second code is gone";
}

TEST(Console, ReadKeyIdlesUntilAKeyArrives) {
  TestMachine t;
  t.pc.At(5 * kNsPerSecond, [&] { t.pc.keyboard.Push('q', 16); });
  EXPECT_EQ(ReadKey(), 'q');
  EXPECT_GE(t.clock.Now(), 5 * kNsPerSecond);
  EXPECT_LT(t.clock.Now(), 5 * kNsPerSecond + 60 * kNsPerMs);
}

TEST(Console, KeyPollLoopAdvancesTimeWithoutSpinningForever) {
  TestMachine t;
  // The key comes due only if polling itself moves the virtual clock; otherwise the loop would
  // never end.
  t.pc.At(kNsPerSecond, [&] { t.pc.keyboard.Push('a', 30); });
  int polls = 0;
  while (!KeyPressed()) ++polls;
  EXPECT_LT(polls, 500);  // each poll after the first jumps to the next event
}

TEST(Console, DelayTakesItsTimeInVirtualTime) {
  TestMachine t;
  Delay(1500);
  EXPECT_EQ(t.clock.Now(), 1500 * kNsPerMs);
}

TEST(Console, HaltRunsTheExitChainInOrder) {
  TestMachine t;
  // Exit procedures are plain function pointers, so their lambdas cannot capture and need statics;
  // the clear serves repeated runs.
  static std::string order;
  static ExitProcedure saved_a, saved_b;
  order.clear();
  const int code = RunProgram([] {
    saved_a = ExitProc();
    ExitProc() = [] {
      order += 'a';
      ExitProc() = saved_a;
    };
    // Saves the procedure that appends 'a', so 'b' runs first and then puts 'a' back as the next
    // one.
    saved_b = ExitProc();
    ExitProc() = [] {
      order += 'b';
      ExitProc() = saved_b;
    };
    Halt(3);
  });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(order, "ba");
}

TEST(Console, RunErrorReportsTheNumberAsExitCode) {
  TestMachine t;
  std::string report;
  EXPECT_EQ(RunProgram([] { RunError(2); }, &report), 2);
  EXPECT_EQ(report.rfind("Runtime error 2", 0), 0u);
}

}  // namespace
}  // namespace platform

namespace {
struct CounterState {
  int count = 7;
};
CounterState counter;
// The flag exists only to run the registration during static initialisation; the reset keeps a
// reference to the counter, which must therefore live as long as the program.
[[maybe_unused]] const bool counter_in_image = platform::ModuleState(counter);
}  // namespace

TEST(ProgramImage, AFreshImagePutsEveryRegisteredStateBackAtItsStartValue) {
  counter.count = 42;
  platform::LoadFreshProgramImage();
  EXPECT_EQ(counter.count, 7);
  counter.count = 3;
  platform::TestMachine t;  // a test's fresh machine comes with a fresh image
  EXPECT_EQ(counter.count, 7);
}
