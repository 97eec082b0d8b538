/*
 * Pins down, mostly byte for byte, what EncodeFrame writes to take a terminal from one picture to
 * the next. Shown encodes a starting frame and drops the bytes, which leaves a TerminalPicture
 * that remembers what is on the screen; Encode then returns the difference to a later frame. Each
 * call updates that picture, so the order of calls within a test matters. Frame cells count from 0
 * and terminal positions from 1.
 */
#include "frontends/terminal/frame_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace frontends::terminal {
namespace {

constexpr Rgb kBlack{0, 0, 0}, kRed{170, 0, 0}, kGrey{170, 170, 170}, kBlue{0, 0, 170}, kWhite{255, 255, 255};

CellFrame BlankFrame(int rows = 25) {
  CellFrame f;
  f.rows = rows;
  f.cells.assign(static_cast<size_t>(rows) * 80, Cell{U' ', kBlack, kBlack});
  return f;
}

// The column comes first in the arguments although the cells are stored row by row: (10, 5) is
// cell 5 * 80 + 10 = 410.
Cell& At(CellFrame& f, int column, int row) { return f.cells[static_cast<size_t>(row) * 80 + column]; }

// A terminal that has been shown `first` already.
TerminalPicture Shown(const CellFrame& first, ColourDepth depth = ColourDepth::kTrueColour, int origin_column = 0,
                      int origin_row = 0) {
  // Depth and origin are set before the first encoding, so that the remembered picture and the
  // later differences use the same ones.
  TerminalPicture shown;
  shown.depth = depth;
  shown.origin_column = origin_column;
  shown.origin_row = origin_row;
  std::string ignored;
  EncodeFrame(shown, first, ignored);
  return shown;
}

std::string Encode(TerminalPicture& shown, const CellFrame& next) {
  std::string out;
  EncodeFrame(shown, next, out);
  return out;
}

TEST(FrameEncoder, WritesNothingForAnUnchangedFrame) {
  CellFrame f = BlankFrame();
  At(f, 3, 3) = {U'╔', kWhite, kBlue};
  f.cursor_shown = true;
  f.cursor_column = 4;
  f.cursor_row = 7;
  TerminalPicture shown = Shown(f);
  EXPECT_EQ(Encode(shown, f), "");
  // The second call shows that an empty update left the remembered picture intact.
  EXPECT_EQ(Encode(shown, f), "");
}

TEST(FrameEncoder, OneChangedCellCostsOnePlacementItsColourAndItsCharacter) {
  CellFrame f = BlankFrame();
  TerminalPicture shown = Shown(f);
  At(f, 10, 5) = {U'A', kRed, kBlack};
  // Row 5 and column 10 become 6;11. The black paper is still set from the blank frame, so the ink
  // alone is sent.
  EXPECT_EQ(Encode(shown, f), "\x1b[6;11H\x1b[38;2;170;0;0mA");
}

TEST(FrameEncoder, PlacesTheCursorRelativeToTheCentredPage) {
  CellFrame f = BlankFrame();
  TerminalPicture shown = Shown(f, ColourDepth::kTrueColour, 10, 2);
  At(f, 0, 0) = {U'░', kGrey, kBlack};
  // The origin is added to the position: row 0 + 2 + 1 = 3, column 0 + 10 + 1 = 11.
  EXPECT_EQ(Encode(shown, f), "\x1b[3;11H\x1b[38;2;170;170;170m\xe2\x96\x91");
}

TEST(FrameEncoder, ChangesOnlyTheColourThatDiffers) {
  CellFrame f = BlankFrame();
  At(f, 0, 0) = {U'x', kGrey, kBlack};
  TerminalPicture shown = Shown(f);
  At(f, 0, 0) = {U'x', kGrey, kBlue};
  // The grey ink is still set from the first 'x', as the blanks drawn after it did not change it.
  // A bare H means row 1, column 1.
  EXPECT_EQ(Encode(shown, f), "\x1b[H\x1b[48;2;0;0;170mx");
}

// A space shows its paper alone, so a new ink makes no visible difference and must cost no bytes.
TEST(FrameEncoder, IgnoresTheInkOfBlankCells) {
  CellFrame f = BlankFrame();
  TerminalPicture shown = Shown(f);
  At(f, 5, 5).ink = kRed;
  EXPECT_EQ(Encode(shown, f), "");
}

TEST(FrameEncoder, RewritesAShortGapRatherThanMovingTheCursor) {
  CellFrame f = BlankFrame();
  // Drawing this letter in the starting frame leaves grey as the current ink, which keeps colour
  // sequences out of the expected text.
  At(f, 0, 1) = {U'a', kGrey, kBlack};
  TerminalPicture shown = Shown(f);
  At(f, 20, 1) = {U'b', kGrey, kBlack};
  At(f, 22, 1) = {U'c', kGrey, kBlack};
  // Column 21 did not change, but writing its space again takes one byte, while a move to column
  // 23 would take five.
  EXPECT_EQ(Encode(shown, f), "\x1b[2;21Hb c");
}

TEST(FrameEncoder, JumpsOverALongGapWithAnAbsoluteColumn) {
  CellFrame f = BlankFrame();
  At(f, 0, 1) = {U'a', kGrey, kBlack};
  TerminalPicture shown = Shown(f);
  At(f, 20, 1) = {U'b', kGrey, kBlack};
  At(f, 60, 1) = {U'c', kGrey, kBlack};
  At(f, 0, 2) = {U'd', kGrey, kBlack};
  // Within a row the column alone is given (60 + 1 = 61). For the start of row 3 the column is
  // left out, since it defaults to 1.
  EXPECT_EQ(Encode(shown, f), "\x1b[2;21Hb\x1b[61Gc\x1b[3Hd");
}

TEST(FrameEncoder, ShowsMovesAndHidesTheCursor) {
  CellFrame f = BlankFrame();
  TerminalPicture shown = Shown(f);
  f.cursor_shown = true;
  f.cursor_column = 4;
  f.cursor_row = 7;
  EXPECT_EQ(Encode(shown, f), "\x1b[8;5H\x1b[?25h");
  f.cursor_column = 9;
  EXPECT_EQ(Encode(shown, f), "\x1b[10G");
  At(f, 0, 0) = {U'z', kGrey, kBlack};
  // Drawing 'z' moves the terminal's own cursor, so it has to be put back at 8;10 although the
  // frame's cursor did not move.
  EXPECT_EQ(Encode(shown, f), "\x1b[H\x1b[38;2;170;170;170mz\x1b[8;10H");
  f.cursor_shown = false;
  EXPECT_EQ(Encode(shown, f), "\x1b[?25l");
}

TEST(FrameEncoder, DrawsTheFirstFrameWholeAndAgainOnAModeChange) {
  CellFrame f = BlankFrame();
  TerminalPicture shown;
  const std::string first = Encode(shown, f);
  // A new picture knows nothing of the screen, so colours are reset and the screen cleared first;
  // these two sequences are 4 bytes each.
  EXPECT_EQ(first.substr(0, 8), "\x1b[0m\x1b[2J");
  // The sequences hold no spaces, so this counts the cells written: 2000 here, and 2240 for the 28
  // rows below.
  EXPECT_EQ(std::count(first.begin(), first.end(), ' '), 25 * 80);
  EXPECT_EQ(std::count(first.begin(), first.end(), 'H'), 25);  // one placement a row

  const CellFrame tall = BlankFrame(28);
  const std::string second = Encode(shown, tall);
  EXPECT_EQ(second.substr(0, 8), "\x1b[0m\x1b[2J");
  EXPECT_EQ(std::count(second.begin(), second.end(), ' '), 28 * 80);
}

// A page whose rows all differ: row r shows the letter 'A' + r at column r.
CellFrame LetterRows() {
  CellFrame f = BlankFrame();
  // No two rows are alike, so a scroll has just one distance that fits.
  for (int r = 0; r < 25; ++r) At(f, r, r) = {static_cast<char32_t>(U'A' + r), kGrey, kBlack};
  return f;
}

TEST(FrameEncoder, MovesSlidRowsWithLineDeletesInAScrollingRegion) {
  const CellFrame before = LetterRows();
  // With the page's origin at row 3, its 25 rows fill terminal rows 4 to 28, which is the
  // scrolling region expected below.
  TerminalPicture shown = Shown(before, ColourDepth::kTrueColour, 0, 3);
  CellFrame after = BlankFrame();
  for (int r = 0; r < 23; ++r) At(after, r + 2, r) = before.at(r + 2, r + 2);  // up by two rows
  const std::string out = Encode(shown, after);
  // Region rows 4-28, two lines deleted at its top, whole screen again; then the two rows
  // that came in (blank: spaces in black).
  const std::string scroll = "\x1b[0m\x1b[4;28r\x1b[4H\x1b[2M\x1b[r";
  // The rows that came in are 23 and 24, at 23 + 3 + 1 = 27 and 28. The reset before the scroll
  // made the terminal forget its colours, so black paper must be sent again, once for both rows.
  EXPECT_EQ(out, scroll + "\x1b[27H\x1b[48;2;0;0;0m" + std::string(80, ' ') + "\x1b[28H" + std::string(80, ' '));
}

TEST(FrameEncoder, MovesRowsDownWithLineInserts) {
  const CellFrame before = LetterRows();
  TerminalPicture shown = Shown(before);
  CellFrame after = BlankFrame();
  for (int r = 1; r < 25; ++r) At(after, r - 1, r) = before.at(r - 1, r - 1);  // down by one row
  const std::string out = Encode(shown, after);
  // One line inserted at the top of the region pushes the rest down and drops the last row. A
  // count of 1 is left out.
  const std::string scroll = "\x1b[0m\x1b[1;25r\x1b[H\x1b[L\x1b[r";
  EXPECT_EQ(out.substr(0, scroll.size()), scroll);
  EXPECT_EQ(out.find("\x1b[2H"), std::string::npos) << "only row 1 is drawn";
}

TEST(FrameEncoder, DoesNotScrollForAFewMatchingRows) {
  CellFrame f = LetterRows();
  TerminalPicture shown = Shown(f);
  At(f, 0, 0) = {U'B', kGrey, kBlack};  // row 1 now looks like row 2 did: no reason to scroll
  At(f, 1, 0) = {U' ', kBlack, kBlack};
  // Setting a scrolling region ends in 'r', and nothing else expected here contains that letter.
  EXPECT_EQ(Encode(shown, f).find('r'), std::string::npos);
}

TEST(FrameEncoder, WritesColoursInTheTerminalsDepth) {
  struct DepthCase {
    const char* name;
    ColourDepth depth;
    Rgb ink, paper;
    std::string sgr;
  };
  // The 256-colour numbers come from the palette's cube, 16 + 36r + 6g + b: a level of 170 is
  // nearest to step 3 (175), so red is 16 + 108 = 124 and blue 19. Mid grey is on the grey ramp,
  // 232 + 12 = 244. For the last case, brown (170, 85, 0) differs from (255, 85, 85) by 85 in two
  // channels, while red and light grey differ by 85 in three.
  const DepthCase cases[] = {
      {"truecolour", ColourDepth::kTrueColour, {1, 2, 3}, {250, 128, 0}, "\x1b[38;2;1;2;3;48;2;250;128;0m"},
      {"256: cube red on blue", ColourDepth::k256, kRed, kBlue, "\x1b[38;5;124;48;5;19m"},
      {"256: mid grey", ColourDepth::k256, {128, 128, 128}, kBlack, "\x1b[38;5;244;48;5;16m"},
      {"16: red on blue", ColourDepth::k16, kRed, kBlue, "\x1b[31;44m"},
      {"16: bright blue on grey", ColourDepth::k16, {85, 85, 255}, kGrey, "\x1b[94;47m"},
      {"16: white on dark grey", ColourDepth::k16, kWhite, {85, 85, 85}, "\x1b[97;100m"},
      {"Linux console: bright ink kept", ColourDepth::k16Ink8Paper, {85, 85, 255}, kBlue, "\x1b[94;44m"},
      {"Linux console: white paper is grey", ColourDepth::k16Ink8Paper, kBlack, kWhite, "\x1b[30;47m"},
      {"Linux console: bright red paper is its nearest, brown",
       ColourDepth::k16Ink8Paper,
       kWhite,
       {255, 85, 85},
       "\x1b[97;43m"},
  };
  for (const DepthCase& c : cases) {
    CellFrame f = BlankFrame();
    // The fill has a paper other than the case's, and blanks set no ink, so both colours must
    // appear in the output.
    f.cells.assign(f.cells.size(),
                   Cell{U' ', c.paper == kBlack ? kWhite : kBlack, c.paper == kBlack ? kWhite : kBlack});
    TerminalPicture shown = Shown(f, c.depth);
    At(f, 0, 0) = {U'#', c.ink, c.paper};
    EXPECT_EQ(Encode(shown, f), "\x1b[H" + c.sgr + "#") << c.name;
  }
}

// Colours are compared as the terminal will show them: 170 and 172 both round to entry 124, so
// this step of a fade sends nothing.
TEST(FrameEncoder, KeepsTheTerminalColourWhenAFadeStepRoundsToIt) {
  CellFrame f = BlankFrame();
  At(f, 0, 0) = {U'x', {170, 0, 0}, kBlack};
  TerminalPicture shown = Shown(f, ColourDepth::k256);
  At(f, 0, 0).ink = {172, 0, 0};  // the same entry of the 256-colour palette
  EXPECT_EQ(Encode(shown, f), "");
}

}  // namespace
}  // namespace frontends::terminal
