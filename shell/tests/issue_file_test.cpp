// The issue file: what build writes comes back whole, what is damaged is refused with its
// reason, and the magazine reads it through DOS beside its other files.
#include "shell/issue_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"
#include "shell/issue.h"

namespace shell {
namespace {

// The span only points into the string, so the string must outlive the parse; the callers here
// pass named strings, not temporaries.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Starts from the program's own words and changes a few, so a test can tell replaced entries from
// kept ones. Both sentences fit their places, which is why the result of LayOutScroller can be
// dereferenced unchecked. The one picture, number 4, gets the common six-byte header and then a
// 'K' that marks it as the issue's.
IssueData ThirdIssue() {
  IssueData data;
  data.words = OwnWords();
  data.words->magazine_name = "Kelpie";
  data.words->issue_number = "3";
  data.words->ScrollerText = *LayOutScroller("kelpie issue #3", "tides");
  data.words->sections[0] = {"News", 2};
  data.words->menu[0].normal = "\x1b[36mnews";
  data.pictures[4].emplace();
  std::memcpy(data.pictures[4]->bytes.data(), screen::kPictureHeader.data(), 6);
  data.pictures[4]->bytes[6] = 'K';
  return data;
}

// The first sentence starts at 24 and the second at 24 + 43 + 25 = 92; the blank read after each
// shows that the padding came back too. Section 6 was left alone and must still be "Promos", and
// the pictures not in the issue must come back absent, not empty.
TEST(IssueFile, WhatIsWrittenComesBackWhole) {
  const std::string bytes = IssueFileBytes(ThirdIssue());
  std::string fault;
  const std::optional<IssueData> read = ParseIssueFile(Bytes(bytes), fault);
  ASSERT_TRUE(read) << fault;
  EXPECT_EQ(read->words->magazine_name, "Kelpie");
  EXPECT_EQ(read->words->issue_number, "3");
  EXPECT_EQ(read->words->ScrollerText.substr(24, 16), "kelpie issue #3 ");
  EXPECT_EQ(read->words->ScrollerText.substr(92, 6), "tides ");
  EXPECT_EQ(read->words->sections[0].SectionName, "News");
  EXPECT_EQ(read->words->sections[0].SectionItemCount, 2);
  EXPECT_EQ(read->words->sections[5].SectionName, "Promos");
  EXPECT_EQ(read->words->menu[0].normal, "\x1b[36mnews");
  for (size_t i = 0; i < screen::kPictureCount; ++i) EXPECT_EQ(read->pictures[i].has_value(), i == 4) << i;
  EXPECT_EQ(read->pictures[4]->bytes, ThirdIssue().pictures[4]->bytes);
  EXPECT_EQ(IssueFileBytes(IssueData{}), "MVIS") << "no words and no pictures";
}

// The cut-and-paste cases rely on the layout: four bytes of magic, then the words, then the
// picture as the last chunk. Dropping the final byte therefore cuts the picture, and the bytes
// from 4 up to "PICT" are the whole words chunk. A chunk opens with a four-letter tag and four
// more bytes, so the picture's number is its ninth byte; the numbers run from 0 to 8, which makes
// 9 the first one refused.
TEST(IssueFile, RefusesWhatIsDamagedWithItsReason) {
  const std::string good = IssueFileBytes(ThirdIssue());
  // Changes one thing in otherwise good words and writes them out again, so the chunks stay well
  // formed and only the content can be the reason for the refusal. It depends on IssueFileBytes
  // writing the words without checking them.
  auto with_words = [](auto change) {
    IssueData data = ThirdIssue();
    change(*data.words);
    return IssueFileBytes(data);
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "does not start with MVIS"},
      {"another magic", "MVIZ", "does not start with MVIS"},
      {"cut inside a picture", good.substr(0, good.size() - 1), "ends inside a chunk"},
      {"an unknown chunk", good + "JUNK" + std::string(4, '\0'), "neither WORD nor PICT"},
      {"the words twice", good + good.substr(4, good.find("PICT") - 4), "words twice"},
      {"a picture twice", good + good.substr(good.find("PICT")), "ArticlePicture twice"},
      {"a tenth picture", "MVIS" + good.substr(good.find("PICT"), 8) + '\x09' + good.substr(good.find("PICT") + 9),
       "not one of the nine"},
      {"no name", with_words([](IssueWords& w) { w.magazine_name.clear(); }), "name is empty"},
      {"a number of nine characters", with_words([](IssueWords& w) { w.issue_number = "123456789"; }),
       "number is longer than 8"},
      {"a running text of 191", with_words([](IssueWords& w) { w.ScrollerText.pop_back(); }), "not 192"},
      {"21 items", with_words([](IssueWords& w) { w.sections[2].SectionItemCount = 21; }),
       "section 3 has 21 items; the section menu shows 1 to 20"},
      {"no items", with_words([](IssueWords& w) { w.sections[2].SectionItemCount = 0; }), "has 0 items"},
      {"a section name of 21", with_words([](IssueWords& w) { w.sections[1].SectionName = std::string(21, 'a'); }),
       "section 2's name is longer than 20"},
      {"a section called EOS", with_words([](IssueWords& w) { w.sections[1].SectionName = "EOS"; }), "EOS"},
      {"two sections of one name", with_words([](IssueWords& w) { w.sections[3].SectionName = "News"; }),
       "section 4 has the name of section 1"},
      {"a line end in a menu text", with_words([](IssueWords& w) { w.menu[6].highlighted += "\r"; }),
       "menu entry 7's highlighted text holds a control character"},
  };
  for (const Case& c : cases) {
    std::string fault;
    EXPECT_FALSE(ParseIssueFile(Bytes(c.bytes), fault)) << c.name;
    // Only a part of the message is compared, so each `reason` must be specific enough to tell its
    // case from the others.
    EXPECT_NE(fault.find(c.reason), std::string::npos) << c.name << ": " << fault;
  }
}

// Sentences of exactly 43 and 52 characters fill their places, and 24 + 43 + 25 + 52 + 48 makes
// 192. One character more in either is refused, not cut.
TEST(IssueFile, LaysOutTheRunningTextInItsPlaces) {
  const std::optional<std::string> text = LayOutScroller(std::string(43, 'a'), std::string(52, 'b'));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, std::string(24, ' ') + std::string(43, 'a') + std::string(25, ' ') + std::string(52, 'b') +
                       std::string(48, ' '));
  EXPECT_FALSE(LayOutScroller(std::string(44, 'a'), "")) << "a first sentence of 44";
  EXPECT_FALSE(LayOutScroller("", std::string(53, 'b'))) << "a second sentence of 53";
}

// LoadIssue returns true for a fault, so a missing file counts as success and leaves the program's
// own words and pictures in use. Those must be checked before the file is written, because loading
// it replaces what `issue` holds. Comparing addresses shows whether a picture is the program's
// own.
TEST(IssueFile, TheMagazineReadsItFromItsDirectoryAndUsesIt) {
  platform::ScratchDirectory dir;
  platform::TestMachine pc;
  std::string fault;
  EXPECT_FALSE(LoadIssue(fault)) << "none there";
  EXPECT_EQ(issue.sections[0].SectionName, "Intro") << "the program's own";
  EXPECT_EQ(&screen::ArticlePicture(), screen::FindPicture("ArticlePicture"));

  dir.Write("MOLVANE2.ISS", IssueFileBytes(ThirdIssue()));
  EXPECT_FALSE(LoadIssue(fault)) << fault;
  EXPECT_EQ(issue.sections[0].SectionName, "News");
  EXPECT_EQ(issue.sections[0].SectionItemCount, 2);
  EXPECT_EQ(issue.menu[0].normal, "\x1b[36mnews");
  EXPECT_EQ(issue.ScrollerText.substr(24, 15), "kelpie issue #3");
  EXPECT_EQ(screen::ArticlePicture().bytes[6], 'K');
  EXPECT_EQ(&screen::TitlePicture(), screen::FindPicture("TitlePicture")) << "a picture it lacks is the program's";

  // One byte after the magic is too short to open a chunk, so this file must be refused with the
  // file's name and the reason.
  dir.Write("MOLVANE2.ISS", "MVIS?");
  EXPECT_TRUE(LoadIssue(fault));
  EXPECT_EQ(fault, "Molvane2.Iss is damaged: it ends inside a chunk");
}

}  // namespace
}  // namespace shell
