// Reads an .ANS file (CP437 text with ANSI escape sequences, as the ANSI-art editors save
// it) into the 80 x 100 cells of one screen picture.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools::ans2pic {

constexpr int kColumns = 80;
constexpr int kRows = 100;

// One text-mode cell: a code page 437 character and a PC attribute byte.
struct Cell {
  uint8_t ch = 32;
  uint8_t attr = 0x0F;
  bool operator==(const Cell&) const = default;
};

// 80 x 100 cells; a cell never drawn is (32, 0Fh).
struct Canvas {
  std::array<Cell, kColumns * kRows> cells{};
  // 1-based column and row.
  Cell& At(int column, int row) { return cells[(row - 1) * kColumns + (column - 1)]; }
  const Cell& At(int column, int row) const { return cells[(row - 1) * kColumns + (column - 1)]; }
};

// What is wrong with a picture, and where (1-based).
struct Problem {
  int row = 0;
  int column = 0;
  std::string reason;
};

struct ReadResult {
  Canvas canvas;
  std::vector<Problem> problems;  // reading stops at the first one
  int end_column = 1;             // the cursor after the last byte read
  int end_row = 1;
};

// Drops a SAUCE record (the last 128 bytes, starting "SAUCE00") and the "COMNT" block of
// comment lines that its byte 104 counts.
std::string_view StripSauce(std::string_view bytes);

// Draws the bytes on a fresh canvas, the way ANSI.SYS draws them:
// - CR goes to column 1; LF goes to column 1 of the next row (files saved with bare LF
//   read the same as CR LF); a Ctrl-Z (1Ah) ends the text;
// - every other byte is a character, and after column 80 the text goes on at column 1 of
//   the next row at once (so a full 80-column line needs no line end);
// - ESC [ sequences: m (0 reset, 1 bright, 5 blink, 7 reverse, 30-37 foreground, 40-47
//   background, ANSI colour order mapped to the PC's), H and f (row;column), A B C D
//   (moves, stopping at the edges), s and u (save, restore), J and K (erase 0, 1, 2, with
//   the current attribute; 2J also homes the cursor); ESC [ ? ... h/l (terminal modes) are
//   passed over. Anything else is a problem, as is text below row 100.
// The SAUCE record is stripped first.
ReadResult ReadAns(std::string_view file_bytes);

}  // namespace tools::ans2pic
