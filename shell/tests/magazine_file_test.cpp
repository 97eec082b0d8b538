/*
 * Writes small magazine files, lets ReadSectionIndex pick out one section and then reads the
 * outcome off the section menu. The section's name and item count go in through `state`, the
 * titles and descriptions come back in the shared SectionIndex, and SectionMenu draws from there.
 * Entries that a reading does not reach can keep their earlier content, so some tests fill
 * SectionIndex beforehand and the tables of cases clear it before each file.
 */
#include "shell/magazine_file.h"

#include "screen/text_screen.h"
#include "shell/section_menu.h"
#include "shell/tests/shell_fixture.h"

namespace shell::testing {
namespace {

// The index is checked where the reader sees it: the section menu's rows 18 to 21 (titles
// of items 1 to 4) and row 26 (the description of the highlighted item).
class ReadSectionIndexTest : public ShellTest {
 protected:
  // The description is on row 26, which exists only in the 28-row mode, so the mode must be set
  // before a menu is drawn.
  void SetUp() override {
    ShellTest::SetUp();
    screen::SetTextMode80x28();
  }
  // Reads the section and shows its menu with item `item` highlighted.
  Shot ReadAndShow(const std::string& section, int16_t count, int item = 1) {
    // The index must be read before the menu runs, and the keys must be queued before SectionMenu,
    // which returns only on Enter or Esc. The menu opens on item 1, so item - 1 Downs reach the
    // wanted one; it then stands on row 18 with item 1 above it when item is 2.
    UseSection(section, count);
    ReadSectionIndex();
    EXPECT_EQ(t.pc.dos_files.open_count(), 0) << "the file is closed after reading";
    shots_.clear();
    DownsThenEnter(item - 1);
    SectionMenu();
    return Now();
  }
  static std::string Title(const Shot& s, int item) { return item == 1 ? s.Row(18, 2) : s.Row(17 + item, 2); }
};

// Writes no closing marker: the next item's marker ends this one, and a test that wants the
// section closed adds kMarker itself.
std::string Item(const std::string& title, const std::string& author, const std::string& description,
                 std::initializer_list<std::string> article = {"text"}) {
  std::string s = Lines({kMarker, title, author, description});
  for (const std::string& l : article) s += l + "\r\n";
  return s;
}

// The highlighted title is shown in angle brackets and its neighbours with a blank in their place,
// hence "<1>  One" above "<2> <Two>".
TEST_F(ReadSectionIndexTest, LineEndsCrLfAndCrAloneReadTheSame) {
  for (const char* end : {"\r\n", "\r"}) {
    PutMagazine(Lines(
        {"Intro", kMarker, "One", "Ann", "First", "text", kMarker, "Two", "Bob", "Second", "more", kMarker, "EOS"},
        end));
    const Shot s = ReadAndShow("Intro", 3, 2);
    EXPECT_EQ(s.Row(17, 2), "<1>  One") << "line end " << (end[1] ? "CR LF" : "CR");
    EXPECT_EQ(s.Row(18, 2), "<2> <Two>") << "line end " << (end[1] ? "CR LF" : "CR");
    EXPECT_EQ(s.Row(26, 4), "Second") << "line end " << (end[1] ? "CR LF" : "CR");
  }
}

TEST_F(ReadSectionIndexTest, LoneLineFeedStaysInsideTheLine) {
  // Were the LF a line end, "thor" would be taken as the description.
  PutMagazine("Intro\r\n" + kMarker + "\r\nOne\r\nAu\nthor\r\nFirst\r\n" + kMarker + "\r\nEOS\r\n");
  const Shot s = ReadAndShow("Intro", 3);
  EXPECT_EQ(s.Row(18, 2), "<1> <One>");
  EXPECT_EQ(s.Row(26, 4), "First");
}

// The second item stands complete behind the Ctrl-Z, so an empty title and description show that
// nothing was read past it.
TEST_F(ReadSectionIndexTest, CtrlZEndsTheFile) {
  PutMagazine("Intro\r\n" + Item("One", "Ann", "First") + "\x1a" + Item("Two", "Bob", "Second"));
  const Shot s = ReadAndShow("Intro", 3, 2);
  EXPECT_EQ(s.Row(17, 2), "<1>  One");
  EXPECT_EQ(s.Row(18, 2), "<2> <>");
  EXPECT_EQ(s.Row(26, 4), "");
}

// The ten characters beyond the 30 kept must be thrown away with their line. Left unread, they
// would pass for the author, and "Ann" would appear as the description.
TEST_F(ReadSectionIndexTest, LongTitleIsCutAndTheNextLineIsTheAuthor) {
  const std::string title(40, 'T');
  PutMagazine("Intro\r\n" + Item(title, "Ann", "First") + Item("Two", "Bob", "Second") + kMarker + "\r\nEOS\r\n");
  const Shot s = ReadAndShow("Intro", 3);
  EXPECT_EQ(s.Row(18, 2), "<1> <" + title.substr(0, 30) + ">");
  EXPECT_EQ(s.Row(19, 2), "<2>  Two");
  EXPECT_EQ(s.Row(26, 4), "First");
}

// The 'Z' is the 78th character and so the last one kept. Starting in column 4, the 77 d's end in
// column 80, and the 'Z' would be the one to spill over; row 27 must stay empty all the same.
TEST_F(ReadSectionIndexTest, LongDescriptionIsCutTo78) {
  const std::string description = std::string(77, 'd') + "Z" + "beyond";
  PutMagazine("Intro\r\n" + Item("One", "Ann", description) + kMarker + "\r\nEOS\r\n");
  const Shot s = ReadAndShow("Intro", 3);
  EXPECT_EQ(s.Text(4, 26, 77), std::string(77, 'd'));
  EXPECT_EQ(s.Row(27), "") << "nothing runs on beyond row 26";
}

// The title comes before the author and is already stored when "EOS" is met, so item 1 keeps it
// while item 2 is not read.
TEST_F(ReadSectionIndexTest, AuthorEosEndsTheReading) {
  PutMagazine("Intro\r\n" + Item("One", "EOS", "First") + Item("Two", "Bob", "Second") + kMarker + "\r\nEOS\r\n");
  const Shot s = ReadAndShow("Intro", 3);
  EXPECT_EQ(s.Row(18, 2), "<1> <One>");
  EXPECT_EQ(s.Row(19, 2), "<2>");
}

TEST_F(ReadSectionIndexTest, FewerItemsThanTheCountStopAtTheClosingMarker) {
  // The closing marker is no item, and the next section's items are not this one's.
  PutMagazine("Intro\r\n" + Item("One", "a", "d") + Item("Two", "a", "d") + kMarker + "\r\nEOS\r\nArticles\r\n" +
              Item("A one", "a", "d") + Item("A two", "a", "d") + kMarker + "\r\nEOS\r\n");
  // Titles is indexed by item number, from 1. These two entries are past the two items in the file
  // and must survive the reading.
  SectionIndex.Titles[3] = "Earlier three";
  SectionIndex.Titles[4] = "Earlier four";
  const Shot s = ReadAndShow("Intro", 4);
  EXPECT_EQ(s.Row(18, 2), "<1> <One>");
  EXPECT_EQ(s.Row(19, 2), "<2>  Two");
  EXPECT_EQ(s.Row(20, 2), "<3>  Earlier three");
  EXPECT_EQ(s.Row(21, 2), "<4>  Earlier four");
}

TEST_F(ReadSectionIndexTest, ReviewsStopsAfterItsOneItemAndLaterEntriesKeepWhatWasThere) {
  PutMagazine("Intro\r\n" + Item("I one", "a", "d") + Item("I two", "a", "d") + Item("I three", "a", "d") + kMarker +
              "\r\nEOS\r\nReviews\r\n" + Item("R one", "a", "d") + Item("Extra", "a", "d") + kMarker + "\r\n");
  ReadAndShow("Intro", 3);
  UseSection("Reviews", 1);
  ReadSectionIndex();
  // Shown with three places, as a menu of a section the file holds fewer items of.
  const Shot s = ReadAndShow("Reviews", 1);
  EXPECT_EQ(s.Row(18, 2), "<1> <R one>");
  // Raises the count without reading again, so rows 19 and 20 show what SectionIndex still holds:
  // entry 1 was overwritten by "R one", entries 2 and 3 are left from "Intro". "Extra" is in the
  // file but beyond the count of 1, so it must not appear.
  state.SectionItemCount = 3;
  shots_.clear();
  Type({kEnter});
  SectionMenu();
  const Shot wide = Now();
  EXPECT_EQ(wide.Row(19, 2), "<2>  I two");
  EXPECT_EQ(wide.Row(20, 2), "<3>  I three");
}

TEST_F(ReadSectionIndexTest, HeaderSearchFromTheTop) {
  struct Case {
    const char* name;
    std::string file;
    std::string first_title;
  } cases[] = {
      {"a header inside an earlier article wins",
       "Intro\r\n" + Item("I one", "a", "d", {"text", "Articles", "text"}) + Item("I two", "a", "d") + kMarker +
           "\r\nEOS\r\nArticles\r\n" + Item("A one", "a", "d") + kMarker + "\r\nEOS\r\n",
       "I two"},
      {"a blank after the name or lower case does not match",
       "Articles \r\n" + Item("wrong", "a", "d") + "articles\r\n" + Item("wrong too", "a", "d") + "Articles\r\n" +
           Item("A one", "a", "d") + kMarker + "\r\n",
       "A one"},
      {"sections in any order",
       "Promos\r\n" + Item("P one", "a", "d") + kMarker + "\r\nEOS\r\nArticles\r\n" + Item("A one", "a", "d") +
           kMarker + "\r\nEOS\r\n",
       "A one"},
      {"the first of two headers",
       "Articles\r\n" + Item("A one", "a", "d") + kMarker + "\r\nEOS\r\nArticles\r\n" + Item("Again", "a", "d") +
           kMarker + "\r\n",
       "A one"},
      {"lines before the first marker are dropped",
       "Articles\r\nan intro line\r\n\r\n" + Item("A one", "a", "d") + kMarker + "\r\n", "A one"},
  };
  for (const Case& c : cases) {
    SectionIndex = {};
    PutMagazine(c.file);
    const Shot s = ReadAndShow("Articles", 10);
    EXPECT_EQ(s.Row(18, 2), "<1> <" + c.first_title + ">") << c.name;
  }
}

// Item 2 is highlighted, so the message must be there for an item other than the first. The title
// put in beforehand must be gone, or the menu would list an item of some other section under this
// one.
TEST_F(ReadSectionIndexTest, MissingSectionSaysSoOnTheDescriptionRow) {
  const std::string message = "Section \"Artworks\" was not found in Molvane2.Dat.";
  for (const std::string& file : {std::string(), "Intro\r\n" + Item("One", "a", "d") + kMarker + "\r\nEOS\r\n"}) {
    SectionIndex.Titles[2] = "stale";
    PutMagazine(file);
    const Shot s = ReadAndShow("Artworks", 15, 2);
    EXPECT_EQ(s.Row(26, 4), message) << "file of " << file.size() << " bytes";
    EXPECT_EQ(s.Row(18, 2), "<2> <>") << "file of " << file.size() << " bytes";
    EXPECT_EQ(s.Row(17, 2), "<1>") << "file of " << file.size() << " bytes";
  }
}

// The NUL case passes its length of 16 because a plain literal would end at the first NUL; the
// expected row is given 9 characters for the same reason. The NUL is an ordinary character of the
// title, not its end. The 10000-character lines check that a line far longer than any field is
// read through to its end, with only 30 characters kept for a title.
TEST_F(ReadSectionIndexTest, DamagedFilesEndTheReadingAtTheirEnd) {
  struct Case {
    const char* name;
    std::string file;
    std::string row18;
  } cases[] = {
      {"no marker at all", "Intro\r\n" + std::string(10000, 'x') + "\r\nmore\r\n", "<1> <>"},
      {"a marker as the last bytes", "Intro\r\n" + kMarker, "<1> <>"},
      {"the header as the last bytes", "Intro", "<1> <>"},
      {"CR only, NUL bytes", std::string("Intro\r\x15\x1c\rO\0e\r\r\0\r", 16), std::string("<1> <O\0e>", 9)},
      {"a 10000-character title", "Intro\r\n" + kMarker + "\r\n" + std::string(10000, 'T') + "\r\na\r\nd\r\n",
       "<1> <" + std::string(30, 'T') + ">"},
  };
  for (const Case& c : cases) {
    SectionIndex = {};
    PutMagazine(c.file);
    const Shot s = ReadAndShow("Intro", 3);
    EXPECT_EQ(s.Row(18, 2), c.row18) << c.name;
  }
}

}  // namespace
}  // namespace shell::testing
