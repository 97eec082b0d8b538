// The issue's text sources: UTF-8 to code page 437 and back, the SAUCE record left out, what
// pack refuses and where it says so, what unpack cannot hold, and unpack then pack giving the
// magazine file back byte for byte.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/scratch_directory.h"
#include "shell/article_viewer.h"
#include "shell/magazine_file.h"
#include "shell/shell_state.h"
#include "tools/commands/issue_build.h"
#include "tools/issue/cp437_text.h"
#include "tools/issue/issue_sources.h"

namespace tools {
namespace {

struct ConvertCase {
  const char* name;
  std::string utf8;
  std::string cp437;  // when it converts
  int fault_column;   // 0 when it converts
  std::string fault;  // the start of the message
};

// One table covers both outcomes. A row with column 0 must convert without a fault to the exact
// bytes; another row must give a single fault at its column. Messages are compared over the length
// of the row's text, so a row may give just the beginning.
TEST(Cp437Text, Utf8LinesBecomeCodePage437OrNameTheColumn) {
  const ConvertCase cases[] = {
      {"plain ASCII", "Hello, world", "Hello, world", 0, ""},
      {"box corner and shade", "\u2554\u2591", "\xC9\xB0", 0, ""},
      {"accents", "caf\u00e9 \u00c7a",
       "caf\x82 \x80"
       "a",
       0, ""},
      {"escape sequence as written", "\x1b[1;36mcyan\x1b[0m", "\x1b[1;36mcyan\x1b[0m", 0, ""},
      {"tab as written", "a\tb", "a\tb", 0, ""},
      {"card suit glyph", "\u2665", "\x03", 0, ""},
      {"house glyph", "\u2302", "\x7f", 0, ""},
      {"no-break space", "\u00a0", "\xff", 0, ""},
      {"right arrow is the end of the file", "ab\u2192", "", 3,
       "\"\u2192\" (U+2192) is code 26 in code page 437, which the magazine takes as the end of the file"},
      {"bullet is a bell", "\u2022 item", "", 1, "\"\u2022\" (U+2022) is code 7 in code page 437"},
      {"euro sign has no form", "12 \u20ac", "", 4, "\"\u20ac\" (U+20AC) has no form in code page 437"},
      {"emoji has no form", "x\U0001F600", "", 2, "\"\U0001F600\" (U+1F600) has no form"},
      {"Latin-1 byte is not UTF-8", "caf\xe9", "", 4, "this is not UTF-8"},
      {"overlong slash is not UTF-8", "a\xc0\xaf", "", 2, "this is not UTF-8"},
      {"cut-off sequence is not UTF-8", "ab\xe2\x95", "", 3, "this is not UTF-8"},
      {"a CR alone would end the line", "a\rb", "", 2, "a control code that would be a line end"},
      {"a raw Ctrl-Z would end the file", "a\x1a", "", 2, "a control code that would be the end of the file"},
  };
  for (const ConvertCase& c : cases) {
    const Cp437Line line = Utf8ToCp437(c.utf8);
    if (c.fault_column == 0) {
      // The message after << is evaluated when the expectation fails, and then faults holds an
      // entry, so front() is valid here.
      EXPECT_TRUE(line.faults.empty()) << c.name << ": " << line.faults.front().message;
      EXPECT_EQ(line.bytes, c.cp437) << c.name;
    } else {
      // An ASSERT, because the next lines read faults[0], which a line without faults does not
      // have.
      ASSERT_EQ(line.faults.size(), 1u) << c.name;
      EXPECT_EQ(line.faults[0].column, c.fault_column) << c.name;
      EXPECT_EQ(line.faults[0].message.substr(0, c.fault.size()), c.fault) << c.name << ": " << line.faults[0].message;
    }
  }
}

TEST(Cp437Text, EveryCharacterOfALineIsToldAndStandsAsAQuestionMark) {
  // Counted in characters, the euro sign is at 1, the bullet at 6, the stray byte 0xE9 at 7 and
  // the arrow at 9. The blanks and "ok" between them come through, so the result keeps its
  // columns, with a question mark at those four places.
  const Cp437Line line = Utf8ToCp437("\u20ac ok \u2022\xe9 \u2192");
  EXPECT_EQ(line.bytes, "? ok ?? ?");
  std::vector<int> columns;
  for (const TextFault& fault : line.faults) columns.push_back(fault.column);
  EXPECT_EQ(columns, (std::vector<int>{1, 6, 7, 9}));
}

// The two conversions must be inverse for single bytes. This takes more than a table of glyphs:
// the bullet is refused as code 7 in the table above, so Cp437ToUtf8 has to write byte 7 in some
// other form that Utf8ToCp437 takes back.
TEST(Cp437Text, EveryByteALineCanHoldComesBackFromItsUtf8) {
  for (int code = 0; code < 256; ++code) {
    if (code == 13 || code == 26) continue;  // line end, end of file
    const std::string byte(1, static_cast<char>(code));
    const Cp437Line back = Utf8ToCp437(Cp437ToUtf8(byte));
    EXPECT_TRUE(back.faults.empty()) << code;
    EXPECT_EQ(back.bytes, byte) << code;
  }
}

// A SAUCE record as ANSI editors write it: 128 bytes, the count of comment lines at byte 104.
std::string Sauce(int comments) {
  // The text fields take 7 + 35 + 20 + 20 + 8 = 90 bytes. Four zeros, two type bytes and eight
  // more zeros bring that to 104, where the comment count goes, and 23 zeros fill the record to
  // 128. SauceNamed overwrites the title at offset 7 and the author at offset 42, so these lengths
  // must stay.
  std::string record = "SAUCE00" + std::string(35, 'T') + std::string(20, 'A') + std::string(20, 'G') + "20270101";
  record += std::string(4, '\0') + "\x01\x01" + std::string(8, '\0');
  record += static_cast<char>(comments);
  record += std::string(23, '\0');
  return record;
}

TEST(Cp437Text, TheSauceRecordIsLeftOut) {
  const std::string art = "\x1b[1;37m\xdb\xdb\r\n";
  // A comment block is the 5-byte mark and 64 bytes for each comment line, here 69 bytes in front
  // of the record. The record's count of 1 is what tells the reader to leave them out too.
  const std::string comment = "COMNT" + std::string(64, 'c');
  const struct {
    const char* name;
    std::string file, kept;
  } cases[] = {
      {"record after Ctrl-Z", art + "\x1a" + Sauce(0), art},
      {"record with a comment block", art + "\x1a" + comment + Sauce(1), art},
      {"record without the Ctrl-Z", art + Sauce(0), art},
      {"Ctrl-Z alone at the end", art + "\x1a", art},
      {"no record", art, art},
      {"SAUCE00 inside the text stays", "SAUCE00 is a word\r\n", "SAUCE00 is a word\r\n"},
  };
  // Checks the fixture before it is used: with a record of another length the cases below would
  // say nothing about WithoutSauce.
  ASSERT_EQ(Sauce(0).size(), 128u);
  for (const auto& c : cases) EXPECT_EQ(WithoutSauce(c.file), c.kept) << c.name;
}

// A clean issue as files: every section of the table with its items, each with a two-line
// article after the empty line that the viewer never shows.
std::map<std::string, std::string> CleanIssue() {
  // Maps a path inside the issue's directory to the file's bytes. The tests change entries of this
  // map before WriteFiles puts it on disk, so one fault can be set into an issue that is otherwise
  // in order.
  std::map<std::string, std::string> files;
  std::string contents;
  for (const shell::SectionEntry& section : shell::SectionTable) {
    contents += std::string(section.SectionName) + "\n";
    for (int k = 1; k <= section.SectionItemCount; ++k) {
      const std::string path = std::string(section.SectionName) + "/item" + std::to_string(k) + ".txt";
      contents += "  " + path + "\n";
      files[path] = "Title: Title " + std::to_string(k) +
                    "\nAuthor: Author\nDescription: About it\n\n\nfirst\nsecond\n";
    }
  }
  files[std::string(kContentsFile)] = contents;
  return files;
}

void WriteFiles(const std::filesystem::path& dir, const std::map<std::string, std::string>& files) {
  for (const auto& [path, bytes] : files) {
    std::filesystem::create_directories((dir / path).parent_path());
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before a test reads it. An existing file is replaced.
    std::ofstream(dir / path, std::ios::binary) << bytes;
  }
}

// The line of contents.txt that lists `entry` (1-based).
int ListLine(const std::map<std::string, std::string>& files, const std::string& entry) {
  // An entry may be a section's name or an item's path without its indent of two blanks. The first
  // match counts, and 0 means that the entry is not listed.
  std::istringstream in(files.at(std::string(kContentsFile)));
  std::string line;
  for (int n = 1; std::getline(in, line); ++n)
    if (line == entry || line == "  " + entry) return n;
  return 0;
}

// The message is a function of the files after the fault is set, so that a line number can be
// looked up in the changed list instead of being written down.
struct RefusalCase {
  const char* name;
  std::function<void(std::map<std::string, std::string>&)> fault;
  // The first message, with DIR for the issue's directory and LIST for its contents.txt.
  std::function<std::string(const std::map<std::string, std::string>&)> message;
};

std::string Line(const char* file, int line) { return "DIR/" + std::string(file) + ":" + std::to_string(line); }

// Each row changes one thing in the clean issue and gives the start of the first message that pack
// must tell. Most faults in an item are told at a line of the item's own file; faults in the list,
// a wrong number of items or a file that cannot be read are told at a line of contents.txt.
const RefusalCase kRefusals[] = {
    {"title over 30 characters", [](auto& f) { f["Intro/item1.txt"].replace(7, 7, std::string(31, 't')); },
     [](auto&) { return Line("Intro/item1.txt", 1) + ": title is 31 characters; only the first 30 are shown"; }},
    {"author over 30 characters",
     [](auto& f) {
       // The 14 characters replaced are the whole of "Author: Author", label included, because
       // find stops at the label.
       f["Promos/item8.txt"].replace(f["Promos/item8.txt"].find("Author"), 14, "Author: " + std::string(31, 'a'));
     },
     [](auto&) { return Line("Promos/item8.txt", 2) + ": author is 31 characters; only the first 30 are shown"; }},
    {"description over 76 characters",
     [](auto& f) { f["Reviews/item1.txt"].replace(f["Reviews/item1.txt"].find("About it"), 8, std::string(79, 'd')); },
     [](auto&) { return Line("Reviews/item1.txt", 3) + ": description is 79 characters; only 76 fit the menu row"; }},
    {"tab in a title", [](auto& f) { f["Intro/item2.txt"].replace(7, 5, "Ti\ttle"); },
     [](auto&) { return Line("Intro/item2.txt", 1) + ": title holds the control character 9"; }},
    {"article line over 255 bytes", [](auto& f) { f["Articles/item3.txt"] += std::string(256, 'x') + "\n"; },
     [](auto&) {
       return Line("Articles/item3.txt", 8) + ": line is over 255 bytes; the readers keep only the first 255";
     }},
    {"article over 32767 lines",
     [](auto& f) {
       // With the three article lines already there this makes 32769, two past the limit.
       for (int i = 0; i < 32766; ++i) f["Artworks/item15.txt"] += "x\n";
     },
     [](auto&) {
       return Line("Artworks/item15.txt", 5 + 32767) +
              ": item 15 of section \"Artworks\" has more than 32767 article lines";
     }},
    {"section with one item too few",
     [](auto& f) {
       // The 18 characters are the list line with its two blanks and its line end, so no empty
       // line is left in the list.
       f[std::string(kContentsFile)].erase(f[std::string(kContentsFile)].find("  Intro/item3.txt\n"), 18);
     },
     [](auto& f) {
       return Line("contents.txt", ListLine(f, "Intro")) + ": section \"Intro\" has 2 items; the menu offers 3";
     }},
    {"section with one item too many",
     [](auto& f) {
       auto& list = f[std::string(kContentsFile)];
       // The search text ends in a line feed, so it finds the section's own line and not an item
       // path that starts with "Articles/". The new item becomes the last one of Intro.
       list.insert(list.find("Articles\n"), "  Intro/item4.txt\n");
       f["Intro/item4.txt"] = f["Intro/item1.txt"];
     },
     [](auto&) {
       return Line("contents.txt", 5) + ": section \"Intro\" holds more items than its 3 in the section table";
     }},
    {"an article line that the search takes as a later section's header",
     [](auto& f) { f["Intro/item1.txt"] += "Promos\n"; },
     [](auto&) { return Line("Intro/item1.txt", 8) + ": line equals the section name \"Promos\" before its header"; }},
    {"right arrow in an article", [](auto& f) { f["Intro/item1.txt"] += "go \u2192 on\n"; },
     [](auto&) { return Line("Intro/item1.txt", 8) + ":4: \"\u2192\" (U+2192) is code 26 in code page 437"; }},
    {"euro sign in a title", [](auto& f) { f["Intro/item1.txt"].replace(7, 5, "5 \u20ac"); },
     [](auto&) { return Line("Intro/item1.txt", 1) + ":10: \"\u20ac\" (U+20AC) has no form in code page 437"; }},
    {"euro sign in an indented author with no blank after the colon",
     [](auto& f) { f["Intro/item1.txt"].replace(f["Intro/item1.txt"].find("Author: "), 8, "  author:\u20ac"); },
     [](auto&) { return Line("Intro/item1.txt", 2) + ":10: \"\u20ac\" (U+20AC) has no form in code page 437"; }},
    {"Latin-1 text", [](auto& f) { f["Intro/item1.txt"] += "caf\xe9\n"; },
     [](auto&) { return Line("Intro/item1.txt", 8) + ":4: this is not UTF-8"; }},
    {"Ctrl-Z inside an .ans article",
     [](auto& f) {
       f["Intro/item1.ans"] =
           "Title: T\r\nAuthor: A\r\nDescription: D\r\n\r\n\r\nab\x1a"
           "cd\r\n";
       auto& list = f[std::string(kContentsFile)];
       // Both names are 15 characters long, so the list keeps its length and its line numbers.
       // Intro/item1.txt stays on disk without being listed.
       list.replace(list.find("Intro/item1.txt"), 15, "Intro/item1.ans");
     },
     [](auto&) { return Line("Intro/item1.ans", 6) + ":3: a Ctrl-Z, which would end the magazine file here"; }},
    {"no title line", [](auto& f) { f["Intro/item1.txt"].erase(0, 15); },
     [](auto&) { return Line("Intro/item1.txt", 3) + ": no \"Title:\" line in the header"; }},
    {"a header line that is no field", [](auto& f) { f["Intro/item1.txt"].insert(0, "Subtitle: x\n"); },
     [](auto&) { return Line("Intro/item1.txt", 1) + ": the header holds \"Title: ...\""; }},
    {"a field given twice", [](auto& f) { f["Intro/item1.txt"].insert(0, "Author: B\n"); },
     [](auto&) { return Line("Intro/item1.txt", 3) + ": Author again; it is given at line 1"; }},
    {"a listed file that is missing", [](auto& f) { f.erase("Articles/item2.txt"); },
     [](auto& f) {
       // The missing file has no line of its own to point at, so the message goes to the line that
       // lists it.
       return Line("contents.txt", ListLine(f, "Articles/item2.txt")) +
              ": cannot read the item file DIR/Articles/item2.txt";
     }},
    {"an item before any section", [](auto& f) { f[std::string(kContentsFile)].insert(0, "Intro/item1.txt\n"); },
     [](auto&) { return Line("contents.txt", 1) + ": an item file before any section's name"; }},
    {"a section name in the wrong case", [](auto& f) { f[std::string(kContentsFile)].replace(0, 5, "intro"); },
     [](auto&) {
       // Section names are compared with their case, and the message names the spellings that are
       // accepted.
       return Line("contents.txt", 1) +
              ": \"intro\" is neither a section (Intro, Articles, InterViews, Artworks, Reviews, Promos) nor an item "
              "file";
     }},
    {"a section listed twice", [](auto& f) { f[std::string(kContentsFile)] += "Intro\n"; },
     [](auto& f) {
       return Line("contents.txt", static_cast<int>(std::count(f.at(std::string(kContentsFile)).begin(),
                                                               f.at(std::string(kContentsFile)).end(), '\n'))) +
              ": section \"Intro\" again; it is listed at line 1";
     }},
    {"an item listed twice",
     [](auto& f) {
       auto& list = f[std::string(kContentsFile)];
       // Another spelling of the path to item 1. The repetition must be seen although the two
       // texts differ, so comparing the list's lines as written would not be enough.
       list.replace(list.find("Intro/item3.txt"), 15, "Intro/./item1.txt");
     },
     [](auto&) {
       return Line("contents.txt", 4) +
              ": \"Intro/./item1.txt\" again; it is listed at line 2, and an item stands "
              "once in the issue";
     }},
    {"an item outside the directory", [](auto& f) { f[std::string(kContentsFile)].insert(6, "  ../elsewhere.txt\n"); },
     [](auto&) { return Line("contents.txt", 2) + ": \"../elsewhere.txt\" is outside the issue's directory"; }},
    {"a line starting with a line feed where the lines end in CR alone",
     [](auto& f) {
       f[std::string(kContentsFile)] += "Line ends: CR\n";
       // U+25D9 is the source form of a line feed inside a line. After a line that ends in CR
       // alone, that line feed would sit right behind the CR and be read as the second half of a
       // CR LF, and the article line would lose its first character.
       f["Intro/item1.txt"] += "\u25d9x\n";
     },
     [](auto&) {
       return Line("Intro/item1.txt", 8) +
              ": the line starts with a line feed, which the CR alone that ends the line before would take as part "
              "of its line end";
     }},
    {"lines before the sections listed after a section",
     [](auto& f) {
       // Added at the end of the list, so it comes after the sections although it names lines that
       // stand before them. The file it names exists, which leaves the wrong place as the fault.
       f[std::string(kContentsFile)] += "Lines before the sections: old.lines\n";
       f["old.lines"] = "note\n";
     },
     [](auto& f) {
       return Line("contents.txt", ListLine(f, "Lines before the sections: old.lines")) +
              ": the lines before the sections are listed before the first section's name";
     }},
    {"a section's lines before its items listed after an item",
     [](auto& f) {
       auto& list = f[std::string(kContentsFile)];
       list.insert(list.find("  Intro/item2.txt"), "  Lines before its items: old.lines\n");
       f["old.lines"] = "note\n";
     },
     [](auto&) {
       return Line("contents.txt", 3) +
              ": a section's lines before its items are listed after its name, before its first item";
     }},
    {"an empty last line to be left without a line end",
     [](auto& f) {
       f[std::string(kContentsFile)] += "Lines after its EOS: after.lines\nLast line: no line end\n";
       // The file holds one empty line. Without its line end nothing of that line would be left in
       // the magazine, so the two entries in the list contradict each other.
       f["after.lines"] = "\n";
     },
     [](auto& f) {
       return Line("contents.txt", ListLine(f, "Last line: no line end")) +
              ": the last line is empty, so it cannot be left without a line end";
     }},
    {"no list of contents", [](auto& f) { f.erase(std::string(kContentsFile)); },
     [](auto&) { return "DIR/contents.txt: cannot read it (No such file or directory); it lists the issue's items"; }},
};

// The base for the refusal tests: if the clean issue did not pack, a refusal there would say
// nothing about the fault that was set.
TEST(PackSources, ACleanIssuePacksAndChecksClean) {
  platform::ScratchDirectory dir;
  WriteFiles(dir.path() / "src", CleanIssue());
  std::ostringstream out, err;
  ASSERT_TRUE(PackMagazineFile(dir.path() / "src", dir.path() / "M.Dat", "pack", out, err)) << err.str();
  const std::string bytes = platform::ReadWholeFile(dir.path() / "M.Dat");
  // The packed form drops the field labels and the empty line that ends the header. The one empty
  // line left is the article's first line. The marker after "second" closes item 1 and opens item
  // 2.
  EXPECT_TRUE(bytes.starts_with(
      "Intro\r\n\x15\x1c\r\nTitle 1\r\nAuthor\r\nAbout it\r\n\r\nfirst\r\nsecond\r\n\x15\x1c\r\nTitle 2\r\n"))
      << bytes.substr(0, 80);
  // The last section ends in a closing marker and then EOS, with a line end after it.
  EXPECT_TRUE(bytes.ends_with("second\r\n\x15\x1c\r\nEOS\r\n"));
  EXPECT_NE(out.str().find("6 sections, 41 items"), std::string::npos) << out.str();
}

// Sets faults of different kinds into one issue and checks that a single run reports them
// together, so that an author need not run pack once for each.
TEST(PackSources, EveryFaultOfABuildIsToldInOnePass) {
  platform::ScratchDirectory dir;
  std::map<std::string, std::string> files = CleanIssue();
  files["Intro/item1.txt"] += "5 \u20ac and \u2192 and caf\xe9\n";  // three bad characters on one line
  files["Articles/item2.txt"].replace(7, 7, std::string(31, 't'));  // a title the menu cuts
  files["Promos/item3.txt"] += "\x1b[2J\n";                         // a clear of the whole screen
  files.erase("Reviews/item1.txt");                                 // a file not there
  WriteFiles(dir.path() / "DIR", files);
  std::ostringstream out, err;
  EXPECT_FALSE(PackMagazineFile("DIR", "M.Dat", "pack", out, err));
  std::vector<std::string> told;
  std::istringstream lines(err.str());
  // Keeps the place of a message and drops its text. The first colon ends the path, and the first
  // colon with a blank from there on ends the numbers: "DIR/Intro/item1.txt:8:3: ..." becomes
  // "DIR/Intro/item1.txt:8:3". In the summary line both are the same colon, so the command's name
  // is left.
  for (std::string line; std::getline(lines, line);) told.push_back(line.substr(0, line.find(": ", line.find(':'))));
  // The order shows the two stages. The four faults met while reading the sources come first, in
  // the order of the list; the long title and the screen clear are found in the packed result, so
  // they follow, although Articles stands before Reviews.
  EXPECT_EQ(told,
            (std::vector<std::string>{"DIR/Intro/item1.txt:8:3", "DIR/Intro/item1.txt:8:9", "DIR/Intro/item1.txt:8:18",
                                      "DIR/contents.txt:" + std::to_string(ListLine(files, "Reviews/item1.txt")),
                                      "DIR/Articles/item2.txt:1", "DIR/Promos/item3.txt:8", "molvane2-tool pack"}))
      << err.str();
  EXPECT_NE(err.str().find("molvane2-tool pack: refused: 4 faults in the sources and 2 problems in what the magazine "
                           "would read; M.Dat is left as it was"),
            std::string::npos)
      << err.str();
}

TEST(PackSources, AByteOrderMarkAndCrLfLineEndsReadAsPlainLines) {
  platform::ScratchDirectory dir;
  std::map<std::string, std::string> files = CleanIssue();
  WriteFiles(dir.path() / "plain", files);
  for (auto& [path, bytes] : files) {
    // The list of contents gets the mark as well, so its first section name must be recognised
    // behind the three bytes.
    std::string crlf = "\xEF\xBB\xBF";
    for (const char c : bytes) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    bytes = crlf;
  }
  WriteFiles(dir.path() / "marked", files);
  const PackedIssue plain = PackSources(dir.path() / "plain"), marked = PackSources(dir.path() / "marked");
  EXPECT_TRUE(marked.faults.empty()) << marked.faults.front();
  // Without this check two empty results would compare equal below and the test would pass for
  // nothing.
  EXPECT_FALSE(plain.bytes.empty());
  EXPECT_TRUE(marked.bytes == plain.bytes);
}

TEST(PackSources, EachFaultIsRefusedAtItsSourceLineAndTheOldFileStays) {
  for (const RefusalCase& c : kRefusals) {
    platform::ScratchDirectory dir;
    std::map<std::string, std::string> files = CleanIssue();
    // The fault must be set before c.message(files) is called, since some messages look up their
    // line in the changed files.
    c.fault(files);
    WriteFiles(dir.path() / "DIR", files);
    dir.Write("M.Dat", "old");
    std::ostringstream out, err;
    // Makes the scratch directory current, so that the relative "DIR" finds the sources and the
    // messages start with "DIR/" as the table has them.
    std::filesystem::current_path(dir.path());
    EXPECT_FALSE(PackMagazineFile("DIR", "M.Dat", "pack", out, err)) << c.name;
    const std::string first = err.str().substr(0, err.str().find('\n'));
    const std::string expected = c.message(files);
    EXPECT_EQ(first.substr(0, expected.size()), expected) << c.name << "\n" << err.str();
    EXPECT_NE(err.str().find("M.Dat is left as it was"), std::string::npos) << c.name << "\n" << err.str();
    // The earlier file must survive a refusal with its bytes untouched, and not merely exist.
    EXPECT_EQ(platform::ReadWholeFile(dir.path() / "M.Dat"), "old") << c.name;
    // The two entries are DIR and M.Dat. A third would be a half-written output file that the
    // refused run did not remove.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
        << c.name << ": a file left behind";
  }
}

// A source the format cannot take at all: the test makes it in the issue's directory DIR
// under the scratch directory, and pack stops as it reads it.
struct HostileCase {
  const char* name;
  std::function<void(const std::filesystem::path& dir)> make;
  std::string message;  // the start of the first line, DIR for the issue's directory
};

TEST(PackSources, HostileSourcesAreRefusedAsTheyAreReadAndNothingIsWritten) {
  const HostileCase cases[] = {
      {"a list of contents of a million lines",
       [](const std::filesystem::path& dir) {
         std::ofstream list(dir / "contents.txt", std::ios::binary);
         list << "Intro\n";
         // A million lines of 18 bytes are about 18 MB, far over the 1048576 bytes allowed, so the
         // size refuses the list before its repeated items matter.
         for (int i = 0; i < 1'000'000; ++i) list << "  Intro/item1.txt\n";
       },
       "DIR/contents.txt: refused: it is over 1048576 bytes, more than a list of contents can hold"},
      {"a list of contents of half a million wrong lines, under the limit",
       [](const std::filesystem::path& dir) {
         std::ofstream(dir / "contents.txt", std::ios::app) << [] {
           std::string lines;
           // Two bytes a line make 1,000,000, which together with the clean list stays under
           // 1048576. The size check lets it through, and the number of messages is what has to be
           // held down, as the count of lines at the end of the test checks.
           for (int i = 0; i < 500'000; ++i) lines += "x\n";
           return lines;
         }();
       },
       "DIR/contents.txt:"},
      {"an item of 1 GB, sparse",
       [](const std::filesystem::path& dir) {
         std::filesystem::resize_file(dir / "Articles/item2.txt", std::uintmax_t{1} << 30);
       },
       "DIR/contents.txt:7: refused: the item file DIR/Articles/item2.txt is over "},
      {"an item that links to a file outside the directory",
       [](const std::filesystem::path& dir) {
         // The file outside is a well-formed item, so its place is the one reason left for
         // refusing it.
         std::ofstream(dir.parent_path() / "secret.txt") << "Title: s\nAuthor: a\nDescription: d\n\n\nkey\n";
         std::filesystem::remove(dir / "Intro/item2.txt");
         // A relative link is resolved from the folder it stands in, DIR/Intro, so two steps up
         // lead to the scratch directory beside DIR.
         std::filesystem::create_symlink("../../secret.txt", dir / "Intro/item2.txt");
       },
       "DIR/contents.txt:3: refused: the item file DIR/Intro/item2.txt is a link to "},
      {"a section's folder that links outside the directory",
       [](const std::filesystem::path& dir) {
         // Here the folder is the link and the items in it are plain files, so looking at the last
         // part of an item's path would not show that it leads outside.
         std::filesystem::rename(dir / "Reviews", dir.parent_path() / "elsewhere");
         std::filesystem::create_symlink("../elsewhere", dir / "Reviews");
       },
       "DIR/contents.txt:"},
      {"a named pipe for an item",
       [](const std::filesystem::path& dir) {
         std::filesystem::remove(dir / "Promos/item4.txt");
         // Opening a pipe for reading normally waits until something opens it for writing, and
         // nothing does here. A pack that opened it like a plain file would hang the test instead
         // of failing it.
         ASSERT_EQ(::mkfifo((dir / "Promos/item4.txt").c_str(), 0600), 0);
       },
       "DIR/contents.txt:"},
  };
  for (const HostileCase& c : cases) {
    platform::ScratchDirectory scratch;
    WriteFiles(scratch.path() / "DIR", CleanIssue());
    c.make(scratch.path() / "DIR");
    scratch.Write("M.Dat", "old");
    // Counted after make() has run, because some cases put a file or a folder of their own beside
    // DIR.
    const auto before = std::distance(std::filesystem::directory_iterator(scratch.path()), {});
    std::ostringstream out, err;
    EXPECT_FALSE(PackMagazineFile("DIR", "M.Dat", "pack", out, err)) << c.name;
    const std::string first = err.str().substr(0, err.str().find('\n'));
    EXPECT_EQ(first.substr(0, c.message.size()), c.message) << c.name << "\n" << err.str();
    EXPECT_NE(err.str().find("refused"), std::string::npos) << c.name << "\n" << err.str();
    const std::string told = err.str();
    // The bound holds for any number of faults; the half million wrong lines are the case that
    // needs it.
    EXPECT_LE(std::count(told.begin(), told.end(), '\n'), 501) << c.name << ": more told than anyone reads";
    EXPECT_EQ(platform::ReadWholeFile(scratch.path() / "M.Dat"), "old") << c.name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), before)
        << c.name << ": a file left behind";
  }
}

// The counterpart of the link cases above: what counts is where a link leads, not that it is one.
// The target lies in DIR itself, one step up from Intro, and is not listed under its own name.
TEST(PackSources, AnItemLinkedInsideTheDirectoryIsPacked) {
  platform::ScratchDirectory scratch;
  WriteFiles(scratch.path() / "DIR", CleanIssue());
  std::filesystem::rename(scratch.path() / "DIR/Intro/item1.txt", scratch.path() / "DIR/shared.txt");
  std::filesystem::create_symlink("../shared.txt", scratch.path() / "DIR/Intro/item1.txt");
  const PackedIssue packed = PackSources(scratch.path() / "DIR");
  EXPECT_TRUE(packed.faults.empty()) << packed.faults.front();
  EXPECT_EQ(packed.items, 41);
}

// A SAUCE record with a title and an author, as an ANSI editor appends it.
std::string SauceNamed(const std::string& title, const std::string& author) {
  // The fields are padded with blanks to their fixed widths. A title over 35 or an author over 20
  // characters would make the subtraction wrap, so callers must stay within that.
  std::string record = Sauce(0);
  record.replace(7, 35, title + std::string(35 - title.size(), ' '));
  record.replace(7 + 35, 20, author + std::string(20 - author.size(), ' '));
  return record;
}

// The magazine lines packed from one .ans item standing as Artworks' first.
std::vector<std::string> PackedAnsLines(const std::string& ans, std::vector<std::string>* faults = nullptr) {
  platform::ScratchDirectory scratch;
  std::map<std::string, std::string> files = CleanIssue();
  files.erase("Artworks/item1.txt");
  files["Artworks/item1.ans"] = ans;
  auto& list = files[std::string(kContentsFile)];
  // The old and the new name are both 18 characters long, and the item keeps its place as the
  // first of Artworks.
  list.replace(list.find("Artworks/item1.txt"), 18, "Artworks/item1.ans");
  WriteFiles(scratch.path(), files);
  const PackedIssue packed = PackSources(scratch.path());
  // A caller that passes faults wants to look at them itself; without it, a fault fails the test
  // that is running.
  if (faults) *faults = packed.faults;
  else EXPECT_TRUE(packed.faults.empty()) << packed.faults.front();
  std::vector<std::string> lines;
  const size_t start = packed.bytes.find("Artworks\r\n" + std::string(shell::ItemMarker) + "\r\n");
  // The text searched for is 8 bytes of name, a line end, the 2-byte marker and another line end,
  // 14 in all, so first is where the title starts. The next marker closes the item and ends the
  // lines returned.
  const size_t first = start + 14, end = packed.bytes.find(std::string(shell::ItemMarker), first);
  for (size_t at = first; at < end;) {
    const size_t line_end = packed.bytes.find("\r\n", at);
    lines.push_back(packed.bytes.substr(at, line_end - at));
    at = line_end + 2;
  }
  return lines;
}

// The rows cover what pack does to a .ans item: it takes a missing title and author from the SAUCE
// record, breaks rows at column 80 and shortens colour codes. In the case with gaps, 5 skipped
// columns, 2 stars and 76 dashes make 83, so 73 dashes fit on the first row and 3 go to the next,
// with their colour stated again.
TEST(PackSources, AnEditorsOwnAnsIsTakenAsItsAuthorMeantIt) {
  const std::string esc = "\x1b[";
  // Fills one screen row exactly, so two of them and "ab" must give three article lines without a
  // line end in the source.
  const std::string bar(80, '\xdb');
  const struct {
    const char* name;
    std::string ans;
    std::vector<std::string> lines;  // title, author, description, the article
  } cases[] = {
      {"no header: title and author from the SAUCE record, an unshown first line",
       "\xc9\xcd\xbb\r\n\xc8\xcd\xbc\r\n\x1a" + SauceNamed("Harbour", "Vela"),
       {"Harbour", "Vela", "", "", "\xc9\xcd\xbb", "\xc8\xcd\xbc"}},
      {"no line ends: one row per 80 columns",
       esc + "1;34m" + bar + bar + "ab\x1a" + SauceNamed("Rows", "R"),
       {"Rows", "R", "", "", esc + "0;1;34m" + bar, esc + "0;1;34m" + bar, esc + "0;1;34mab"}},
      {"a colour code on every cell, in fewer bytes on one row",
       [&] {
         std::string line;
         // Each cell takes 11 bytes with its own colour code, so the 40 cells make 440, more than
         // a magazine line may hold. Packed, one code serves each run of 20 cells, and the black
         // background, which the reset already gives, is left out.
         for (int i = 0; i < 40; ++i) line += esc + "0;" + (i < 20 ? "31" : "32") + ";40m" + "x";
         return "Title: Cells\r\nAuthor: C\r\nDescription: D\r\n\r\n\r\n" + line + "\r\n";
       }(),
       {"Cells", "C", "D", "", esc + "0;31m" + std::string(20, 'x') + esc + "32m" + std::string(20, 'x')}},
      {"gaps and the clear an editor starts with",
       esc + "2J" + esc + "5C" + esc + "1;33;44m**" + esc + "0m" + std::string(76, '-') + "\x1a" +
           SauceNamed("Gaps", "G"),
       {"Gaps", "G", "", "", esc + "5C" + esc + "0;1;33;44m**" + esc + "0m" + std::string(73, '-'), esc + "0m---"}},
      {"a line that fits stays as written",
       "Title: Fits\r\nAuthor: F\r\nDescription: D\r\n\r\n\r\n" + esc + "1;31m\xdb" + esc + "0m ok\r\n",
       {"Fits", "F", "D", "", esc + "1;31m\xdb" + esc + "0m ok"}},
  };
  // The whole list is compared, so an extra or a missing line fails as well. The empty fourth
  // entry is the article's first line, which the viewer does not show.
  for (const auto& c : cases) EXPECT_EQ(PackedAnsLines(c.ans), c.lines) << c.name;
}

TEST(PackSources, AnAnsItCannotTakeIsToldAtItsLine) {
  const struct {
    const char* name;
    std::string ans;
    // Starts at the colon after the file's name, since the path in front of it differs from run to
    // run.
    std::string fault;  // the start of the first, after the file's name
  } cases[] = {
      {"UTF-8 text in an .ans",
       "Title: T\r\nAuthor: A\r\nDescription: D\r\n\r\n\r\nn\xc3\xa9"
       "e \xe2\x95\x94\r\n",
       ":6:2: this .ans is written in UTF-8 (\"\xc3\xa9\"); an .ans is read in code page 437"},
      {"a row whose colours need more than 255 bytes",
       [] {
         std::string line;
         // The colour changes at each cell, so no code can be left out. The first row alone is 80
         // cells of 6 bytes, 480 in all, which no shortening brings under 255.
         for (int i = 0; i < 90; ++i) line += "\x1b[" + std::to_string(31 + i % 2) + "mx";
         return line + "\x1a" + SauceNamed("Busy", "B");
       }(),
       ":1: screen row 1 of this line needs "},
      {"no header and no SAUCE record", "\xc9\xcd\xbb\r\n", ":1: the header holds \"Title: ...\""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> faults;
    PackedAnsLines(c.ans, &faults);
    ASSERT_FALSE(faults.empty()) << c.name;
    // Skips the path and the 9 characters of "item1.ans", so that the comparison begins at the
    // line number.
    const size_t at = faults[0].find("item1.ans") + 9;
    EXPECT_EQ(faults[0].substr(at, c.fault.size()), c.fault) << c.name << ": " << faults[0];
  }
}

// The files unpack writes, packed again from a directory as the pack command packs them,
// checked, with no refusal.
std::string Repacked(const UnpackedIssue& unpacked, const std::string& name = "") {
  platform::ScratchDirectory dir;
  // WriteNewFiles returns a problem or nothing, so false means that the files were written.
  EXPECT_FALSE(WriteNewFiles(dir.path() / "src", unpacked.files)) << name;
  std::ostringstream out, err;
  EXPECT_TRUE(PackMagazineFile(dir.path() / "src", dir.path() / "M.Dat", "pack", out, err)) << name << "\n"
                                                                                            << err.str();
  // Gives the packed bytes for the caller to compare with the file it started from. The
  // expectations above do not stop the function, so a refusal is reported there and the comparison
  // still runs.
  return platform::ReadWholeFile(dir.path() / "M.Dat");
}

// Puts CR LF after the last line too. Cases that need another line end, or none, write their bytes
// out or add to the result.
std::string Magazine(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

const std::string kM(shell::ItemMarker);

// Unpacking must lose nothing, even from files that the checker finds fault with: long titles,
// stray lines between sections, bytes behind the Ctrl-Z. Each case goes through real files on disk
// and the same pack command that an author runs.
TEST(UnpackMagazine, PackGivesTheFileBackByteForByte) {
  // Codes 1 to 255 without the line end and the end-of-file mark are 253 bytes, which still fits
  // in the 255 that a reader keeps of a line.
  std::string every_byte;
  for (int code = 1; code < 256; ++code)
    if (code != 13 && code != 26) every_byte += static_cast<char>(code);
  const struct {
    const char* name;
    std::string magazine;
  } cases[] = {
      {"one section, one item", Magazine({"Reviews", kM, "T", "A", "D", "first", "second", kM, "EOS"})},
      {"sections in another order, an empty article",
       Magazine({"Promos", kM, "T", "A", "D", kM, "EOS", "Intro", kM, "U", "B", "E", "x", kM, "EOS"})},
      {"every byte a line can hold",
       Magazine({"Intro", kM, "T", "A", "D", every_byte, every_byte.substr(100), kM, "EOS"})},
      {"blanks around a title, an empty author, EOS in an article",
       Magazine({"Intro", kM, " T ", "", "D", "", "EOS", "", kM, "EOS"})},
      {"two items of the same title, one with none",
       Magazine({"Artworks", kM, "Same", "A", "D", "x", kM, "Same", "B", "D", "y", kM, "", "C", "D", kM, "EOS"})},
      {"a line feed inside an article line and at its ends",
       Magazine({"Intro", kM, "T", "A", "D", "", "a\nb", "\n", "\nc\n", kM, "EOS"})},
      {"an article line that looks like a header field",
       Magazine({"Intro", kM, "T", "A", "D", "Title: not one", "", kM, "EOS"})},
      {"every line ending in CR alone, a line feed inside a line",
       "Reviews\r" + kM + "\rT\rA\rD\r\ra\nb\n\r" + kM + "\rEOS\r"},
      {"a Ctrl-Z after the last line end and bytes after it",
       Magazine({"Reviews", kM, "T", "A", "D", "x", kM, "EOS"}) + "\x1a" + std::string("old\r\n\x1a\x00\xff", 8)},
      {"a Ctrl-Z as the last byte", Magazine({"Reviews", kM, "T", "A", "D", kM, "EOS"}) + "\x1a"},
      {"a Ctrl-Z inside the last line", Magazine({"Reviews", kM, "T", "A", "D", kM, "EOS"}) + "ab\x1a\r\n"},
      {"no line end after the last line", Magazine({"Reviews", kM, "T", "A", "D", kM}) + "EOS"},
      {"a title and an author over 30, a description over 78, control characters in them",
       Magazine(
           {"Reviews", kM, std::string(40, 't'), std::string(31, 'a') + "\t", std::string(90, 'd'), "", kM, "EOS"})},
      {"more items than the section table gives the section",
       Magazine({"Reviews", kM, "T", "A", "D", kM, "U", "B", "E", "u", kM, "EOS"})},
      {"lines before the first header, between a header and its marker, after an EOS",
       Magazine({"", "An old note", "Intro", "EOS", "intro", kM, "T", "A", "D", kM, "EOS", "after", "Intro", kM,
                 "Articles", kM, "EOS"})},
      {"what the screen does not act on, text on an article's first line, a line past 255 bytes",
       Magazine(
           {"Reviews", kM, "T", "A", "D", "shown?", "\x1b[2J\x1b[38;5;1m\x1b[", std::string(300, 'w'), kM, "EOS"})},
      {"an EOS for an author, a marker that goes on, an item in the wrong section",
       Magazine({"Promos", kM, "T", "EOS", "D", kM + "x", kM, "Intro", "A", "D", kM, "EOS"})},
  };
  for (const auto& c : cases) {
    const UnpackedIssue unpacked = UnpackMagazine(c.magazine);
    // Stops here on a refusal, since there would be no files to pack again and the comparison
    // would only add noise.
    ASSERT_FALSE(unpacked.fault) << c.name << ": " << unpacked.fault->message;
    EXPECT_EQ(Repacked(unpacked, c.name), c.magazine) << c.name;
  }
}

TEST(UnpackMagazine, NamesAreShortAndUnique) {
  // The same title is used for two items below. Both names are cut to 40 characters, and the
  // second gets "-2" so that it does not overwrite the first.
  const std::string long_title(300, 'w');
  // The cut falls between words: "the-long-and-winding-road-of-a-title" has 36 characters, and
  // "-that" would make it 41, past the 40 allowed. The title "***" has nothing a name can use and
  // falls back to "item".
  const std::string words = "The Long And Winding Road Of A Title That Goes On And On";
  const UnpackedIssue unpacked = UnpackMagazine(Magazine({"Articles", kM, long_title, "A", "D", kM, long_title, "A",
                                                          "D", kM, words, "A", "D", kM, "***", "A", "D", kM, "EOS"}));
  ASSERT_FALSE(unpacked.fault) << unpacked.fault->message;
  std::vector<std::string> paths;
  for (const SourceFile& file : unpacked.files) paths.push_back(file.path);
  // The order counts as well: the list of contents first, then the items as they stand in the
  // magazine.
  EXPECT_EQ(paths,
            (std::vector<std::string>{"contents.txt", "articles/" + std::string(40, 'w') + ".txt",
                                      "articles/" + std::string(40, 'w') + "-2.txt",
                                      "articles/the-long-and-winding-road-of-a-title.txt", "articles/item.txt"}));
}

TEST(WriteNewFiles, AFailedWriteHalfWayLeavesNothing) {
  platform::ScratchDirectory scratch;
  // A limit on file sizes makes the second file fail after the first is written.
  struct rlimit old_limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // The signal's default action ends the process. While it is ignored, the write past the limit
  // fails with an ordinary error, which WriteNewFiles can report.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = old_limit;
  // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
  // again afterwards.
  limit.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  // The first two files fit under 4096 bytes and are written; the 8192 bytes of the third do not,
  // and the failure comes with files and folders already made.
  const std::optional<std::string> problem = WriteNewFiles(
      "out", {{"contents.txt", "Intro\n"}, {"intro/a.txt", "small"}, {"promos/b.txt", std::string(8192, 'b')}});
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  // The limit and the handler are put back before the first ASSERT, which would leave the function
  // on failure and let the settings reach later tests.
  std::signal(SIGXFSZ, old_handler);
  ASSERT_TRUE(problem);
  EXPECT_EQ(*problem, "cannot write out/promos/b.txt: File too large");
  // The directory "out" was made by the call as well, so it must go together with the files
  // written before the failure.
  EXPECT_FALSE(std::filesystem::exists("out")) << "the files and folders made on the way stay";

  // Now the directory is there beforehand with a file in it. That is allowed as long as none of
  // the new files is already there.
  std::filesystem::create_directory("out");
  scratch.Write("out/keep.txt", "mine");
  EXPECT_EQ(WriteNewFiles("out", {{"keep.txt", "x"}}), "out/keep.txt exists; only new files are written");
  // The name is 304 characters long, over the 255 that common file systems allow, so the system's
  // own reason appears in the message.
  EXPECT_EQ(WriteNewFiles("out", {{std::string(300, 'n') + ".txt", "x"}}),
            "cannot write out/" + std::string(300, 'n') + ".txt: File name too long");
  EXPECT_FALSE(WriteNewFiles("out", {{"new/a.txt", "a"}, {"b.txt", "b"}}));
  // Reads the two new files and the old one in one go: "a", "b" and the untouched "mine".
  EXPECT_EQ(platform::ReadWholeFile("out/new/a.txt") + platform::ReadWholeFile("out/b.txt") +
                platform::ReadWholeFile("out/keep.txt"),
            "abmine");
}

TEST(UnpackMagazine, PackTakesBackALinePastColumn80AndALoneLineFeedWithANote) {
  platform::ScratchDirectory dir;
  WriteFiles(dir.path() / "src", CleanIssue());
  std::ostringstream out, err;
  ASSERT_TRUE(PackMagazineFile(dir.path() / "src", dir.path() / "M.Dat", "pack", out, err)) << err.str();
  std::string magazine = platform::ReadWholeFile(dir.path() / "M.Dat");
  // The colour code takes no column, so the line draws 81 columns, one past the edge. The second
  // text holds line feeds without a CR before them, which belong to the article line and do not
  // end it.
  const std::string wide = "\x1b[1;30m" + std::string(81, '-'), fed = "one\ntwo\n";
  // The first "first" is in Intro's item 1 and the last "second" in the last item of Promos, so
  // the two changes sit in different files after unpacking.
  magazine.replace(magazine.find("first"), 5, wide);
  magazine.replace(magazine.rfind("second"), 6, fed);
  const UnpackedIssue unpacked = UnpackMagazine(magazine);
  ASSERT_FALSE(unpacked.fault) << unpacked.fault->message;
  ASSERT_FALSE(WriteNewFiles(dir.path() / "again", unpacked.files));
  // In the source a line feed inside a line is written as U+25D9, so that a text editor does not
  // break the line there.
  EXPECT_NE(platform::ReadWholeFile(dir.path() / "again/promos/title-8.txt").find("one\u25d9two\u25d9\n"),
            std::string::npos);
  std::ostringstream again_out, again_err;
  ASSERT_TRUE(PackMagazineFile(dir.path() / "again", dir.path() / "N.Dat", "pack", again_out, again_err))
      << again_err.str();
  EXPECT_TRUE(platform::ReadWholeFile(dir.path() / "N.Dat") == magazine);
  EXPECT_EQ(again_err.str(), (dir.path() / "again/intro/title-1.txt").string() +
                                 ":6: note: line draws 81 columns; past column 80 the writer wraps it onto the next "
                                 "row, which the viewer clears (or, on the page's last row, onto the footer)\n");
  EXPECT_NE(again_out.str().find("checked: no problems, 1 note"), std::string::npos) << again_out.str();
}

// Unpack records the findings a magazine already had, and pack then tells them as notes. The
// allowance must not cover a fault that an author adds later.
TEST(UnpackMagazine, AKeptFindingIsANoteWhileAnAuthorsNewMistakeIsStillRefused) {
  platform::ScratchDirectory dir;
  const std::string magazine =
      Magazine({"Reviews", kM, std::string(31, 't'), "A", "D", kM, "EOS", "Intro", kM, "U", "B", "E", kM, "EOS"});
  const UnpackedIssue unpacked = UnpackMagazine(magazine);
  ASSERT_FALSE(unpacked.fault) << unpacked.fault->message;
  EXPECT_EQ(unpacked.items, 2);
  ASSERT_FALSE(WriteNewFiles(dir.path() / "src", unpacked.files));
  std::ostringstream out, err;
  ASSERT_TRUE(PackMagazineFile(dir.path() / "src", dir.path() / "M.Dat", "pack", out, err)) << err.str();
  // The title's 31 characters are within the 40 of a file name, so the name is not cut.
  const std::string item = (dir.path() / ("src/reviews/" + std::string(31, 't') + ".txt")).string();
  EXPECT_EQ(err.str().substr(0, err.str().find('\n')),
            item + ":1: note: kept as it was: title is 31 characters; only the first 30 are shown");

  const struct {
    const char* name;
    // The path is relative to the scratch directory, and the text replaces the whole file.
    std::string file, text;  // a source written anew
    std::string refusal;     // the start of the line that tells it
  } edits[] = {
      {"a long title of the author's own", "src/intro/u.txt",
       "Title: " + std::string(32, 'u') + "\nAuthor: B\nDescription: E\n\n",
       (dir.path() / "src/intro/u.txt").string() + ":1: title is 32 characters"},
      {"the kept title on another line", "src/reviews/" + std::string(31, 't') + ".txt",
       "Author: A\nTitle: " + std::string(31, 't') + "\nDescription: D\n\n", item + ":2: title is 31 characters"},
  };
  for (const auto& edit : edits) {
    // The old text is put back at the end of the round, so each edit is judged by itself.
    const std::string before = platform::ReadWholeFile(dir.path() / edit.file);
    std::ofstream(dir.path() / edit.file, std::ios::binary) << edit.text;
    std::ostringstream edit_out, edit_err;
    EXPECT_FALSE(PackMagazineFile(dir.path() / "src", dir.path() / "M.Dat", "pack", edit_out, edit_err)) << edit.name;
    // A line feed is put in front of both texts so that the refusal must start a line, be it the
    // first. The text has no "note:" after the line number, so a finding let through as a note
    // does not match.
    EXPECT_NE(("\n" + edit_err.str()).find("\n" + edit.refusal), std::string::npos) << edit.name << "\n"
                                                                                    << edit_err.str();
    // M.Dat still holds the result of the first pack, which equals the magazine; a refused pack
    // must not touch it.
    EXPECT_TRUE(platform::ReadWholeFile(dir.path() / "M.Dat") == magazine) << edit.name;
    std::ofstream(dir.path() / edit.file, std::ios::binary) << before;
  }
}

TEST(UnpackMagazine, TheShippedIssueComesBackByteForByte) {
  const std::string shipped = platform::ReadWholeFile(MOLVANE_SHIPPED_MAGAZINE);
  // Guards against a missing or cut-off file, which could otherwise give a confusing result
  // further down.
  ASSERT_GT(shipped.size(), 100000u);
  const UnpackedIssue unpacked = UnpackMagazine(shipped);
  ASSERT_FALSE(unpacked.fault) << unpacked.fault->message;
  // The list of contents and 41 more files, as many as the items of the section table.
  EXPECT_EQ(unpacked.files.size(), 42u);
  EXPECT_TRUE(Repacked(unpacked) == shipped);
}

// Some layouts have no form in the sources. Unpack must refuse them whole and name the line, since
// writing what it can would lose bytes that pack could not give back.
TEST(UnpackMagazine, WhatTheLayoutCannotHoldIsRefusedAtItsLine) {
  const struct {
    const char* name;
    std::string magazine;
    int line;
    std::string message;
  } cases[] = {
      {"empty file", "", 1, "the file holds no line"},
      {"a Ctrl-Z first", "\x1aIntro\r\n", 1, "the file holds no line"},
      {"CR alone, then CR LF", "Intro\r" + Magazine({kM, "T", "A", "D", kM, "EOS"}), 2,
       "the line ends in CR LF and line 1 in CR alone; the sources keep one line end for the whole file"},
      {"no section", Magazine({"hello", "intro"}), 1, "no line is a section's name (Intro, Articles"},
      {"a section before the first's item marker", Magazine({"Intro", "note", "Promos", kM, "EOS"}), 3,
       "a section begins before section \"Intro\" has its item marker"},
      {"no item marker after a section's name", Magazine({"Intro", "note"}), 1, "no item marker follows"},
      {"the file ends inside an item's header", Magazine({"Intro", kM, "T", "A"}), 2, "the file ends before"},
      {"more items than a section's index holds",
       [] {
         std::vector<std::string> lines = {"Reviews"};
         for (int k = 0; k < 21; ++k) lines.insert(lines.end(), {kM, "T", "A", "D"});
         lines.insert(lines.end(), {kM, "EOS"});
         return Magazine(lines);
       }(),
       82, "item 21 of section \"Reviews\"; the sources hold no more than 20, the most a section's index holds"},
      {"more lines before the first section than pack reads of a file",
       Magazine(std::vector<std::string>(shell::kMaxArticleLines + 4, "")) + Magazine({"Intro", kM, "EOS"}), 1,
       "these lines outside the items are more than the sources hold in one file"},
      {"more bytes after a Ctrl-Z than the sources keep",
       Magazine({"Intro", kM, "EOS"}) + "\x1a" + std::string((1 << 20) + 1, 'z'), 3,
       "more than 1048576 bytes follow the Ctrl-Z"},
      {"an article with no marker after it", Magazine({"Intro", kM, "T", "A", "D", "text"}), 2,
       "this item's article runs to the end of the file"},
  };
  for (const auto& c : cases) {
    const UnpackedIssue unpacked = UnpackMagazine(c.magazine);
    // An ASSERT, because the lines below read the fault, which is there only after a refusal.
    ASSERT_TRUE(unpacked.fault) << c.name;
    // A refusal carries no files, so a caller cannot write out half an issue by mistake.
    EXPECT_TRUE(unpacked.files.empty()) << c.name;
    EXPECT_EQ(unpacked.fault->line, c.line) << c.name;
    EXPECT_EQ(unpacked.fault->message.substr(0, c.message.size()), c.message)
        << c.name << ": " << unpacked.fault->message;
  }
}

}  // namespace
}  // namespace tools
