/*
 * Tests the reader through its two public functions, using short byte strings written in the code.
 * One table names a cell and what it must hold after reading, and another names the expected
 * problem and its place. Between them, separate tests cover the wrap at a full line and the
 * removal of the trailing record. Each table entry is read onto a fresh canvas, so the cases do
 * not depend on one another.
 */
#include "tools/ans2pic/ans_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace tools::ans2pic {
namespace {

// One input and the single cell to look at afterwards. Column comes before row, the reverse of the
// order in ESC[row;columnH.
struct CellCase {
  const char* name;
  std::string ans;
  int column, row;
  Cell expected;
};

// Shows both bytes as numbers, since a uint8_t would otherwise print as a character and could be
// unreadable in a failure message.
std::string Str(const Cell& c) { return "(" + std::to_string(c.ch) + ", " + std::to_string(c.attr) + ")"; }

TEST(AnsReader, DrawsCellsWithColoursAndCursorMoves) {
  // The erase cases share one set-up: "abcdef" leaves the cursor at column 7 and 3D takes it to 4.
  // K then clears columns 4 to 80 and keeps the 'c' in column 3, while 1K clears columns 1 to 4.
  // The Ctrl-Z case is split into two literals because a hex escape takes in every hex digit after
  // it, and "\x1ab" would be a single escape.
  const CellCase cases[] = {
      {"plain text in light grey", "AB", 2, 1, {'B', 0x07}},
      {"never drawn cell", "A", 5, 5, {32, 0x0F}},
      {"ANSI red is PC 4", "\x1b[31mx", 1, 1, {'x', 0x04}},
      {"ANSI blue is PC 1", "\x1b[34mx", 1, 1, {'x', 0x01}},
      {"ANSI yellow is PC 6", "\x1b[33mx", 1, 1, {'x', 0x06}},
      {"ANSI cyan is PC 3", "\x1b[36mx", 1, 1, {'x', 0x03}},
      {"bright cyan", "\x1b[1;36mx", 1, 1, {'x', 0x0B}},
      {"bold black is dark grey", "\x1b[1;30mx", 1, 1, {'x', 0x08}},
      {"background ANSI blue", "\x1b[44mx", 1, 1, {'x', 0x17}},
      {"blink", "\x1b[5mx", 1, 1, {'x', 0x87}},
      {"reverse swaps colours", "\x1b[32;7mx", 1, 1, {'x', 0x20}},
      {"reset", "\x1b[1;5;33;41m\x1b[0mx", 1, 1, {'x', 0x07}},
      {"empty m is reset", "\x1b[1;32m\x1b[mx", 1, 1, {'x', 0x07}},
      {"0 drops the brightness", "\x1b[1;32mx\x1b[0;32my", 2, 1, {'y', 0x02}},
      {"H row;column", "\x1b[5;10Hx", 10, 5, {'x', 0x07}},
      {"f like H", "\x1b[3;4fx", 4, 3, {'x', 0x07}},
      {"H without parameters homes", "abc\x1b[Hx", 1, 1, {'x', 0x07}},
      {"H column clamped to 80", "\x1b[2;99Hx", 80, 2, {'x', 0x07}},
      {"C moves right", "a\x1b[3Cx", 5, 1, {'x', 0x07}},
      {"C stops at column 80", "\x1b[200Cx", 80, 1, {'x', 0x07}},
      {"D moves left", "abcd\x1b[2Dx", 3, 1, {'x', 0x07}},
      {"D stops at column 1", "ab\x1b[9Dx", 1, 1, {'x', 0x07}},
      {"B moves down", "a\x1b[2Bx", 2, 3, {'x', 0x07}},
      {"A moves up and stops at row 1", "\x1b[4;1H\x1b[9Ax", 1, 1, {'x', 0x07}},
      {"A without count moves one", "\x1b[4;1H\x1b[Ax", 1, 3, {'x', 0x07}},
      {"s and u", "\x1b[3;3H\x1b[s\x1b[9;9H\x1b[ux", 3, 3, {'x', 0x07}},
      {"CR LF starts the next row", "abc\r\nx", 1, 2, {'x', 0x07}},
      {"bare LF starts the next row", "abc\nx", 1, 2, {'x', 0x07}},
      {"CR goes to column 1", "abc\rx", 1, 1, {'x', 0x07}},
      {"wrap after column 80", std::string(80, '.') + "x", 1, 2, {'x', 0x07}},
      {"character 0x10 is a glyph", "\x10", 1, 1, {0x10, 0x07}},
      {"CP437 block", "\xdb", 1, 1, {0xDB, 0x07}},
      {"Ctrl-Z ends the text",
       "a\x1a"
       "b",
       2,
       1,
       {32, 0x0F}},
      {"2J clears in the current colour and homes", "abc\x1b[1;32m\x1b[2Jx", 1, 1, {'x', 0x0A}},
      {"2J clears the rest", "abc\x1b[32m\x1b[2J", 3, 1, {32, 0x02}},
      {"K clears to the line end", "abcdef\x1b[3D\x1b[K", 4, 1, {32, 0x07}},
      {"K keeps what is before", "abcdef\x1b[3D\x1b[K", 3, 1, {'c', 0x07}},
      {"1K clears to the cursor", "abcdef\x1b[3D\x1b[1K", 3, 1, {32, 0x07}},
      {"2K clears the line", "abcdef\x1b[2K", 6, 1, {32, 0x07}},
      {"0J clears to the end", "ab\r\ncd\x1b[1;2H\x1b[J", 1, 2, {32, 0x07}},
      {"private modes are passed over", "\x1b[?7hx", 1, 1, {'x', 0x07}},
      {"row 100 is the last row", "\x1b[100;80Hx", 80, 100, {'x', 0x07}},
      {"a huge count is capped", "\x1b[99999999999999999999Cx", 80, 1, {'x', 0x07}},
  };
  for (const CellCase& c : cases) {
    const ReadResult r = ReadAns(c.ans);
    // Checked before the cell, so a sequence that was refused shows its reason and not just a
    // wrong colour.
    EXPECT_TRUE(r.problems.empty()) << c.name << ": " << (r.problems.empty() ? "" : r.problems[0].reason);
    EXPECT_EQ(Str(r.canvas.At(c.column, c.row)), Str(c.expected)) << c.name;
  }
}

TEST(AnsReader, FullLineNeedsNoLineEnd) {
  // 80 characters then CR LF: the wrap has already moved to row 2, so CR LF goes on to row 3.
  const ReadResult r = ReadAns(std::string(80, '.') + "\r\nx");
  EXPECT_EQ(r.canvas.At(1, 3).ch, 'x');
  // Row 2 stays empty, as the line end after a full row is not swallowed.
  EXPECT_EQ(r.canvas.At(1, 2).ch, 32);
}

// Builds the smallest record StripSauce accepts: 128 bytes with the mark at the front. The comment
// count at offset 104 is a raw byte, not a digit, so Sauce(1) stores the value 1.
std::string Sauce(uint8_t comments) {
  std::string record = "SAUCE00";
  record.resize(128, ' ');
  record[104] = static_cast<char>(comments);
  return record;
}

TEST(AnsReader, StripsSauceRecordAndComments) {
  // Leaves 'i' in column 2 with attribute 02h and the cursor in column 3, where leaked bytes would
  // show first.
  const std::string art = "\x1b[32mhi";
  // 69 bytes, exactly the block size for one comment line.
  std::string comment = "COMNT" + std::string(64, 'c');
  struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"no record", art},
      {"record only", art + Sauce(0)},
      {"EOF mark and record", art + "\x1a" + Sauce(0)},
      {"EOF mark, comment and record", art + "\x1a" + comment + Sauce(1)},
      {"comment without EOF mark", art + comment + Sauce(1)},
  };
  for (const auto& c : cases) {
    // Compares only the start, because a Ctrl-Z ahead of the record is not removed by StripSauce;
    // the reader stops at it later.
    EXPECT_EQ(StripSauce(c.file).substr(0, art.size()), art) << c.name;
    const ReadResult r = ReadAns(c.file);
    EXPECT_TRUE(r.problems.empty()) << c.name;
    EXPECT_EQ(r.canvas.At(2, 1), (Cell{'i', 0x02})) << c.name;
    // Nothing of the record or the comment reaches the canvas.
    EXPECT_EQ(r.canvas.At(3, 1), (Cell{32, 0x0F})) << c.name;
    // A leaked record would also show here: 2 letters and 128 bytes are more than the 80 columns
    // of row 1.
    EXPECT_EQ(r.end_row, 1) << c.name;
  }
  // With no Ctrl-Z in the file, the art must come back alone and complete.
  EXPECT_EQ(StripSauce(art + comment + Sauce(1)), art);
}

// The expected place is the cursor when reading stopped, not an offset in the file. After "ab" the
// cursor is at column 3, so the bad sequence is reported there. In the first case 'x' fills the
// last cell and wraps to row 101, where 'y' is refused. The huge row is capped at 9999 and keeps
// column 5. For 1;38 the first parameter is accepted, yet the message quotes the whole sequence.
TEST(AnsReader, ReportsWhatItCannotRead) {
  struct {
    const char* name;
    std::string ans;
    int row, column;
    const char* reason;
  } cases[] = {
      {"text below row 100", "\x1b[100;80Hxy", 101, 1, "text below row 100, the picture's last row"},
      {"unknown final letter", "ab\x1b[2Z", 1, 3, "unsupported escape sequence ESC[2Z"},
      {"unknown colour parameter", "\x1b[3;4H\x1b[1;38m", 3, 4, "unsupported escape sequence ESC[1;38m"},
      {"ESC without [",
       "\x1b"
       "c",
       1, 1, "ESC not followed by ["},
      {"unfinished sequence", "a\x1b[12", 1, 2, "escape sequence without its final letter"},
      {"3J", "\x1b[3J", 1, 1, "unsupported escape sequence ESC[3J"},
      {"a huge row", "\x1b[99999999999999;5Hx", 9999, 5, "text below row 100, the picture's last row"},
  };
  for (const auto& c : cases) {
    const ReadResult r = ReadAns(c.ans);
    // ASSERT rather than EXPECT, because the lines below index the first problem and an empty list
    // must end the test here.
    ASSERT_EQ(r.problems.size(), 1u) << c.name;
    EXPECT_EQ(r.problems[0].row, c.row) << c.name;
    EXPECT_EQ(r.problems[0].column, c.column) << c.name;
    EXPECT_EQ(r.problems[0].reason, c.reason) << c.name;
  }
}

}  // namespace
}  // namespace tools::ans2pic
