// Plays the encoder's bytes on a small model of a terminal (the sequences it uses: CUP, CHA,
// SGR, ED, DECSTBM, IL, DL, cursor show/hide, UTF-8 text without autowrap) and checks that
// after every frame of a long random run the terminal shows exactly that frame.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "frontends/terminal/frame_encoder.h"

namespace frontends::terminal {
namespace {

// Drives EncodeFrame with a fixed-seed random sequence of frames and compares the resulting screen
// cell by cell. In each step the test alters one frame, encodes it against `shown`, plays the
// bytes into TerminalModel and reads back the cells and the cursor. The model splits the bytes
// into control sequences and glyphs, which share its cursor, current colours and scrolling region.
// That state and `shown` last for all 300 steps of a colour depth, so an error left behind by one
// frame can surface in a later one.
constexpr TerminalColour kDefaultColour = 0xFFFFFFFF;

class TerminalModel {
 public:
  struct Cell {
    char32_t glyph = U' ';
    // The default lies outside the 24-bit range, so a cell never painted since a reset cannot pass
    // for a black one.
    TerminalColour ink = kDefaultColour, paper = kDefaultColour;
  };

  TerminalModel(int columns, int rows, ColourDepth depth)
      : columns_(columns), rows_(rows), depth_(depth), cells_(static_cast<size_t>(columns * rows)) {
    // The region starts as the whole screen; with bottom_ left at 0, IL or DL below the first row
    // would fail before any DECSTBM.
    bottom_ = rows - 1;
  }

  void Play(const std::string& bytes) {
    // The helpers advance i themselves. A failed ASSERT returns only from its helper, possibly
    // with i unmoved, so without the HasFatalFailure check this loop could spin forever on the
    // same byte.
    for (size_t i = 0; i < bytes.size() && !::testing::Test::HasFatalFailure();) {
      if (bytes[i] == '\x1b') {
        PlayControl(bytes, i);
      } else {
        PlayGlyph(bytes, i);
      }
    }
  }

  // One CSI sequence from bytes[i], i moved past it.
  void PlayControl(const std::string& bytes, size_t& i) {
    // Nothing is carried over between Play calls, so a sequence must be complete within the bytes
    // of one frame.
    ASSERT_LT(i + 1, bytes.size());
    ASSERT_EQ(bytes[i + 1], '[') << "at byte " << i;
    size_t j = i + 2;
    const bool private_mode = j < bytes.size() && bytes[j] == '?';
    if (private_mode) ++j;
    // -1 marks a parameter with no digits, which keeps it distinct from an explicit 0. "12;"
    // becomes {12, -1}: 1, then 1 * 10 + 2, then a new empty entry.
    std::vector<int> params{-1};
    for (; j < bytes.size() && (isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';'); ++j) {
      if (bytes[j] == ';') {
        params.push_back(-1);
      } else {
        params.back() = (params.back() < 0 ? 0 : params.back() * 10) + (bytes[j] - '0');
      }
    }
    ASSERT_LT(j, bytes.size());
    Control(bytes[j], private_mode, params);
    i = j + 1;
  }

  // One UTF-8 character from bytes[i] into the cell under the cursor, i moved past it.
  void PlayGlyph(const std::string& bytes, size_t& i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // The mask strips the length bits from the lead byte. For U+2591, sent as E2 96 91, the length
    // is 3 and E2 & 0F gives 2; adding six bits twice gives 0x96, then 0x2591.
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length; ++k) c = c << 6 | (static_cast<uint8_t>(bytes[i + k]) & 0x3F);
    i += static_cast<size_t>(length);
    Cell& cell = At(column_, row_);
    cell = {c, ink_, paper_};
    if (column_ < columns_ - 1) ++column_;  // autowrap is off
  }

  const Cell& At(int column, int row) const {
    return cells_[(static_cast<size_t>(row) * static_cast<size_t>(columns_)) + static_cast<size_t>(column)];
  }
  Cell& At(int column, int row) {
    return cells_[(static_cast<size_t>(row) * static_cast<size_t>(columns_)) + static_cast<size_t>(column)];
  }
  bool cursor_visible = false;
  int column_ = 0, row_ = 0;

 private:
  // The fallback covers both an omitted and an empty parameter: with {-1, 5} and fallback 1, index
  // 0 gives 1, index 1 gives 5 and index 2 gives 1.
  static int Param(const std::vector<int>& p, size_t i, int fallback) {
    return i < p.size() && p[i] >= 0 ? p[i] : fallback;
  }

  void Control(char final_byte, bool private_mode, const std::vector<int>& p) {
    if (private_mode) {
      if (Param(p, 0, 0) == 25) cursor_visible = final_byte == 'h';
      return;
    }
    switch (final_byte) {
      case 'H':
        // The sequences count from 1 and the model from 0: ESC [ 3 ; 5 H goes to row 2, column 4.
        row_ = Param(p, 0, 1) - 1;
        column_ = Param(p, 1, 1) - 1;
        break;
      case 'G': column_ = Param(p, 0, 1) - 1; break;
      case 'J':
        ASSERT_EQ(Param(p, 0, 0), 2);
        // Erased cells take the current paper, not the default, so the colours in force before the
        // clear matter. The cursor stays where it is.
        for (Cell& c : cells_) c = {U' ', ink_, paper_};
        break;
      case 'm': Sgr(p); break;
      case 'r':
        top_ = Param(p, 0, 1) - 1;
        bottom_ = Param(p, 1, rows_) - 1;
        // Setting the region also homes the cursor, so the encoder has to position it again before
        // drawing anywhere else.
        row_ = column_ = 0;
        break;
      case 'L':
      case 'M': {
        ASSERT_TRUE(row_ >= top_ && row_ <= bottom_) << "IL/DL outside the scrolling region";
        const int n = Param(p, 0, 1);
        // Rows move one step per pass, copied in the order that reads each row before it is
        // overwritten. With region 2 to 5 and the cursor on row 3, one DL copies 4 to 3 and 5 to
        // 4, then blanks 5; row 2 and everything outside the region stay.
        for (int k = 0; k < n; ++k) {
          if (final_byte == 'M') {
            for (int r = row_; r < bottom_; ++r) CopyRow(r + 1, r);
            BlankRow(bottom_);
          } else {
            for (int r = bottom_; r > row_; --r) CopyRow(r - 1, r);
            BlankRow(row_);
          }
        }
        break;
      }
      default: FAIL() << "unexpected sequence ending in " << final_byte;
    }
  }

  void CopyRow(int from, int to) {
    for (int c = 0; c < columns_; ++c) At(c, to) = At(c, from);
  }
  void BlankRow(int row) {
    for (int c = 0; c < columns_; ++c) At(c, row) = {U' ', ink_, paper_};
  }

  TerminalColour FromSixteen(int ansi) const {
    // ANSI red-green-blue order back to the PC's blue-green-red.
    return static_cast<TerminalColour>((ansi & 1) << 2 | (ansi & 2) | (ansi & 4) >> 2);
  }

  void Sgr(const std::vector<int>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
      // A bare ESC [ m arrives as {-1}, which reads as 0 and so resets both colours.
      const int v = Param(p, i, 0);
      if (v == 0) {
        ink_ = paper_ = kDefaultColour;
      } else if (v == 38 || v == 48) {
        TerminalColour& target = v == 38 ? ink_ : paper_;
        if (Param(p, i + 1, 0) == 2) {
          ASSERT_EQ(depth_, ColourDepth::kTrueColour);
          target = static_cast<TerminalColour>(Param(p, i + 2, 0) << 16 | Param(p, i + 3, 0) << 8 | Param(p, i + 4, 0));
          // Skips the operands, with the loop's ++i passing the last one: 38;2;85;255;85 stores
          // 0x55FF55 and ends at index 5. Otherwise the components would be read as SGR codes.
          i += 4;
        } else {
          ASSERT_EQ(depth_, ColourDepth::k256);
          target = static_cast<TerminalColour>(Param(p, i + 2, 0));
          i += 2;
        }
      } else {
        ASSERT_EQ(depth_, ColourDepth::k16);
        if (v >= 30 && v <= 37) ink_ = FromSixteen(v - 30);
        else if (v >= 90 && v <= 97) ink_ = FromSixteen(v - 90) | 8;
        else if (v >= 40 && v <= 47) paper_ = FromSixteen(v - 40);
        else if (v >= 100 && v <= 107) paper_ = FromSixteen(v - 100) | 8;
        else FAIL() << "SGR " << v;
      }
    }
  }

  int columns_, rows_;
  ColourDepth depth_;
  std::vector<Cell> cells_;
  TerminalColour ink_ = kDefaultColour, paper_ = kDefaultColour;
  int top_ = 0, bottom_ = 0;
};

TEST(FrameEncoderOnATerminal, EveryFrameOfARandomRunIsShownExactly) {
  // The terminal has room around the largest frame, 80 by 28 at this origin, so a position sent
  // without the origin lands on the wrong cell.
  constexpr int kTermColumns = 90, kTermRows = 32, kOriginColumn = 4, kOriginRow = 2;
  const Rgb palette[] = {{0, 0, 0}, {170, 0, 0}, {0, 0, 170}, {85, 255, 85}, {255, 255, 255}, {170, 85, 0}};
  // These take one, two or three bytes in UTF-8. The pick(8) and pick(6) calls below must match
  // the lengths of this array and the palette.
  const char32_t glyphs[] = {U' ', U'a', U'Z', U'░', U'▓', U'╔', U'☺', U'é'};
  for (ColourDepth depth : {ColourDepth::kTrueColour, ColourDepth::k256, ColourDepth::k16}) {
    // Seeding again for each depth gives all three the same frames.
    std::mt19937 random(1234);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    TerminalModel terminal(kTermColumns, kTermRows, depth);
    TerminalPicture shown;
    shown.depth = depth;
    shown.origin_column = kOriginColumn;
    shown.origin_row = kOriginRow;
    CellFrame frame;
    frame.rows = 25;
    frame.cells.resize(25 * 80);
    for (Cell& c : frame.cells) c = {glyphs[pick(8)], palette[pick(6)], palette[pick(6)]};
    for (int step = 0; step < 300; ++step) {
      const int kind = pick(10);
      if (kind < 2) {  // a slide by a few rows, new rows coming in
        // The shift runs from -3 to 3, and a positive one moves the picture up. Only rows 0 to 24
        // slide; in a 28-row frame the last three stay put.
        const int shift = pick(7) - 3;
        CellFrame moved = frame;
        for (int r = 0; r < 25; ++r) {
          for (int c = 0; c < 80; ++c) {
            const int from = r + shift;
            moved.cells[r * 80 + c] =
                from >= 0 && from < 25 ? frame.at(c, from) : Cell{glyphs[pick(8)], palette[pick(6)], palette[pick(6)]};
          }
        }
        frame = moved;
      } else if (kind == 2) {
        frame.rows = frame.rows == 25 ? 28 : 25;  // a mode change
        frame.cells.resize(static_cast<size_t>(frame.rows) * 80, Cell{U' ', palette[0], palette[0]});
      } else {
        for (int n = pick(40); n > 0; --n)
          frame.cells[pick(frame.rows * 80)] = {glyphs[pick(8)], palette[pick(6)], palette[pick(6)]};
      }
      frame.cursor_shown = pick(3) != 0;
      frame.cursor_column = pick(80);
      frame.cursor_row = pick(frame.rows);
      std::string out;
      EncodeFrame(shown, frame, out);
      terminal.Play(out);
      for (int r = 0; r < frame.rows; ++r) {
        for (int c = 0; c < 80; ++c) {
          const Cell& want = frame.at(c, r);
          const TerminalModel::Cell& got = terminal.At(kOriginColumn + c, kOriginRow + r);
          ASSERT_EQ(got.glyph, want.glyph) << "step " << step << " column " << c << " row " << r;
          ASSERT_EQ(got.paper, ToTerminalColour(want.paper, depth))
              << "step " << step << " column " << c << " row " << r;
          // Ink cannot be seen on a space, so the encoder may leave any ink there; the paper must
          // still match.
          if (want.glyph != U' ') {
            ASSERT_EQ(got.ink, ToTerminalColour(want.ink, depth)) << "step " << step << " column " << c << " row " << r;
          }
        }
      }
      ASSERT_EQ(terminal.cursor_visible, frame.cursor_shown) << "step " << step;
      // A hidden cursor may rest anywhere, so its position counts only when it is shown.
      if (frame.cursor_shown) {
        ASSERT_EQ(terminal.column_, kOriginColumn + frame.cursor_column) << "step " << step;
        ASSERT_EQ(terminal.row_, kOriginRow + frame.cursor_row) << "step " << step;
      }
    }
  }
}

}  // namespace
}  // namespace frontends::terminal
