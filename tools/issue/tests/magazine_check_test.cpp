/*
 * Tests the magazine checker by building a correct file in memory, spoiling one thing in it and
 * comparing the reported problems with the expected line and message. Magazine supplies the lines
 * and remembers their positions, Check sends them through a scratch file to CheckMagazine, and a
 * table of faults drives the single-fault cases. Positions in Magazine count from 0 while a
 * MagazineProblem counts lines from 1, so comparisons add 1. Other tests hold the column count of
 * an article line to what the screen writer does, pin the wording of the report, and run the
 * command itself for exit codes 0, 1 and 2.
 */
#include "tools/issue/magazine_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/console.h"
#include "platform/runtime/text_file.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"
#include "screen/ansi.h"
#include "shell/magazine_file.h"
#include "shell/shell_state.h"
#include "tools/commands/commands.h"

namespace tools {

using namespace shell;
namespace {

// A std::string, so that cases can append to it and put it in lists of lines.
const std::string kMarker(ItemMarker);

// A clean magazine file as lines: every section of the table with its items, each item with
// an article of a first line that only sets the colour (the viewer never shows it) and two
// shown lines, a closing marker and "EOS". It remembers where each part stands.
struct Magazine {
  std::vector<std::string> lines;
  // Positions in the file as first built. A case that inserts or erases lines does not update
  // them, so it has to work out the shift itself.
  std::vector<size_t> header, closing;       // per section, 0-based line
  std::vector<std::vector<size_t>> markers;  // per section and item

  // An item takes seven lines: marker, title, author, description, colour line and two shown
  // lines. Intro with its 3 items has its header at 0, markers at 1, 8 and 15, the closing marker
  // at 22 and "EOS" at 23, so the Articles header stands at 24.
  Magazine() {
    for (const SectionEntry& section : SectionTable) {
      // The size before the push is the index the new line gets; taking it afterwards would point
      // one line too far.
      header.push_back(lines.size());
      lines.emplace_back(section.SectionName);
      markers.emplace_back();
      for (int k = 1; k <= section.SectionItemCount; ++k) {
        markers.back().push_back(lines.size());
        const std::string n = std::to_string(k);
        lines.insert(lines.end(), {kMarker, "Title " + n, "Author " + n, "What item " + n + " is about", "\x1b[1;37m",
                                   "First line", "second line"});
      }
      closing.push_back(lines.size());
      lines.insert(lines.end(), {kMarker, "EOS"});
    }
  }
  // 0-based lines of item k (1-based) of section s.
  size_t Title(size_t s, int k) const { return markers[s][k - 1] + 1; }
  size_t Author(size_t s, int k) const { return markers[s][k - 1] + 2; }
  size_t Description(size_t s, int k) const { return markers[s][k - 1] + 3; }
  // Offset 4 is the colour line, so cases that want the article's first line use Article(s, k) -
  // 1.
  size_t Article(size_t s, int k) const { return markers[s][k - 1] + 5; }  // its first shown line
  // The last line gets a line end too, so no test file stops in the middle of a line.
  std::string Bytes(const std::string& line_end = "\r\n") const {
    std::string s;
    for (const std::string& l : lines) s += l + line_end;
    return s;
  }
};

// Indexes into SectionTable, and so into header, closing and markers. Index 3 has no name because
// no case touches that section. They must follow the table if its order changes.
constexpr size_t kIntro = 0, kArticles = 1, kInterViews = 2, kReviews = 4, kPromos = 5;

// Takes the bytes through a real text file, so line ends, Ctrl-Z and overlong lines meet the same
// reading code as in use. The file is closed before the scratch directory, declared first, is
// destroyed last.
std::vector<MagazineProblem> Check(const std::string& bytes) {
  platform::ScratchDirectory dir;
  platform::TestMachine t;
  dir.Write("Molvane2.Dat", bytes);
  platform::TextFile file;
  platform::Assign(file, "Molvane2.Dat");
  platform::Reset(file);
  std::vector<MagazineProblem> problems = CheckMagazine(file);
  platform::Close(file);
  return problems;
}

std::string Describe(const std::vector<MagazineProblem>& problems) {
  std::string s;
  for (const MagazineProblem& p : problems) s += "  " + std::to_string(p.line) + ": " + p.message + "\n";
  return s;
}

TEST(MagazineCheck, CleanFileHasNoProblems) {
  const Magazine m;
  const std::vector<MagazineProblem> problems = Check(m.Bytes());
  EXPECT_TRUE(problems.empty()) << Describe(problems);
}

// With CR alone as the line end the result must not change. An LF that follows no CR is therefore
// data within a line, which the case of the description with a lone LF relies on.
TEST(MagazineCheck, LineEndsOfCrAloneReadTheSame) {
  const std::vector<MagazineProblem> problems = Check(Magazine().Bytes("\r"));
  EXPECT_TRUE(problems.empty()) << Describe(problems);
}

// One fault each: the change it makes to the clean file returns the 0-based line that should
// be reported, and the message should begin as given.
struct FaultCase {
  std::string name;
  // Returns the line's index in the changed file, not in the clean one, so an insertion or removal
  // above the reported line must already be counted in.
  std::function<size_t(Magazine&)> fault;
  std::string message;
};

const std::string kLong31(31, 'x');

// A case must cause exactly one problem. The spoiled lines are therefore built so that no second
// rule is broken, for example by keeping a line that is too long in bytes narrow in columns.
const FaultCase kFaultCases[] = {
    {"header in lower case",
     [](Magazine& m) {
       m.lines[m.header[kIntro]] = "intro";
       return m.header[kIntro];
     },
     "no header line for section \"Intro\"; this line differs from it in letter case or blanks"},
    {"header with a blank after it",
     [](Magazine& m) {
       m.lines[m.header[kArticles]] = "Articles ";
       return m.header[kArticles];
     },
     "no header line for section \"Articles\"; this line differs"},
    {"last section missing altogether",
     [](Magazine& m) {
       m.lines.resize(m.header[kPromos]);
       // Nothing is left to point at, so the problem belongs to the last line that remains.
       return m.lines.size() - 1;
     },
     "no header line for section \"Promos\"; the search reads to the end of the file"},
    {"article line equal to a later section's name",
     [](Magazine& m) {
       m.lines[m.Article(kIntro, 2)] = "Reviews";
       return m.Article(kIntro, 2);
     },
     "line equals the section name \"Reviews\" before its header at line "},
    {"second header of a section",
     [](Magazine& m) {
       m.lines.insert(m.lines.end(), {"Intro", kMarker, "t", "a", "d", "", "text", kMarker, "EOS"});
       // Nine lines were appended, so the second "Intro" is the ninth from the end. The empty line
       // among them is the new article's first line, which must hold no text or it would be a
       // second problem.
       return m.lines.size() - 9;
     },
     "second header line for section \"Intro\"; the readers use only the one at line 1"},
    {"author line EOS",
     [](Magazine& m) {
       m.lines[m.Author(kArticles, 3)] = "EOS";
       return m.Author(kArticles, 3);
     },
     "author line is \"EOS\": reading the section's index stops after this item"},
    {"article line EOS inside a section",
     [](Magazine& m) {
       m.lines[m.Article(kArticles, 4) + 1] = "EOS";
       return m.Article(kArticles, 4) + 1;
     },
     "article line \"EOS\" in item 4 of section \"Articles\": reading the section's index stops here"},
    {"last item without a closing marker",
     [](Magazine& m) {
       m.lines.erase(m.lines.begin() + static_cast<long>(m.closing[kIntro]));
       return m.closing[kIntro];
     },
     "item 3 of section \"Intro\" has no closing marker before \"EOS\": its article runs on"},
    {"closing marker without EOS at the end of the file",
     [](Magazine& m) {
       m.lines.pop_back();
       // With the final "EOS" gone, the last line is the closing marker of Promos, and the problem
       // is told there.
       return m.lines.size() - 1;
     },
     "no \"EOS\" line after the closing marker of section \"Promos\""},
    {"description of 77 characters",
     [](Magazine& m) {
       // Columns 4 to 79 are 79 - 4 + 1 = 76 places, so 77 is the shortest description that fails.
       m.lines[m.Description(kArticles, 10)] = std::string(77, 'd');
       return m.Description(kArticles, 10);
     },
     "description is 77 characters; only 76 fit the menu row (columns 4 to 79)"},
    {"description holding a lone LF",
     [](Magazine& m) {
       m.lines[m.Description(kReviews, 1)] = "first\nsecond";
       return m.Description(kReviews, 1);
     },
     "description holds the control character 10; it is shown as its glyph, as plain text"},
    {"title holding a TAB",
     [](Magazine& m) {
       m.lines[m.Title(kIntro, 2)] = "a\tb";
       return m.Title(kIntro, 2);
     },
     "title holds the control character 9"},
    {"author holding a BEL",
     [](Magazine& m) {
       m.lines[m.Author(kPromos, 1)] = "Ann\a";
       return m.Author(kPromos, 1);
     },
     "author holds the control character 7"},
    {"article of 32768 lines",
     [](Magazine& m) {
       // The clean article has three lines; the 32768th is the first that no key reaches.
       m.lines.insert(m.lines.begin() + static_cast<long>(m.Article(kArticles, 3)), 32765, "text");
       // The article begins one line above Article(), at its colour line. Its 32768th line is thus
       // at Article() - 1 + 32767, which is Article() + 32766; it is the old "second line", pushed
       // down by the 32765 new ones.
       return m.Article(kArticles, 3) + 32766;
     },
     "item 3 of section \"Articles\" has more than 32767 article lines; the viewer counts no further"},
    {"title of 31 characters",
     [](Magazine& m) {
       m.lines[m.Title(kIntro, 1)] = kLong31;
       return m.Title(kIntro, 1);
     },
     "title is 31 characters; only the first 30 are shown"},
    {"author of 31 characters",
     [](Magazine& m) {
       m.lines[m.Author(kPromos, 8)] = kLong31;
       return m.Author(kPromos, 8);
     },
     "author is 31 characters; only the first 30 are shown"},
    {"article line of 256 bytes",
     [](Magazine& m) {
       // Colour sequences make up the bytes, so the line draws only its last 8 columns.
       std::string line;
       // 62 sequences of 4 bytes are 248, and the 8 letters make 256, one over the limit. Plain
       // letters would also draw past column 80 and bring a second problem.
       for (int i = 0; i < 62; ++i) line += "\x1b[0m";
       m.lines[m.Article(kArticles, 1)] = line + "abcdefgh";
       return m.Article(kArticles, 1);
     },
     "line is over 255 bytes; the readers keep only the first 255"},
    {"article line of a million bytes, held no further than a reader keeps",
     [](Magazine& m) {
       std::string line;
       // 63 sequences make 252 bytes and "abc" fills up to 255, so none of the million letters is
       // kept. If they were measured, a second problem about columns would appear.
       for (int i = 0; i < 63; ++i) line += "\x1b[0m";
       m.lines[m.Article(kInterViews, 1)] = line + "abc" + std::string(1000000, 'z');
       return m.Article(kInterViews, 1);
     },
     "line is over 255 bytes; the readers keep only the first 255"},
    {"article line of 300 bytes is measured as the 255 drawn",
     [](Magazine& m) {
       std::string line;
       // 44 sequences are 176 bytes, which leaves 79 of the 124 letters within the first 255.
       // Those 79 columns fit the row; measuring all 124 would add a second problem.
       for (int i = 0; i < 44; ++i) line += "\x1b[0m";
       m.lines[m.Article(kArticles, 2)] = line + std::string(124, 'a');
       return m.Article(kArticles, 2);
     },
     "line is over 255 bytes; the readers keep only the first 255"},
    {"article line drawing 81 columns",
     [](Magazine& m) {
       // 76 dashes and 5 letters draw 81 columns, one too many; the two colour sequences add bytes
       // but no columns.
       m.lines[m.Article(kPromos, 2) + 1] = "\x1b[1;30m" + std::string(76, '-') + "\x1b[0mabcde";
       return m.Article(kPromos, 2) + 1;
     },
     "line draws 81 columns; past column 80 the writer wraps it onto the next row"},
    {"section with too few items",
     [](Magazine& m) {
       const auto first = m.lines.begin() + static_cast<long>(m.markers[kReviews][0]);
       m.lines.erase(first, first + 7);
       // The erased item was seven lines, so the closing marker moves up by 7 and "EOS" is the
       // line after it. The count can be judged only there, where the section ends.
       return m.closing[kReviews] - 7 + 1;
     },
     "section \"Reviews\" has 0 items; the menu offers 1"},
    {"section with too many items",
     [](Magazine& m) {
       // The extra item goes in before the closing marker, so its own marker takes over that index
       // and is the line reported.
       m.lines.insert(m.lines.begin() + static_cast<long>(m.closing[kReviews]), {kMarker, "t", "a", "d", "", "text"});
       return m.closing[kReviews];
     },
     "section \"Reviews\" holds more items than its 1 in the section table; this one and the ones after it are "
     "never shown"},
    {"marker with a blank after it",
     [](Magazine& m) {
       m.lines.insert(m.lines.begin() + static_cast<long>(m.Article(kIntro, 1)), kMarker + " ");
       return m.Article(kIntro, 1);
     },
     "line begins with the item marker's two bytes but goes on; it is not a marker"},
    {"item marker between sections",
     [](Magazine& m) {
       m.lines.insert(m.lines.begin() + static_cast<long>(m.header[kArticles]), kMarker);
       // The stray marker takes the header's old index, just after Intro's "EOS", and the header
       // moves down by one. The header must still be found, or a second problem would be told.
       return m.header[kArticles];
     },
     "item marker outside any section"},
    {"words on an article's first line",
     [](Magazine& m) {
       m.lines[m.Article(kIntro, 2) - 1] = "\x1b[1;37mOnce upon a time";
       return m.Article(kIntro, 2) - 1;
     },
     "the article's first line holds text, and the viewer never shows that line"},
    {"an accented letter on an article's first line",
     [](Magazine& m) {
       // No byte here is an ASCII letter, so a check that looked for those alone would miss the
       // text.
       m.lines[m.Article(kPromos, 3) - 1] = "\xc4\xc4 \x82 \xc4\xc4";
       return m.Article(kPromos, 3) - 1;
     },
     "the article's first line holds text"},
    {"erase display",
     [](Magazine& m) {
       m.lines[m.Article(kArticles, 5)] = "\x1b[2Jtext";
       return m.Article(kArticles, 5);
     },
     "\"ESC[2J\" clears the whole screen, the viewer's picture and its footer with it"},
    {"256-colour code",
     [](Magazine& m) {
       m.lines[m.Article(kArticles, 6)] = "\x1b[38;5;196mred";
       return m.Article(kArticles, 6);
     },
     "\"ESC[38;5;196m\" is a 256-colour or true-colour code: the screen knows only 30 to 37 and 40 to 47"},
    {"true-colour background code",
     [](Magazine& m) {
       m.lines[m.Article(kArticles, 6)] = "\x1b[48;2;10;20;30mon";
       return m.Article(kArticles, 6);
     },
     "\"ESC[48;2;10;20;30m\" is a 256-colour or true-colour code"},
    {"colour numbers the screen does nothing with",
     [](Magazine& m) {
       // 1 is left out of the complaint because the screen knows it; a sequence is judged number
       // by number, and the good ones still count.
       m.lines[m.Article(kInterViews, 1)] = "\x1b[4;1;92mbright";
       return m.Article(kInterViews, 1);
     },
     "\"ESC[4;1;92m\": the screen does nothing with 4, 92; it knows 0, 1, 5, 7, 30 to 37 and 40 to 47"},
    {"a sequence the screen drops",
     [](Magazine& m) {
       m.lines[m.Article(kInterViews, 2)] = "\x1b[?25lhidden cursor";
       return m.Article(kInterViews, 2);
     },
     "\"ESC[?25l\": the screen does not act on this sequence; it drops it"},
    {"ESC without its bracket",
     [](Magazine& m) {
       m.lines[m.Article(kInterViews, 3)] = "\x1b(Bcharset";
       return m.Article(kInterViews, 3);
     },
     "ESC \"(\": the screen acts only on ESC [ sequences"},
    {"a sequence left open at the line's end",
     [](Magazine& m) {
       // The line ends before any final letter. The problem is told on this line rather than on
       // the next one.
       m.lines[m.Article(kInterViews, 4)] = "text\x1b[1;3";
       return m.Article(kInterViews, 4);
     },
     "an escape sequence is left open at the line's end"},
    {"Ctrl-Z before the last section",
     [](Magazine& m) {
       m.lines[m.header[kPromos]] = "\x1a" + m.lines[m.header[kPromos]];
       // Ctrl-Z ends the text, so the header behind it is unseen and the last line read is the one
       // before. The outcome is the same as when the section is missing altogether.
       return m.header[kPromos] - 1;
     },
     "no header line for section \"Promos\"; the search reads to the end of the file"},
};

TEST(MagazineCheck, EachFaultIsReportedOnceAtItsLine) {
  for (const FaultCase& c : kFaultCases) {
    Magazine m;
    // The fault must run before Bytes(), because it changes m. A fresh Magazine per case keeps one
    // fault out of the next.
    const size_t line = c.fault(m);
    const std::vector<MagazineProblem> problems = Check(m.Bytes());
    if (problems.size() != 1) {
      // ADD_FAILURE with continue lets the remaining cases run, and also keeps problems[0] from
      // being read when there is none.
      ADD_FAILURE() << c.name << ": " << problems.size() << " problems\n" << Describe(problems);
      continue;
    }
    EXPECT_EQ(problems[0].line, static_cast<int>(line) + 1) << c.name << "\n" << Describe(problems);
    // Only the beginning is compared, so a case may leave out a tail such as the line number after
    // "before its header at line ".
    EXPECT_EQ(problems[0].message.substr(0, c.message.size()), c.message) << c.name;
  }
}

TEST(MagazineCheck, MissingHeaderIsToldOnceAndItsItemsAsOneStrayRun) {
  Magazine m;
  const size_t first_marker = m.markers[kArticles][0];
  m.lines.erase(m.lines.begin() + static_cast<long>(m.header[kArticles]));
  const std::vector<MagazineProblem> problems = Check(m.Bytes());
  ASSERT_EQ(problems.size(), 2u) << Describe(problems);
  EXPECT_EQ(problems[0].line, static_cast<int>(first_marker)) << Describe(problems);
  EXPECT_EQ(problems[0].message, "item marker outside any section");
  // The search for the header gives up at the end of the file, so that problem sorts after the
  // stray markers. All the section's markers count as one run, which keeps the total at two.
  EXPECT_EQ(problems[1].line, static_cast<int>(m.lines.size())) << Describe(problems);
  EXPECT_EQ(problems[1].message, "no header line for section \"Articles\"; the search reads to the end of the file");
}

TEST(MagazineCheck, LastItemRunningIntoTheNextSectionIsToldAtTheHeaderFoundInsideIt) {
  // Neither the closing marker nor "EOS": Intro's last article runs over the next header.
  Magazine m;
  // Two lines are about to go from above the header, so it moves from index 24 to 22.
  const size_t articles_header = m.header[kArticles] - 2;
  m.lines.erase(m.lines.begin() + static_cast<long>(m.closing[kIntro]),
                m.lines.begin() + static_cast<long>(m.closing[kIntro]) + 2);
  const std::vector<MagazineProblem> problems = Check(m.Bytes());
  // Looked up by line instead of by position in the list, since this fault may bring other
  // problems with it. The assertion after it guards the dereference of at_header.
  const auto at_header = std::find_if(problems.begin(), problems.end(), [&](const MagazineProblem& p) {
    return p.line == static_cast<int>(articles_header) + 1;
  });
  ASSERT_NE(at_header, problems.end()) << Describe(problems);
  EXPECT_EQ(at_header->message,
            "no header line for section \"Articles\"; the search takes this line inside another item as its header");
}

struct ColumnsCase {
  std::string name;
  std::string line;
  int columns;
};

TEST(MagazineCheck, DrawnColumnsFollowTheWritersCursor) {
  // The number is the widest column drawn in, not where the cursor ends: "ABC\fD" draws D in
  // column 1 and still counts 3. TAB goes to the next multiple of 8, so 1 becomes 8 and 80 becomes
  // 88. Cursor commands stop at 80, after which X takes 80 and Y 81. The split literal keeps A and
  // B from being read as digits of the hex escape.
  const ColumnsCase cases[] = {
      {"80 plain characters", std::string(80, 'a'), 80},
      {"81 plain characters", std::string(81, 'a'), 81},
      {"colour sequences take no columns", "\x1b[1;30m" + std::string(40, 'a') + "\x1b[0;36m" + std::string(40, 'b'),
       80},
      {"TAB from column 1 goes to 8", "\tX", 8},
      {"TAB from column 80 goes past the row", std::string(79, 'a') + "\tX", 88},
      {"BS steps back onto the last character", "AB\bC", 2},
      {"cursor forward", "\x1b[5CX", 6},
      {"cursor forward stops at 80", "\x1b[100CXY", 81},
      {"cursor position takes the column second", "\x1b[3;79HXY", 80},
      {"cursor position past 80 is 80", "\x1b[1;99HXY", 81},
      {"save and restore", "\x1b[sAAA\x1b[uB", 3},
      {"a lone LF keeps the column", "AB\nC", 3},
      {"FF goes back to column 1", "ABC\fD", 3},
      {"an abandoned sequence draws nothing", "\x1b[?25l", 0},
      {"ESC and another letter drops that letter",
       "\x1b"
       "AB",
       1},
      {"BEL takes no column", "A\aB", 2},
  };
  for (const ColumnsCase& c : cases) EXPECT_EQ(DrawnColumns(c.line), c.columns) << c.name;
}

// What the check says of a sequence is what the writer does with it: one it calls dropped
// leaves the writer's cursor, attribute and cells as they were, one it passes changes them,
// and the widest column it counts takes in the one where the writer draws after it.
TEST(MagazineCheck, SequenceVerdictsAgreeWithTheWriter) {
  struct AgreementCase {
    const char* name;
    std::string sequence;
  };
  const AgreementCase cases[] = {
      {"a colour", "\x1b[1;31m"},
      {"a reset with no numbers", "\x1b[m"},
      {"cursor forward", "\x1b[7C"},
      {"cursor back", "\x1b[3D"},
      {"cursor position", "\x1b[2;30H"},
      {"erase to the line's end", "\x1b[K"},
      {"a final byte the screen has no command for", "\x1b[2Z"},
      {"a private mode", "\x1b[?25l"},
      {"ESC and a letter",
       "\x1b"
       "c"},
  };
  for (const AgreementCase& c : cases) {
    const ArticleLineWalk walk = WalkArticleLine("abcdefghij" + c.sequence + "X");
    // The verdict is read from the word "drops" in the message, so rewording that message in the
    // checker changes what this test sees.
    const bool dropped = std::any_of(walk.faults.begin(), walk.faults.end(),
                                     [](const std::string& f) { return f.find("drops") != std::string::npos; });
    platform::TestMachine t;
    screen::AnsiInit();
    // A bare reset shows itself in the attribute alone, so the starting value must be one that a
    // reset changes.
    platform::CurrentAttr() = 0x1E;
    screen::AnsiGotoXY(1, 1);
    screen::WriteAnsi("abcdefghij");
    const auto before = t.pc.vga.memory;
    screen::WriteAnsi(c.sequence);
    // Ten letters leave the cursor at column 11 of row 1. All three signs are needed: a colour
    // changes the attribute, a cursor command the position, and an erase the cells.
    const bool acted = screen::ansi.AnsiCursorX != 11 || screen::ansi.AnsiCursorY != 1 ||
                       platform::CurrentAttr() != 0x1E || t.pc.vga.memory != before;
    EXPECT_NE(dropped, acted) << c.name;
    screen::WriteAnsi("X");
    // After drawing X the cursor stands one past it. ESC[7C goes from 11 to 18, X is drawn there,
    // and both sides give 18. ESC[3D goes back to 8, so the ten letters stay the widest part,
    // hence the max with 10.
    EXPECT_EQ(walk.widest, std::max(10, screen::ansi.AnsiCursorX - 1))
        << c.name << ": the writer draws X in the column the check counts";
  }
}

TEST(MagazineCheck, ReportIsOneLinePerProblemThenASummary) {
  std::ostringstream out;
  // The result doubles as an exit code: 1 as soon as there is a real problem, 0 when the list is
  // empty or holds notes alone. The third field of MagazineProblem marks a note, which is counted
  // apart in the summary.
  EXPECT_EQ(WriteCheckReport(out, "M.Dat", {{3, "first"}, {9, "second"}}), 1);
  EXPECT_EQ(out.str(), "M.Dat:3: first\nM.Dat:9: second\nM.Dat: 2 problems\n");
  std::ostringstream clean;
  EXPECT_EQ(WriteCheckReport(clean, "M.Dat", {}), 0);
  EXPECT_EQ(clean.str(), "M.Dat: no problems\n");
  std::ostringstream noted;
  EXPECT_EQ(WriteCheckReport(noted, "M.Dat", {{4, "wide", true}}), 0) << "a note refuses nothing";
  EXPECT_EQ(noted.str(), "M.Dat:4: note: wide\nM.Dat: no problems, 1 note\n");
  std::ostringstream both;
  EXPECT_EQ(WriteCheckReport(both, "M.Dat", {{2, "bad"}, {4, "wide", true}}), 1);
  EXPECT_EQ(both.str(), "M.Dat:2: bad\nM.Dat:4: note: wide\nM.Dat: 1 problem, 1 note\n");
}

// The command as a user runs it: its output and exit code.
struct CommandRun {
  int exit_code;
  std::string out, err;
};

CommandRun RunCheck(std::vector<std::string> args) {
  args.insert(args.begin(), "check");
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not grow or change from here until
  // the command returns.
  for (std::string& a : args) argv.push_back(a.data());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int code = RunCheckCommand(static_cast<int>(argv.size()), argv.data());
  // A braced list is evaluated from left to right, so stdout is fetched before stderr. Both
  // captures must be ended here, or the next test's output would be swallowed.
  CommandRun run{code, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
  return run;
}

TEST(CheckCommand, CleanFileExitsZero) {
  platform::ScratchDirectory dir;
  dir.Write("Clean.Dat", Magazine().Bytes());
  const CommandRun run = RunCheck({"Clean.Dat"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "Clean.Dat: no problems\n");
}

TEST(CheckCommand, ProblemsExitOneWithFileAndLine) {
  platform::ScratchDirectory dir;
  Magazine m;
  m.lines[m.Title(kIntro, 2)] = kLong31;
  dir.Write("Faulty.Dat", m.Bytes());
  const std::string path = (dir.path() / "Faulty.Dat").string();
  const CommandRun run = RunCheck({path});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, path + ":" + std::to_string(m.Title(kIntro, 2) + 1) +
                         ": title is 31 characters; only the first 30 are shown\n" + path + ": 1 problem\n");
}

TEST(CheckCommand, UnreadableFileOrBadArgumentsExitTwo) {
  platform::ScratchDirectory dir;
  const struct {
    std::string name;
    std::vector<std::string> args;
  } cases[] = {
      {"no file", {}},
      {"two files", {"a.Dat", "b.Dat"}},
      {"missing file", {"Missing.Dat"}},
      {"a directory", {dir.path().string()}},
  };
  // Exit code 2 sets a failure to run apart from problems found. stdout must stay empty so that
  // nothing there can be taken for a report.
  for (const auto& c : cases) {
    const CommandRun run = RunCheck(c.args);
    EXPECT_EQ(run.exit_code, 2) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_NE(run.err, "") << c.name;
  }
}

TEST(CheckCommand, ShippedMagazineIsClean) {
  const CommandRun run = RunCheck({MOLVANE_SHIPPED_MAGAZINE});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  // The exact text also rules out notes, which leave the exit code at 0 but would add ", 1 note"
  // to the summary.
  EXPECT_EQ(run.out, std::string(MOLVANE_SHIPPED_MAGAZINE) + ": no problems\n");
}

}  // namespace
}  // namespace tools
