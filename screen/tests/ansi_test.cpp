/*
 * Runs the ANSI writer on a test machine and checks the cursor, the attribute, the cells and the
 * speaker afterwards. Tables of short texts cover the cursor and attribute rules, and separate
 * tests cover drawing, erasing, split sequences and the limits of the canvas. The last test holds
 * AnsiEffectOf against the writer itself, so a change to one that leaves the other behind shows
 * up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/console.h"
#include "platform/testing/test_machine.h"
#include "screen/ansi.h"

namespace screen {
namespace {

struct AnsiFixture {
  // Constructed before the constructor's body runs, so the machine exists when AnsiInit and
  // CurrentAttr are called.
  platform::TestMachine t;
  AnsiFixture() {
    AnsiInit();
    platform::CurrentAttr() = 0x07;
  }
};

struct CursorCase {
  // Printed when a check fails, to tell which row of the table it was.
  const char* name;
  int x, y;  // start
  const char* text;
  int end_x, end_y;
};

TEST(Ansi, CursorMovesAndControlCharacters) {
  // The rows sit on the edges: columns 78 to 80 for the wrap and the limits, row 25 for the line
  // feed that may pass it, and row 40 for the move down that is pulled back to 25.
  const CursorCase cases[] = {
      {"printable at column 80 wraps", 80, 3, "a", 1, 4},
      {"LF at row 25 goes below the page", 5, 25, "\n", 5, 26},
      {"TAB from 1", 1, 1, "\t", 8, 1},
      {"TAB from 8", 8, 1, "\t", 16, 1},
      {"TAB from 75", 75, 1, "\t", 80, 1},
      {"TAB from 80 wraps", 80, 1, "\t", 1, 2},
      {"ESC[5C at 78 stops at 80", 78, 1, "\x1b[5C", 80, 1},
      {"ESC[10D at 4 stops at 1", 4, 1, "\x1b[10D", 1, 1},
      {"ESC[3A at 2 stops at 1", 9, 2, "\x1b[3A", 9, 1},
      {"ESC[B at 40 moves up to 25", 9, 40, "\x1b[B", 9, 25},
      {"ESC[30;100H clamps", 1, 1, "\x1b[30;100H", 80, 25},
      {"ESC[H homes", 7, 7, "\x1b[H", 1, 1},
      {"ESC[;H homes", 7, 7, "\x1b[;H", 1, 1},
      {"ESC[;5H row 1", 7, 7, "\x1b[;5H", 5, 1},
      {"ESC[u before ESC[s", 7, 7, "\x1b[u", 0, 0},
      {"ESC[s then ESC[u", 12, 9, "\x1b[s\x1b[3;3H\x1b[u", 12, 9},
      {"VT homes", 12, 9, "\v", 1, 1},
      {"FF homes", 12, 9, "\f", 1, 1},
      {"CR to column 1", 12, 9, "\r", 1, 9},
      {"BS at 1,1 does nothing", 1, 1, "\b", 1, 1},
      {"ESC[?25l changes nothing", 4, 4, "\x1b[?25l", 4, 4},
      {"ESC A is dropped", 4, 4,
       "\x1b"
       "A",
       4, 4},
      {"huge count clamps", 40, 10, "\x1b[99999999999C", 80, 10},
  };
  for (const CursorCase& c : cases) {
    // A new machine for each case, with the attribute back at 0x07.
    AnsiFixture f;
    AnsiGotoXY(static_cast<uint8_t>(c.x), static_cast<uint8_t>(c.y));
    WriteAnsi(c.text);
    EXPECT_EQ(ansi.AnsiCursorX, c.end_x) << c.name;
    EXPECT_EQ(ansi.AnsiCursorY, c.end_y) << c.name;
    // Each text completes its sequences, so the writer must be back in plain text.
    EXPECT_EQ(ansi.state, AnsiMode::Text) << c.name;
  }
}

struct SgrCase {
  const char* name;
  uint8_t start;
  const char* text;
  uint8_t expected;
};

TEST(Ansi, SelectGraphicRendition) {
  // Worked example for "7 on 1E": intensity is dropped to give 0x16, then colours 1 and 6 change
  // places to give 0x61. For "1;30" on 0x07, bright gives 0x0F and black then 0x08.
  const SgrCase cases[] = {
      {"ESC[m resets", 0x1E, "\x1b[m", 0x07},
      {"ESC[0m resets", 0x1E, "\x1b[0m", 0x07},
      {"bold black is dark grey", 0x07, "\x1b[1;30m", 0x08},
      {"0;36 dark cyan", 0x0F, "\x1b[0;36m", 0x03},
      {"1 then 37 white", 0x07, "\x1b[1m\x1b[37m", 0x0F},
      {"1;33;44", 0x07, "\x1b[1;33;44m", 0x1E},
      {"7 on 1E", 0x1E, "\x1b[7m", 0x61},
      {"5 blinks", 0x07, "\x1b[5m", 0x87},
      {"7 keeps blink", 0x9E, "\x1b[7m", 0xE1},
      {"unknown number ignored", 0x1E, "\x1b[4;22m", 0x1E},
      {"intensity survives a colour", 0x0F, "\x1b[32m", 0x0A},
  };
  for (const SgrCase& c : cases) {
    AnsiFixture f;
    // Replaces the 0x07 set by the fixture.
    platform::CurrentAttr() = c.start;
    AnsiGotoXY(1, 1);
    WriteAnsi(c.text);
    EXPECT_EQ(platform::CurrentAttr(), c.expected) << c.name;
  }
}

TEST(Ansi, TextDrawsInCurrentAttrWithoutScrolling) {
  AnsiFixture f;
  AnsiGotoXY(7, 9);
  // 1;30 draws the colon in 0x08; the 0 in 0;36 removes that intensity before cyan gives 0x03; 32
  // alone then changes just the foreground, to 0x02.
  WriteAnsi("\x1b[1;30m:\x1b[0;36mintr\x1b[32m0");
  EXPECT_EQ(f.t.Text(7, 9, 6), ":intr0");
  EXPECT_EQ(f.t.Attr(7, 9), 0x08);
  EXPECT_EQ(f.t.Attr(8, 9), 0x03);
  EXPECT_EQ(f.t.Attr(12, 9), 0x02);
  // Row 204 is the last one of the canvas, far below the visible 25, and must still take a cell.
  AnsiGotoXY(1, 204);
  WriteAnsi("z");
  EXPECT_EQ(f.t.Char(1, 204), 'z');
}

TEST(Ansi, CrLfClearsTheBackgroundButKeepsTheForeground) {
  AnsiFixture f;
  platform::CurrentAttr() = 0x1E;
  AnsiGotoXY(5, 3);
  // The x is drawn before the CR, which is what takes 0x1E to 0x0E; the LF then moves down one
  // row.
  WriteAnsi("x\r\n");
  EXPECT_EQ(platform::CurrentAttr(), 0x0E);
  EXPECT_EQ(ansi.AnsiCursorX, 1);
  EXPECT_EQ(ansi.AnsiCursorY, 4);
}

TEST(Ansi, BackspaceBlanksTheCellItMovesOnto) {
  AnsiFixture f;
  AnsiGotoXY(1, 4);
  WriteAnsi("Q");
  platform::CurrentAttr() = 0x2F;
  // From column 1 the backspace must go to column 80 of the row above, not to column 1 where the Q
  // stands.
  AnsiGotoXY(1, 5);
  WriteAnsi("\b");
  EXPECT_EQ(ansi.AnsiCursorX, 80);
  EXPECT_EQ(ansi.AnsiCursorY, 4);
  EXPECT_EQ(f.t.Char(80, 4), ' ');
  // The blank takes the attribute current at the backspace, not that of the older text.
  EXPECT_EQ(f.t.Attr(80, 4), 0x2F);
  EXPECT_EQ(f.t.Char(1, 4), 'Q');
}

TEST(Ansi, EraseDisplayAndLine) {
  AnsiFixture f;
  f.t.pc.vga.memory[0] = 'a';
  // 25 rows of 160 bytes precede this cell, so it is the first of row 26, which the clear must
  // leave alone.
  f.t.pc.vga.memory[25 * 160] = 'b';
  platform::CurrentAttr() = 0x30;
  AnsiGotoXY(9, 9);
  // The 7 shows that the number before J makes no difference.
  WriteAnsi("\x1b[7J");
  EXPECT_EQ(f.t.Char(1, 1), ' ');
  EXPECT_EQ(f.t.Attr(1, 1), 0x30);
  EXPECT_EQ(f.t.Char(1, 26), 'b');
  EXPECT_EQ(ansi.AnsiCursorX, 1);
  AnsiGotoXY(1, 3);
  WriteAnsi("0123456789");
  AnsiGotoXY(75, 3);
  // Column 74, just left of the cursor: erasing starts at the cursor and must not touch it.
  f.t.pc.vga.memory[(3 - 1) * 160 + 73 * 2] = 'k';
  WriteAnsi("\x1b[K");
  EXPECT_EQ(f.t.Char(74, 3), 'k');
  EXPECT_EQ(f.t.Text(75, 3, 6), "      ");
  // Erasing runs through to column 80, yet the cursor must come back to where it was.
  EXPECT_EQ(ansi.AnsiCursorX, 75);
}

TEST(Ansi, SequenceSplitAcrossTextsAndAbandonedByEsc) {
  AnsiFixture f;
  AnsiGotoXY(1, 1);
  WriteAnsi("\x1b[1;3");
  // The split falls inside the number 32, so both the mode and the digits must last from one call
  // to the next.
  WriteAnsi("2mA");
  EXPECT_EQ(f.t.Attr(1, 1), 0x0A);
  WriteAnsi(
      "\x1b[12\x1b"
      "B");  // ESC inside a sequence abandons it; the B after it is text
  // The A took column 1; neither the ESC nor the broken-off sequence uses a cell, so the B lands
  // in column 2.
  EXPECT_EQ(f.t.Char(2, 1), 'B');
}

TEST(Ansi, CellsOutsideTheCanvasAreDropped) {
  AnsiFixture f;
  // A full copy of the memory, so that a stray write anywhere is noticed.
  const auto before = f.t.pc.vga.memory;
  AnsiGotoXY(0, 0);
  WriteAnsi("x");
  ansi.AnsiCursorY = 205;
  ansi.AnsiCursorX = 1;
  // Row 205 is one past the canvas; the erase also tries the rest of the row, and those cells must
  // be dropped too.
  WriteAnsi("yyyy\x1b[K");
  EXPECT_EQ(f.t.pc.vga.memory, before);
}

TEST(Ansi, LongParameterTextKeepsItsFirst255Characters) {
  AnsiFixture f;
  // No final byte is sent, because ending the sequence would empty the parameters before they can
  // be measured.
  WriteAnsi("\x1b[" + std::string(300, '1'));
  EXPECT_EQ(ansi.AnsiParams.size(), 255u);
}

TEST(Ansi, BellSoundsTheSpeakerFor75Ms) {
  AnsiFixture f;
  const platform::TimeNs before = f.t.clock.Now();
  WriteAnsi("\a");
  // The writer itself waits out the tone, so the model clock has moved on by the time it returns.
  EXPECT_GE(f.t.clock.Now() - before, 75 * platform::kNsPerMs);
  // The tone is over by now, but the last frequency set can still be read.
  EXPECT_FALSE(f.t.pc.speaker.on);
  EXPECT_EQ(f.t.pc.speaker.frequency_hz, 2000);
}

// What the writer says it does with a sequence is what it does: the sequence ends where the
// writer is back in text, and one it does not act on leaves the cursor, the attribute and the
// cells as they were.
TEST(Ansi, TheEffectOfASequenceIsWhatTheWriterDoes) {
  using platform::AnsiCommand;
  struct EffectCase {
    const char* name;
    std::string text;
    size_t length;
    AnsiCommand command;
    std::vector<int> numbers;
  };
  // The lengths count from the ESC through the final byte: "a rendition" is ESC, [, four parameter
  // characters and m, so 7. In "any other byte ends it" the space is the fourth byte and the m
  // stays behind as text.
  const EffectCase cases[] = {
      {"a rendition, text after it", "\x1b[1;31mabc", 7, AnsiCommand::kGraphicRendition, {1, 31}},
      {"an empty number is 0", "\x1b[;5H", 5, AnsiCommand::kCursorPosition, {0, 5}},
      {"no numbers", "\x1b[K", 3, AnsiCommand::kEraseLine, {}},
      {"a number is capped", "\x1b[99999999C", 11, AnsiCommand::kCursorForward, {32767}},
      {"? is passed over, l is no command", "\x1b[?25l", 6, AnsiCommand::kNone, {25}},
      {"any other byte ends it", "\x1b[1 m", 4, AnsiCommand::kNone, {1}},
      {"ESC without [ takes one byte with it",
       "\x1b"
       "Ax",
       2,
       AnsiCommand::kNone,
       {}},
      {"a text that ends first", "\x1b[12", 0, AnsiCommand::kNone, {}},
  };
  for (const EffectCase& c : cases) {
    const AnsiSequenceEffect effect = AnsiEffectOf(c.text);
    EXPECT_EQ(effect.length, c.length) << c.name;
    EXPECT_EQ(effect.command, c.command) << c.name;
    EXPECT_EQ(effect.numbers, c.numbers) << c.name;
    // An unfinished sequence has no end at which the writer could be compared.
    if (effect.length == 0) continue;
    AnsiFixture f;
    AnsiGotoXY(5, 5);
    const auto before = f.t.pc.vga.memory;
    // Exactly the reported bytes are written; one too few would leave the writer inside the
    // sequence.
    WriteAnsi(c.text.substr(0, effect.length));
    EXPECT_EQ(ansi.state, AnsiMode::Text) << c.name << ": the sequence ends there";
    // Only sequences without a command must leave everything alone; those with one are expected to
    // change something.
    if (c.command == AnsiCommand::kNone) {
      EXPECT_EQ(ansi.AnsiCursorX, 5) << c.name;
      EXPECT_EQ(ansi.AnsiCursorY, 5) << c.name;
      EXPECT_EQ(platform::CurrentAttr(), 0x07) << c.name;
      EXPECT_EQ(f.t.pc.vga.memory, before) << c.name;
    }
  }
}

}  // namespace
}  // namespace screen
