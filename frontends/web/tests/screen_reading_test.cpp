// The page's text for a screen reader: the words of each row without the picture's strokes,
// and a menu's chosen entry found by its light bar.
#include "frontends/web/screen_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frontends::web {
namespace {

// A run of code page 437 bytes in one attribute, starting at (row, column).
struct Text {
  int row, column;
  std::string cp437;
  uint8_t attribute;
};

// Builds a frame of character and attribute byte pairs: blank cells in attribute 0x07, with
// `texts` written over them in order, so a later text wins where two overlap.
platform::pc::DisplayedFrame Frame(const std::vector<Text>& texts, int rows = 25) {
  platform::pc::DisplayedFrame frame;
  frame.rows = rows;
  frame.cells.assign(static_cast<size_t>(rows) * platform::pc::kColumns * 2, 0);
  for (size_t i = 1; i < frame.cells.size(); i += 2) frame.cells[i] = 0x07;
  for (const Text& text : texts) {
    // With 80 columns, row 8 column 7 is cell 647, so its character is byte 1294 and its attribute
    // byte 1295.
    size_t at = (static_cast<size_t>(text.row) * platform::pc::kColumns + text.column) * 2;
    for (unsigned char c : text.cp437) {
      frame.cells[at++] = c;
      frame.cells[at++] = text.attribute;
    }
  }
  return frame;
}

TEST(ScreenReadingTest, RowsAndTheChosenEntry) {
  struct Case {
    const char* name;
    std::vector<Text> texts;
    std::string chosen;
    std::vector<std::string> lines;
  };
  // A bar's colour without the intensity bit must equal its neighbour's: 0x0B over 0x03 does,
  // while 0x0E would need 0x06 and meets 0x07. In the "<3>" case the letters match only up to
  // column 16; the lit cells beyond, bright spaces included, bring in "Diaries".
  const std::vector<Case> cases = {
      {"an article's lines, its frames and blocks left out, spaces collapsed",
       {{0, 0, "\xC4\xC4\xB6 Monday: the ladder \xC7\xC4", 0x0F},
        {2, 2, "Code  page 437", 0x07},
        {3, 0, "\xDB\xDB\xB0\xB1", 0x07}},
       "",
       {"Monday: the ladder", "Code page 437"}},
      {"a light bar in a menu: bright letters over the dim form of their colours",
       {{8, 7, ":intr0duction:", 0x03}, {9, 7, ":art1cles:", 0x0B}, {10, 7, ":intr0views:", 0x03}},
       "art1cles",
       {":intr0duction:", ":art1cles:", ":intr0views:"}},
      {"the last entry chosen, its neighbour only above; brackets dropped",
       {{17, 1, "<2>  Half-Blocks", 0x07}, {18, 1, "<3> <Shade Block Diaries>", 0x0F}},
       "3 Shade Block Diaries",
       {"<2> Half-Blocks", "<3> <Shade Block Diaries>"}},
      {"bright words over other colours are no bar",
       {{4, 0, "Heading", 0x0E}, {5, 0, "plain text", 0x07}},
       "",
       {"Heading", "plain text"}},
      {"a blank page", {}, "", {}},
  };
  for (const Case& c : cases) {
    const ScreenReading reading = ReadScreen(Frame(c.texts, 25));
    EXPECT_EQ(reading.chosen, c.chosen) << c.name;
    EXPECT_EQ(reading.lines, c.lines) << c.name;
  }
}

// Row 27 exists only because the frame says it has 28 rows, so this fails if the reading stops at
// a fixed 25.
TEST(ScreenReadingTest, TheSectionModesTwentyEighthRowIsRead) {
  const ScreenReading reading = ReadScreen(Frame({{27, 4, "the description", 0x07}}, 28));
  EXPECT_EQ(reading.lines, std::vector<std::string>{"the description"});
}

}  // namespace
}  // namespace frontends::web
