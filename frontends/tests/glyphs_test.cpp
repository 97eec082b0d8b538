/*
 * Checks the glyph tables and the CP437 conversion that the frontends draw and print text with.
 * The glyph tests run both fonts through one list of accessors and look at properties a misplaced
 * baseline or a wrong ninth dot would break, rather than at whole bitmaps. The conversion tests
 * compare sample codes with their Unicode characters, look for duplicates over the whole table and
 * check the UTF-8 bytes.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frontends/cp437.h"
#include "frontends/glyphs.h"

namespace frontends {
namespace {

// A glyph line has nine dots in its low nine bits; the rightmost dot is bit 0.
constexpr uint16_t kAllDots = 0x1FF;
constexpr uint16_t kNinthDot = 0x001;

// One font's glyph lines as a list, so both tables go through the same checks.
struct FontLines {
  const char* name;
  int height;
  // A plain function pointer is enough, as the lambdas below capture nothing; it hides that the
  // two tables have different row lengths.
  uint16_t (*line)(uint8_t code, int y);
};

const FontLines kFonts[] = {
    {"9x16", 16, [](uint8_t code, int y) { return kGlyphs9x16[code][y]; }},
    {"9x14", 14, [](uint8_t code, int y) { return kGlyphs9x14[code][y]; }},
};

TEST(GlyphsTest, FullBlockFillsAndSpaceLeavesTheCellEmpty) {
  for (const FontLines& font : kFonts) {
    for (int y = 0; y < font.height; ++y) {
      EXPECT_EQ(font.line(0xDB, y), kAllDots) << font.name << " DBh line " << y;
      EXPECT_EQ(font.line(0x20, y), 0) << font.name << " 20h line " << y;
      EXPECT_EQ(font.line(0x00, y), 0) << font.name << " 00h line " << y;
    }
  }
}

TEST(GlyphsTest, LineGraphicsReachTheNinthDotAndLettersDoNot) {
  for (const FontLines& font : kFonts) {
    int full_lines_c4 = 0, ninth_dot_a = 0, dots_a = 0;
    for (int y = 0; y < font.height; ++y) {
      // Adds 1 for each line where the comparison holds, so the test need not know at which height
      // a font draws the line.
      full_lines_c4 += font.line(0xC4, y) == kAllDots;
      ninth_dot_a += (font.line('A', y) & kNinthDot) != 0;
      dots_a += font.line('A', y) != 0;
    }
    EXPECT_EQ(full_lines_c4, 1) << font.name << ": C4h is one full 9-dot line";
    EXPECT_EQ(ninth_dot_a, 0) << font.name << ": 'A' leaves the ninth dot empty";
    EXPECT_GT(dots_a, 4) << font.name << ": 'A' has dots";
  }
}

TEST(GlyphsTest, VerticalLineRunsFromTopToBottomOfTheCell) {
  // B3h joins the rows above and below: the baseline puts the glyph exactly in the cell.
  for (const FontLines& font : kFonts) {
    for (int y = 0; y < font.height; ++y)
      EXPECT_EQ(font.line(0xB3, y), font.line(0xB3, 0)) << font.name << " B3h line " << y;
    // Without this an empty glyph would pass too, since its lines are all equal.
    EXPECT_NE(font.line(0xB3, 0), 0) << font.name;
  }
}

TEST(Cp437Test, SymbolsLettersAndLineGraphics) {
  struct Case {
    uint8_t code;
    char32_t unicode;
  };
  const Case cases[] = {{0x00, U' '},      {0x01, U'\u263A'}, {0x0F, U'\u263C'}, {0x1F, U'\u25BC'},
                        {0x41, U'A'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9B, U'\u00A2'},
                        {0xB0, U'\u2591'}, {0xC4, U'\u2500'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'},
                        {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'}};
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<uint32_t>(Cp437ToUnicode(c.code)), static_cast<uint32_t>(c.unicode))
        << "code " << std::hex << int{c.code};
}

TEST(Cp437Test, EveryCodeButNulHasItsOwnCharacter) {
  std::set<char32_t> seen;
  // The set merges equal characters, so two codes sharing one would leave fewer than 255. FFh
  // counts apart from the space because it maps to U+00A0.
  for (int code = 1; code < 256; ++code) seen.insert(Cp437ToUnicode(static_cast<uint8_t>(code)));
  EXPECT_EQ(seen.size(), 255u);
}

TEST(Cp437Test, Utf8OfOneToFourBytes) {
  struct Case {
    char32_t c;
    std::string utf8;
  };
  const Case cases[] = {{U'A', "A"},
                        {U'\u00C7', "\xC3\x87"},
                        {U'\u2588', "\xE2\x96\x88"},
                        {U'\U0001F600', "\xF0\x9F\x98\x80"}};
  for (const Case& c : cases) {
    // The leading "x" shows that the text is appended and what was there is kept.
    std::string out = "x";
    AppendUtf8(out, c.c);
    EXPECT_EQ(out, "x" + c.utf8) << "U+" << std::hex << static_cast<uint32_t>(c.c);
  }
}

}  // namespace
}  // namespace frontends
