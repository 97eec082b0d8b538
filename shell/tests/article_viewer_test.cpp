/*
 * Runs the article viewer on small magazine files built in the test and compares whole screens
 * with the article lines expected on them. A test writes a file with PutMagazine, names the
 * section with UseSection, queues keys and lets ViewArticle run until Enter or Esc, so each key
 * list ends with one of those two. One shot is taken per key read, which makes shots_[i] the
 * screen after i keys and shots_[0] the opening page. The section, the item and the last key pass
 * through the shared `state`, while the position test sets `viewer` itself and calls ShowPosition
 * alone.
 */
#include "shell/article_viewer.h"

#include "shell/tests/shell_fixture.h"

namespace shell::testing {
namespace {

std::vector<std::string> ArticleLines(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("Line " + std::to_string(i));
  return lines;
}

// An item is its marker, three heading lines and the article. Pass false for closing_marker when
// another item follows, because that item's own marker ends this one and a second marker in a row
// would count as one more item. False also builds a file that breaks off inside the article.
std::string ItemOf(const std::string& title, const std::string& author, const std::vector<std::string>& article,
                   bool closing_marker = true) {
  std::string s = Lines({kMarker, title, author, "description"});
  for (const std::string& l : article) s += l + "\r\n";
  if (closing_marker) s += kMarker + "\r\n";
  return s;
}

class ArticleViewerTest : public ShellTest {
 protected:
  // "Intro": item 1 with 10 lines, item 2 with 30 lines.
  void PutIntro() {
    PutMagazine("Intro\r\n" + ItemOf("Ten lines", "Ann", ArticleLines(10), false) +
                ItemOf("Thirty lines", "Bob", ArticleLines(30)) + "EOS\r\n");
    UseSection("Intro", 3);
  }
  // The item number goes in through state.SelectedItem, which must be set before ViewArticle runs.
  // The check on open files holds for every way out, including the cases where the item is
  // missing.
  void View(int item, std::initializer_list<Key> keys) {
    state.SelectedItem = static_cast<int16_t>(item);
    Type(keys);
    ViewArticle();
    EXPECT_EQ(t.pc.dos_files.open_count(), 0) << "the file is closed";
  }
  // Rows 1 to 18 show article lines first..last, the rest of the rows blank.
  static void ExpectPage(const Shot& s, int first, int last, const std::string& what) {
    // Rows past `last` must be blank, so a first of 1 with a last of 0 demands an entirely empty
    // page.
    for (int row = 1; row <= 18; ++row) {
      const int line = first + row - 1;
      EXPECT_EQ(s.Row(row), line <= last ? "Line " + std::to_string(line) : "") << what << ", row " << row;
    }
  }
  // Columns 32 to 35 hold the number, padded on the left, and the % sign, as in "  9%".
  static std::string Position(const Shot& s) { return s.Text(32, 23, 4); }
};

// Nine lines remain after the dropped first one and fit the 18 rows, so Down, PgDn and End must
// leave page and position as they were.
TEST_F(ArticleViewerTest, TenLineArticle) {
  PutIntro();
  View(1, {kDown, kPgDn, kEnd, kEnter});
  ASSERT_EQ(shots_.size(), 4u);
  for (size_t i = 0; i < shots_.size(); ++i) {
    const std::string what = "after " + std::to_string(i) + " keys";
    ExpectPage(shots_[i], 2, 10, what);
    EXPECT_EQ(Position(shots_[i]), "100%") << what;
    EXPECT_EQ(shots_[i].Text(45, 24, 9), "Ten lines") << what;
    EXPECT_EQ(shots_[i].Text(45, 25, 3), "Ann") << what;
  }
  EXPECT_EQ(state.LastKey, 13);
}

TEST_F(ArticleViewerTest, ThirtyLineArticlePages) {
  PutIntro();
  View(2, {kPgDn, kUp, kUp, kUp, kUp, kHome, kEnd, kDown, kHome, kPgDn, kPgUp, kEsc});
  struct Page {
    const char* after;
    int first;  // the article line on row 1
    const char* position;
  } pages[] = {
      {"opening (ViewTop 1)", 2, "  9%"},
      {"PgDn (11)", 13, "100%"},
      {"Up (8)", 10, " 73%"},
      {"Up (5)", 7, " 45%"},
      {"Up (2)", 4, " 18%"},
      {"Up at 2 (0)", 2, "  0%"},
      {"Home (1)", 2, "  9%"},
      {"End (11)", 13, "100%"},
      {"Down at the end (11)", 13, "100%"},
      {"Home again (1)", 2, "  9%"},
      {"PgDn (11)", 13, "100%"},
      {"PgUp (0)", 2, "  0%"},
  };
  ASSERT_EQ(shots_.size(), std::size(pages));
  for (size_t i = 0; i < std::size(pages); ++i) {
    ExpectPage(shots_[i], pages[i].first, 30, pages[i].after);
    EXPECT_EQ(Position(shots_[i]), pages[i].position) << pages[i].after;
    EXPECT_EQ(shots_[i].Attr(35, 23), 8) << pages[i].after << ": the % sign is dark grey";
    EXPECT_EQ(shots_[i].Attr(34, 23), 15) << pages[i].after << ": the number is white";
  }
  EXPECT_EQ(shots_[0].Text(45, 24, 12), "Thirty lines");
  EXPECT_EQ(state.LastKey, 27);
}

TEST_F(ArticleViewerTest, PositionIsTheNearestPercentHalvesUpward) {
  // The exact quotient 100 x top / range, rounded with halves upward.
  const auto nearest = [](int top, int range) {
    const int whole = 100 * top / range, rest = 100 * top % range;
    return 2 * rest >= range ? whole + 1 : whole;
  };
  // Reads only the four cells of row 23 from video memory: 160 bytes to a row, two to a cell, the
  // character first.
  const auto shown = [this] {
    std::string text;
    for (int column = 32; column < 36; ++column)
      text += static_cast<char>(t.pc.vga.memory[22 * 160 + (column - 1) * 2]);
    return text;
  };
  for (const int16_t range : {8, 11, 40, 200, 32748}) {
    for (int top = 0; top <= range; ++top) {
      viewer.ViewRange = range;
      viewer.ViewTop = static_cast<int16_t>(top);
      ShowPosition();
      std::string expected = std::to_string(nearest(top, range)) + "%";
      // top never exceeds range, so the text is at most "100%" and the padding count cannot fall
      // below 0.
      expected.insert(0, 4 - expected.size(), ' ');
      ASSERT_EQ(shown(), expected) << "ViewTop " << top << " of ViewRange " << range;
    }
  }
  // A 59-line article after PgDn and Down: 23 of 40 is 57.5.
  viewer = {40, 23};
  ShowPosition();
  EXPECT_EQ(shown(), " 58%");
}

TEST_F(ArticleViewerTest, PageStepSkipsOneLineBetweenPages) {
  PutMagazine("Intro\r\n" + ItemOf("Long", "Ann", ArticleLines(60)));
  UseSection("Intro", 3);
  View(1, {kDown, kPgDn, kEnter});
  ExpectPage(shots_[1], 6, 60, "Down to 4");
  // From 4 to 23: lines 6..23 were shown, 24 falls on the dropped place, the page starts at 25.
  ExpectPage(shots_[2], 25, 60, "PgDn to 23");
}

// Shots 1 and 3 must show the same page, which proves that neither ignored key moved it.
TEST_F(ArticleViewerTest, PlainCodesActAndOtherKeysAreIgnored) {
  PutIntro();
  // "O" is 79 like End, "G" is 71 like Home; "x" and F1 (0, 59) are ignored.
  View(2, {Char('O'), Char('x'), kF1, Char('G'), kEnter});
  ExpectPage(shots_[1], 13, 30, "O");
  ExpectPage(shots_[3], 13, 30, "x and F1");
  ExpectPage(shots_[4], 2, 30, "G");
}

// Thirty characters from column 45 end in column 74, so column 75 is where the first character too
// many would appear.
TEST_F(ArticleViewerTest, TitleAndAuthorAreCutTo30) {
  const std::string title = std::string(30, 'T') + "XXXXXXXXXX";
  const std::string author = std::string(30, 'A') + "YYYYYYYYYY";
  PutMagazine("Intro\r\n" + ItemOf(title, author, ArticleLines(3)));
  UseSection("Intro", 3);
  View(1, {kEnter});
  EXPECT_EQ(shots_[0].Text(45, 24, 30), std::string(30, 'T'));
  EXPECT_EQ(shots_[0].Text(45, 25, 30), std::string(30, 'A'));
  EXPECT_NE(shots_[0].Char(75, 24), 'X');
  EXPECT_NE(shots_[0].Char(75, 25), 'Y');
  ExpectPage(shots_[0], 2, 3, "three lines");
}

TEST_F(ArticleViewerTest, ControlCharactersInTitleAndAuthorShowAsTheirGlyphs) {
  for (const std::string& control : kControlCharacters) {
    const std::string code = std::to_string(static_cast<unsigned char>(control[0]));
    shots_.clear();
    const std::string title = "Two" + control + "rows", author = "first" + control + "second";
    PutMagazine("Intro\r\n" + ItemOf(title, author, ArticleLines(3)));
    UseSection("Intro", 3);
    View(1, {kEnter});
    const Shot& s = shots_[0];
    EXPECT_EQ(s.Row(24, 45), title) << code;
    EXPECT_EQ(s.Row(25, 45), author) << code;
    EXPECT_EQ(Position(s), "100%") << code;
    ExpectPage(s, 2, 3, code);
  }
}

// The first line sets a blue background and is then dropped, so "plain" must still come out light
// grey on black. "bright" is bold yellow, 0x0E, and switches to a red background only at its end;
// the next line therefore has red behind the normal grey, 0x47.
TEST_F(ArticleViewerTest, DroppedLineDoesNotColourTheNext) {
  PutMagazine("Intro\r\n" + ItemOf("Colours", "Ann", {"\x1b[44mblue", "plain", "\x1b[1;33mbright\x1b[41m", "next"}));
  UseSection("Intro", 3);
  View(1, {kEnter});
  const Shot& s = shots_[0];
  EXPECT_EQ(s.Row(1), "plain");
  EXPECT_EQ(s.Attr(1, 1), 0x07) << "the dropped line's blue background";
  EXPECT_EQ(s.Row(2), "bright");
  EXPECT_EQ(s.Attr(1, 2), 0x0E);
  // A drawn line's background carries on: only the foreground is set back after each line.
  EXPECT_EQ(s.Row(3), "next");
  EXPECT_EQ(s.Attr(1, 3), 0x47);
}

TEST_F(ArticleViewerTest, FileEndsWhereTheMarkerOrTheItemIsMissing) {
  // One item in "Intro", then its closing marker, "EOS" and the next section.
  const std::string kShortIntroThenArticles = "Intro\r\n" + ItemOf("Only", "Ann", ArticleLines(5)) +
                                              "EOS\r\nArticles\r\n" + ItemOf("Next", "Bob", ArticleLines(5));
  struct Case {
    const char* name;
    std::string file;
    int item;
    int first, last;  // article lines on rows 1.. for End
    const char* title;
  } cases[] = {
      {"no closing marker, End", "Intro\r\n" + ItemOf("Open", "Ann", ArticleLines(25), false), 1, 8, 25, "Open"},
      {"Ctrl-Z inside the article", "Intro\r\n" + ItemOf("Cut", "Ann", ArticleLines(25), false) + "\x1a" + kMarker, 1,
       8, 25, "Cut"},
      {"item beyond the markers", "Intro\r\n" + ItemOf("Only", "Ann", ArticleLines(5)), 3, 1, 0,
       "Missing from the magazine file"},
      {"item at the section's closing marker", kShortIntroThenArticles, 2, 1, 0, "Missing from the magazine file"},
      {"item beyond the section's closing marker", kShortIntroThenArticles, 3, 1, 0, "Missing from the magazine file"},
      {"no section", "Promos\r\n" + ItemOf("Other", "Ann", ArticleLines(5)), 1, 1, 0, "Missing from the magazine file"},
      {"empty file", "", 1, 1, 0, "Missing from the magazine file"},
      {"marker as the last bytes", "Intro\r\n" + kMarker, 1, 1, 0, ""},
  };
  for (const Case& c : cases) {
    shots_.clear();
    PutMagazine(c.file);
    UseSection("Intro", 3);
    View(c.item, {kEnd, kEnter});
    ASSERT_EQ(shots_.size(), 2u) << c.name;
    ExpectPage(shots_[1], c.first, c.last, c.name);
    EXPECT_EQ(shots_[1].Text(45, 24, static_cast<int>(std::string_view(c.title).size())), c.title) << c.name;
    EXPECT_EQ(Position(shots_[1]), "100%") << c.name;
  }
}

// "Next" is the first line read after the description, so it takes the dropped place and "Bob"
// lands on row 1. With a count of 0 the position must still read 100%.
TEST_F(ArticleViewerTest, ArticleCountEndsAtTheDescriptionMarker) {
  // A description line that is a marker gives n = 0; the page then reads on to the next
  // marker, so it shows the next item's lines after its title.
  PutMagazine("Intro\r\n" + Lines({kMarker, "Empty", "Ann", kMarker, "Next", "Bob", "its description", "Line 1"}) +
              kMarker + "\r\n");
  UseSection("Intro", 3);
  View(1, {kEnter});
  EXPECT_EQ(shots_[0].Row(1), "Bob");
  EXPECT_EQ(shots_[0].Row(2), "its description");
  EXPECT_EQ(shots_[0].Row(3), "Line 1");
  EXPECT_EQ(shots_[0].Row(4), "");
  EXPECT_EQ(Position(shots_[0]), "100%");
}

}  // namespace
}  // namespace shell::testing
