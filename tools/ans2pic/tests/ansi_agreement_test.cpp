// The magazine's ANSI writer and the picture reader fed the same bytes: where the two agree
// on what a sequence does, and, row by row, where each keeps rules of its own (the writer's
// 25-row page and its quirks, the reader's 100-row picture as ANSI.SYS draws it).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/runtime/console.h"
#include "platform/testing/test_machine.h"
#include "screen/ansi.h"
#include "screen/text_screen.h"
#include "tools/ans2pic/ans_reader.h"

namespace tools::ans2pic {
namespace {

// What follows the bytes: the cursor, and the cell at `probe` once an "x" is written there
// (no probe: the cell of that "x", which shows the attribute it is drawn in).
struct Seen {
  int column, row;
  Cell cell;
  bool operator==(const Seen&) const = default;
};

std::string Str(const Seen& s) {
  return "cursor " + std::to_string(s.column) + "," + std::to_string(s.row) + " cell (" + std::to_string(s.cell.ch) +
         ", " + std::to_string(s.cell.attr) + ")";
}

struct Probe {
  int column = 0, row = 0;  // 0: where the "x" goes
};

Seen OnTheScreen(const std::string& bytes, Probe probe) {
  platform::TestMachine t;
  screen::AnsiInit();
  platform::CurrentAttr() = 0x07;
  screen::AnsiGotoXY(1, 1);
  screen::WriteAnsi(bytes);
  Seen seen{screen::ansi.AnsiCursorX, screen::ansi.AnsiCursorY, {}};
  screen::WriteAnsi("x");
  const int offset = screen::CellOffset(probe.column ? probe.column : seen.column, probe.row ? probe.row : seen.row);
  seen.cell = {platform::ScreenMemory()[offset], platform::ScreenMemory()[offset + 1]};
  return seen;
}

Seen InThePicture(const std::string& bytes, Probe probe) {
  const ReadResult before = ReadAns(bytes);
  const ReadResult after = ReadAns(bytes + "x");
  EXPECT_TRUE(before.problems.empty() && after.problems.empty()) << bytes;
  const int column = probe.column ? probe.column : before.end_column;
  const int row = probe.row ? probe.row : before.end_row;
  return {before.end_column, before.end_row, after.canvas.At(column, row)};
}

TEST(AnsiAgreement, TheWriterAndThePictureReaderReadTheSameSequencesAlike) {
  struct Case {
    const char* name;
    std::string bytes;
    Probe probe;
    Seen screen;
    std::optional<Seen> picture = std::nullopt;  // none: as on the screen
  };
  const Case cases[] = {
      {"ANSI red is PC red", "\x1b[31m", {}, {1, 1, {'x', 0x04}}},
      {"bright yellow on blue", "\x1b[1;33;44m", {}, {1, 1, {'x', 0x1E}}},
      {"blink", "\x1b[5m", {}, {1, 1, {'x', 0x87}}},
      {"reverse of light grey", "\x1b[7m", {}, {1, 1, {'x', 0x70}}},
      {"0 resets", "\x1b[1;31;42m\x1b[0m", {}, {1, 1, {'x', 0x07}}},
      {"an empty m resets", "\x1b[32m\x1b[m", {}, {1, 1, {'x', 0x07}}},
      {"H goes to row;column", "\x1b[5;10H", {}, {10, 5, {'x', 0x07}}},
      {"f is H", "\x1b[3;4f", {}, {4, 3, {'x', 0x07}}},
      {"H without numbers homes", "abc\x1b[H", {}, {1, 1, {'x', 0x07}}},
      {"H stops at column 80", "\x1b[2;99H", {}, {80, 2, {'x', 0x07}}},
      {"C stops at column 80", "\x1b[200C", {}, {80, 1, {'x', 0x07}}},
      {"D stops at column 1", "ab\x1b[9D", {}, {1, 1, {'x', 0x07}}},
      {"A stops at row 1", "\x1b[4;1H\x1b[9A", {}, {1, 1, {'x', 0x07}}},
      {"B moves down", "\x1b[2B", {}, {1, 3, {'x', 0x07}}},
      {"u goes back to where s was", "\x1b[3;3H\x1b[s\x1b[9;9H\x1b[u", {}, {3, 3, {'x', 0x07}}},
      {"K erases to the end of the line", "abcdef\x1b[1;3H\x1b[K", {4, 1}, {3, 1, {' ', 0x07}}},
      {"2J homes", "abc\x1b[2J", {}, {1, 1, {'x', 0x07}}},
      {"text wraps after column 80", std::string(80, '.'), {}, {1, 2, {'x', 0x07}}},
      {"CR goes to column 1", "abc\r", {}, {1, 1, {'x', 0x07}}},
      // Where each keeps its own rules.
      {"H: the page has 25 rows, a picture 100", "\x1b[30;5H", {}, {5, 25, {'x', 0x07}}, Seen{5, 30, {'x', 0x07}}},
      {"B: the page has 25 rows, a picture 100", "\x1b[40B", {}, {1, 25, {'x', 0x07}}, Seen{1, 41, {'x', 0x07}}},
      {"7 after 1: the writer drops the brightness", "\x1b[1;7m", {}, {1, 1, {'x', 0x70}}, Seen{1, 1, {'x', 0x78}}},
      {"a colour after 7: the writer sets it as it stands, the reader swaps it",
       "\x1b[7;31m",
       {},
       {1, 1, {'x', 0x74}},
       Seen{1, 1, {'x', 0x40}}},
      {"LF: the writer keeps the column", "abc\n", {}, {4, 2, {'x', 0x07}}, Seen{1, 2, {'x', 0x07}}},
      {"CR: the writer clears the background", "\x1b[44m\r", {}, {1, 1, {'x', 0x07}}, Seen{1, 1, {'x', 0x17}}},
      {"1K: the reader erases to the cursor, the writer from it",
       "abcdef\x1b[1;3H\x1b[1K",
       {1, 1},
       {3, 1, {'a', 0x07}},
       Seen{3, 1, {' ', 0x07}}},
      {"TAB: the writer moves to the next stop, a picture draws it",
       "\t",
       {},
       {8, 1, {'x', 0x07}},
       Seen{2, 1, {'x', 0x07}}},
  };
  for (const Case& c : cases) {
    const Seen screen = OnTheScreen(c.bytes, c.probe);
    const Seen picture = InThePicture(c.bytes, c.probe);
    EXPECT_EQ(screen, c.screen) << c.name << ": the writer gives " << Str(screen) << ", not " << Str(c.screen);
    const Seen expected = c.picture.value_or(c.screen);
    EXPECT_EQ(picture, expected) << c.name << ": the reader gives " << Str(picture) << ", not " << Str(expected);
  }
}

}  // namespace
}  // namespace tools::ans2pic
