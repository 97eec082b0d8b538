// issue.txt: what new writes reads back as the words it came from, and every fault is named
// at its line (and column, where one character is wrong).
#include "tools/issue/issue_words.h"

#include <gtest/gtest.h>

#include "shell/issue.h"

namespace tools {
namespace {

// The text comes in by value, so the caller's good text stays whole for the next case. Only the
// first match changes. If the line is not there, the expectation fails and replace then throws
// std::out_of_range for npos, so a case cannot run on unspoiled text.
std::string Replaced(std::string text, const std::string& line, const std::string& by) {
  const size_t at = text.find(line);
  EXPECT_NE(at, std::string::npos) << line;
  return text.replace(at, line.size(), by);
}

TEST(IssueWords, TheProgramsOwnWordsComeBackFromTheirText) {
  const std::string text = IssueWordsText(shell::OwnWords());
  const IssueWordsRead read = ParseIssueWords(text, "issue.txt");
  // ASSERT, not EXPECT: the lines below dereference read.words, which is absent when there are
  // faults.
  ASSERT_TRUE(read.faults.empty()) << read.faults[0];
  const shell::IssueWords own = shell::OwnWords();
  EXPECT_EQ(read.words->magazine_name, own.magazine_name);
  EXPECT_EQ(read.words->issue_number, own.issue_number);
  EXPECT_EQ(read.words->ScrollerText, own.ScrollerText);
  for (size_t s = 0; s < 6; ++s) {
    EXPECT_EQ(read.words->sections[s].SectionName, own.sections[s].SectionName) << s;
    EXPECT_EQ(read.words->sections[s].SectionItemCount, own.sections[s].SectionItemCount) << s;
  }
  // Compared as whole strings, so a reader that trims the value after the colon would fail here on
  // entries that start with blanks.
  for (size_t e = 0; e < 7; ++e) {
    EXPECT_EQ(read.words->menu[e].normal, own.menu[e].normal) << "entry " << e + 1 << " with its leading blanks";
    EXPECT_EQ(read.words->menu[e].highlighted, own.menu[e].highlighted) << e;
  }
}

TEST(IssueWords, EveryFaultIsNamedAtItsLine) {
  const std::string good = IssueWordsText(shell::OwnWords());
  const struct {
    const char* name;
    std::string text;
    const char* fault;
  } cases[] = {
      {"a key it does not know", Replaced(good, "number: 2", "numbr: 2"),
       "issue.txt:8:1: \"numbr\" is not a key of issue.txt"},
      {"a line without a colon", Replaced(good, "number: 2", "number 2"), "issue.txt:8: no \"key: value\" here"},
      {"a key twice", good + "name: again\n", "\"name\" again (first on line 7)"},
      {"a key missing", Replaced(good, "section 3 items: 4\n", ""), "issue.txt:1: no \"section 3 items:\" line"},
      {"a first sentence of 44", Replaced(good, "running text 1: m0lvane", "running text 1: xm0lvane"),
       "issue.txt:9: the running text's first sentence is longer than 43 characters"},
      {"21 items", Replaced(good, "section 4 items: 15", "section 4 items: 21"),
       "section 4 has 21 items; the section menu shows 1 to 20"},
      {"items that are no number", Replaced(good, "section 5 items: 1", "section 5 items: one"), "has 0 items"},
      {"a section name too long", Replaced(good, "section 2 name: Articles", "section 2 name: Articles and essays etc"),
       "section 2's name is longer than 20 characters"},
      {"a character code page 437 lacks", Replaced(good, "name: Molvane", "name: Molv\u20acne"), "issue.txt:7:11:"},
      {"a backslash of no escape", Replaced(good, "menu 7: ", "menu 7: \\x"),
       "a backslash that is neither \\e nor \\\\"},
  };
  for (const auto& c : cases) {
    const IssueWordsRead read = ParseIssueWords(c.text, "issue.txt");
    EXPECT_FALSE(read.words) << c.name;
    ASSERT_FALSE(read.faults.empty()) << c.name;
    // Matches a part of the first fault, which lets a case leave out the place or the tail of the
    // message. Further faults from the same text are not looked at.
    EXPECT_NE(read.faults[0].find(c.fault), std::string::npos) << c.name << ": " << read.faults[0];
  }
}

}  // namespace
}  // namespace tools
