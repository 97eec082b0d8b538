/*
 * Feeds short ANSI strings to ConvertPicture, which reads them into a canvas and holds it against
 * the rules of one named picture, and compares the problems that come back by row, column and
 * exact wording. The rules come from FindRules, which looks the name up in the AllRules table. The
 * main menu and the sound setup must contain fixed text, so most of their cases print over a base
 * string that passes by itself; the other cases start from a blank picture. The last tests cover
 * the order of problems, the form in which blanks are stored and the table itself.
 */
#include "tools/ans2pic/picture_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace tools::ans2pic {
namespace {

// The main menu's labels as the menu draws them in their normal colours, and the "%".
const std::string kMenuBase =
    "\x1b[9;7H\x1b[1;30m:\x1b[0;36mintr\x1b[32m0\x1b[36mduction\x1b[1;30m:"
    "\x1b[10;9H\x1b[1;30m:\x1b[0;36mart\x1b[32m1\x1b[36mcles\x1b[1;30m:"
    "\x1b[11;8H\x1b[1;30m:\x1b[0;36mintr\x1b[32m0\x1b[36mviews\x1b[1;30m:"
    "\x1b[12;9H\x1b[1;30m:\x1b[0;36martw\x1b[32m3\x1b[36mrks\x1b[1;30m:"
    "\x1b[14;7H\x1b[1;30m:\x1b[0;36mp\x1b[32m4\x1b[36mck reviews\x1b[1;30m:"
    "\x1b[15;7H\x1b[1;30m:\x1b[0;36mgr\x1b[32m0\x1b[36mup promos\x1b[1;30m:"
    "\x1b[16;11H\x1b[1;30m:\x1b[0;36mex\x1b[32m1\x1b[36mt\x1b[1;30m:"
    "\x1b[16;65H\x1b[0;32m%";
// The digit the sound setup picture must carry: '1' at row 11, column 7, in colour 15, which is
// white 7 plus 8 for bright.
const std::string kSetupBase = "\x1b[11;7H\x1b[1;37m1";

// A grey "x" at column and row.
std::string X(int column, int row) {
  // The reset comes first so that a colour left on by the string before it, such as the green of
  // the "%" in kMenuBase, does not carry over. The sequence takes the row before the column, the
  // reverse of the parameters.
  return "\x1b[0m\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "Hx";
}

// One picture to convert and the single problem it must give, or none.
struct RuleCase {
  const char* name;
  const char* picture;
  std::string ans;
  // Rows and columns count from 1, which leaves 0 free to mark a case that must pass.
  int row, column;     // of the one problem; row 0: no problem
  // Compared as a whole string, so a change to the wording of a rule has to be made here too; not
  // looked at when row is 0.
  const char* reason;  // the problem's reason
};

// Fixed labels are compared cell by cell, the blanks before their text included: entry 7 has its
// ':' at row 16, column 11, yet an "x" at column 8 of that row already counts as a difference in
// that entry.
TEST(PictureRules, ReportsEachBrokenRuleAtItsCell) {
  // A later write replaces the cell beneath it, so kMenuBase + X(32, 9) differs from a passing
  // picture in one cell. A cell that breaks two rules gives one problem: the space on blue stands
  // in row 1 of TitlePicture, outside rows 8-23, but the background is what is named. The string
  // with \0 in it is given its length, 17, because one built from the bare literal would end at
  // that byte.
  const RuleCase cases[] = {
      {"blank title picture", "TitlePicture", "", 0, 0, ""},
      {"artwork in the first row", "TitlePicture", X(8, 8), 0, 0, ""},
      {"artwork in the last row", "TitlePicture", X(80, 23), 0, 0, ""},
      {"artwork above the rows", "TitlePicture", X(3, 7), 7, 3, "artwork outside rows 8-23"},
      {"artwork below the rows", "TitlePicture", X(1, 24), 24, 1, "artwork outside rows 8-23"},
      {"artwork in row 29", "SectionMenuPicture", X(10, 29), 29, 10, "artwork outside rows 1-28"},
      {"grey spaces are blanks", "ExitPicture", std::string("\x1b[1;1H   \x1b[32m \0\xff", 17), 0, 0, ""},
      {"coloured background", "TitlePicture", "\x1b[44m ", 1, 1, "background colour 1 (pictures use black only)"},
      {"reverse video", "ExitPicture", "\x1b[5;5H\x1b[7mx", 5, 5, "background colour 7 (pictures use black only)"},
      {"blink", "ExitPicture", "\x1b[5;6H\x1b[5;36mx", 5, 6, "blinking (pictures do not blink)"},
      {"all six colours", "ExitPicture", "\x1b[5;1H\x1b[32mx\x1b[36mx\x1b[37mx\x1b[1;30mx\x1b[36mx\x1b[37mx", 0, 0, ""},
      {"red", "ExitPicture", "\x1b[6;9H\x1b[31mx", 6, 9, "colour 4 is not one of 2, 3, 7, 8, 11, 15"},
      {"bright green", "ExitPicture", "\x1b[6;9H\x1b[1;32mx", 6, 9, "colour 10 is not one of 2, 3, 7, 8, 11, 15"},
      {"position field", "ArticlePicture", X(35, 23), 23, 35,
       "artwork in the position percentage, which the program writes there"},
      {"before the position field", "ArticlePicture", X(31, 23), 0, 0, ""},
      {"title field", "ArticlePicture", X(45, 24), 24, 45,
       "artwork in the article title, which the program writes there"},
      {"author field end", "ArticlePicture", X(74, 25), 25, 74,
       "artwork in the article author, which the program writes there"},
      {"after the author field", "ArticlePicture", X(75, 25), 0, 0, ""},
      {"item list corner", "SectionMenuPicture", X(2, 15), 15, 2,
       "artwork in the section item list, which the program writes there"},
      {"item list far corner", "SectionMenuPicture", X(38, 21), 21, 38,
       "artwork in the section item list, which the program writes there"},
      {"frame left of the list", "SectionMenuPicture", X(1, 18), 0, 0, ""},
      {"right of the list", "SectionMenuPicture", X(39, 18), 0, 0, ""},
      {"description", "SectionMenuPicture", X(79, 26), 26, 79,
       "artwork in the item description, which the program writes there"},
      {"frame right of the description", "SectionMenuPicture", X(80, 26), 0, 0, ""},
      {"main menu with its labels", "MainMenuPicture", kMenuBase, 0, 0, ""},
      {"VU bar 0", "MainMenuPicture", kMenuBase + X(32, 9), 9, 32,
       "artwork in the VU meter bar of voice 0, which the program writes there"},
      {"VU bar 3", "MainMenuPicture", kMenuBase + X(48, 15), 15, 48,
       "artwork in the VU meter bar of voice 3, which the program writes there"},
      {"between the VU bars", "MainMenuPicture", kMenuBase + X(40, 10), 0, 0, ""},
      {"VU text", "MainMenuPicture", kMenuBase + X(51, 15), 15, 51,
       "artwork in the VU meter text \" 04\", which the program writes there"},
      {"after the VU text", "MainMenuPicture", kMenuBase + X(52, 15), 0, 0, ""},
      {"play mark", "MainMenuPicture", kMenuBase + X(57, 15), 15, 57,
       "artwork in the music play mark, which the program writes there"},
      {"volume bar start", "MainMenuPicture", kMenuBase + X(60, 15), 15, 60,
       "artwork in the volume bar, which the program writes there"},
      {"volume bar end", "MainMenuPicture", kMenuBase + X(74, 15), 15, 74,
       "artwork in the volume bar, which the program writes there"},
      {"stop mark", "MainMenuPicture", kMenuBase + X(77, 15), 15, 77,
       "artwork in the music stop mark, which the program writes there"},
      {"percentage", "MainMenuPicture", kMenuBase + X(68, 16), 16, 68,
       "artwork in the volume percentage, which the program writes there"},
      {"percent sign missing", "MainMenuPicture", kMenuBase + "\x1b[16;65H ", 16, 65,
       "volume percent sign differs: expected '%' in colour 2, found a blank"},
      {"label digit in the wrong colour", "MainMenuPicture", kMenuBase + "\x1b[11;13H\x1b[0;36m0", 11, 13,
       "menu entry 3 differs: expected '0' in colour 2, found '0' in colour 3"},
      {"artwork in a label's leading blanks", "MainMenuPicture", kMenuBase + X(8, 16), 16, 8,
       "menu entry 7 differs: expected a blank, found 'x' in colour 7"},
      {"label letter replaced", "MainMenuPicture", kMenuBase + "\x1b[14;8H\x1b[36m\xdb", 14, 8,
       "menu entry 5 differs: expected 'p' in colour 3, found character 219 in colour 3"},
      {"setup picture with its digit", "SoundSetupPicture", kSetupBase, 0, 0, ""},
      {"setup digit in grey", "SoundSetupPicture", "\x1b[11;7H\x1b[0m1", 11, 7,
       "setup page digit differs: expected '1' in colour 15, found '1' in colour 7"},
  };
  for (const RuleCase& c : cases) {
    const PictureRules* rules = FindRules(c.picture);
    // A misspelt picture name stops the test here, before the null pointer is dereferenced.
    ASSERT_NE(rules, nullptr) << c.name;
    const ReadResult r = ConvertPicture(*rules, c.ans);
    if (c.row == 0) {
      // The message is built only when the check fails, so problems[0] is not touched while the
      // list is empty.
      EXPECT_TRUE(r.problems.empty()) << c.name << ": " << ProblemLine(c.picture, r.problems[0]);
      continue;
    }
    // Must stop the test when it fails, since the checks below index the first problem. The count
    // can be wrong by being zero, so the message tests for that before it quotes one.
    ASSERT_EQ(r.problems.size(), 1u) << c.name
                                     << (r.problems.empty() ? "" : ": " + ProblemLine(c.picture, r.problems[0]));
    EXPECT_EQ(r.problems[0].row, c.row) << c.name;
    EXPECT_EQ(r.problems[0].column, c.column) << c.name;
    EXPECT_EQ(r.problems[0].reason, c.reason) << c.name;
  }
}

// The problems come in reading order, row by row and from left to right. "a" and "b" fill columns
// 79 and 80 of row 14, and "c" wraps to column 1 of row 15.
TEST(PictureRules, ReportsEveryBrokenCellWithFileRowAndColumn) {
  const ReadResult r = ConvertPicture(*FindRules("PausePicture"), "\x1b[14;79Hab\x1b[31mc");
  ASSERT_EQ(r.problems.size(), 3u);
  EXPECT_EQ(ProblemLine("PausePicture.ans", r.problems[0]),
            "PausePicture.ans: row 14, column 79: artwork outside rows 1-13");
  EXPECT_EQ(ProblemLine("PausePicture.ans", r.problems[1]),
            "PausePicture.ans: row 14, column 80: artwork outside rows 1-13");
  // The "c" is red, which is not a picture colour either, but a cell outside the rows is reported
  // for its place alone.
  EXPECT_EQ(ProblemLine("PausePicture.ans", r.problems[2]),
            "PausePicture.ans: row 15, column 1: artwork outside rows 1-13");
}

// A string that cannot be read in full gives its reading problems alone: the count of 1 shows that
// nothing is added for the "x" in row 30.
TEST(PictureRules, ReadingProblemsComeFirst) {
  const ReadResult r = ConvertPicture(*FindRules("HelpPicture"), "\x1b[30;1Hx\x1b[2Z");
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0].reason, "unsupported escape sequence ESC[2Z");
}

TEST(PictureRules, StoresBlanksAsSpaceOnWhite) {
  using std::string_literals::operator""s;
  // The s suffix keeps the whole literal, NUL included; as a plain C string it would end at \0 and
  // the "x" would be lost.
  const ReadResult r = ConvertPicture(*FindRules("ExitPicture"),
                                      "\x1b[4;1H\x1b[36m \0\xff"
                                      "x"s);
  ASSERT_TRUE(r.problems.empty());
  // Space, NUL and FFh look the same on the screen, so the three cyan cells are stored as one
  // form, 32 with attribute 0x0F.
  for (int column = 1; column <= 3; ++column) EXPECT_EQ(r.canvas.At(column, 4), (Cell{32, 0x0F})) << column;
  EXPECT_EQ(r.canvas.At(4, 4), (Cell{'x', 0x03}));
  // A cell the string did not reach holds the same form, so written and unwritten blanks cannot be
  // told apart.
  EXPECT_EQ(r.canvas.At(1, 50), (Cell{32, 0x0F}));
}

// The order of the names is part of the check, as the table is compared by index.
TEST(PictureRules, KnowsTheNinePictures) {
  const char* names[] = {"TitlePicture",       "IntroLogoPicture",  "MainMenuPicture",
                         "SectionMenuPicture", "ArticlePicture",    "HelpPicture",
                         "PausePicture",       "SoundSetupPicture", "ExitPicture"};
  ASSERT_EQ(AllRules().size(), 9u);
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(AllRules()[i].name, names[i]);
    // Compares addresses: FindRules must return a pointer into the table itself, not to a copy.
    EXPECT_EQ(FindRules(names[i]), &AllRules()[i]) << names[i];
  }
  // Names are matched with their case, and an unknown one gives null.
  EXPECT_EQ(FindRules("mainmenupicture"), nullptr);
}

}  // namespace
}  // namespace tools::ans2pic
