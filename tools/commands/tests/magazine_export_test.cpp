// molvane2-tool export: the articles as the viewer shows them, as text and as HTML with
// their colours, the outside text escaped, and the index by section.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/scratch_directory.h"
#include "tools/commands/commands.h"
#include "tools/issue/magazine_export.h"

namespace {

// Two items of the first section; its first article line is never shown. Byte C9h is a box
// corner, ESC[1;31m bright red, and the text holds what HTML must not take as markup.
const std::string kMagazine =
    "Intro\r\n\x15\x1c\r\n"
    "Tags & <b>\r\nAuthor \"A\"\r\nThe first 'one'\r\n"
    "dropped line\r\n"
    "\xC9 plain \x1b[1;31mred</pre><script>\x1b[0m\r\n"
    "\r\n"
    "\x1b[44m \x1b[0mlast\r\n"
    "\x15\x1c\r\n"
    "Second\r\nB\r\nTwo\r\nx\r\nonly line\r\n\x15\x1c\r\n"
    "EOS\r\n";

// Runs one small magazine through the command and compares the text files whole, but the HTML only
// by fragments, so the page's layout may change without breaking the test.
TEST(MagazineExport, WritesEveryArticleAsTextAndHtmlAndAnIndex) {
  platform::ScratchDirectory dir;
  dir.Write("Molvane2.Dat", kMagazine);
  // Named, writable strings, because argv takes char* and the paths must outlive the call.
  std::string source = (dir.path() / "Molvane2.Dat").string(), target = (dir.path() / "out").string();
  char name[] = "export";
  char* argv[] = {name, source.data(), target.data()};
  ASSERT_EQ(tools::RunExportCommand(3, argv), 0);

  // The text form has LF line ends, a "by" before the author, C9h turned into the UTF-8 box corner
  // and the colour sequences gone. Markup characters stay as they are here, since plain text needs
  // no escaping.
  EXPECT_EQ(platform::ReadWholeFile(dir.path() / "out/intro-01.txt"),
            "Tags & <b>\nby Author \"A\"\nThe first 'one'\n\n"
            "\xE2\x95\x94 plain red</pre><script>\n"
            "\n"
            " last\n");
  // The line "x" is the first of the second article, so it is dropped just as "dropped line" is in
  // the first.
  EXPECT_EQ(platform::ReadWholeFile(dir.path() / "out/intro-02.txt"), "Second\nby B\nTwo\n\nonly line\n");

  const std::string html = platform::ReadWholeFile(dir.path() / "out/intro-01.html");
  EXPECT_NE(html.find("<title>Tags &amp; &lt;b&gt; - Molvane #2</title>"), std::string::npos) << html;
  EXPECT_NE(html.find("<p>by Author &quot;A&quot;</p>"), std::string::npos) << html;
  EXPECT_NE(html.find("<p>The first &#39;one&#39;</p>"), std::string::npos) << html;
  // A new span starts where the colour changes: light grey on black up to the sequence, then
  // bright red. The closing tag inside the article has to come out escaped, or it would end the
  // page's preformatted block.
  EXPECT_NE(html.find("<span style=\"color:#aaaaaa;background:#000000\">\xE2\x95\x94 plain </span>"
                      "<span style=\"color:#ff5555;background:#000000\">red&lt;/pre&gt;&lt;script&gt;</span>"),
            std::string::npos)
      << html;
  // A space with a blue background is visible on screen, so it has to keep its own span although
  // it has no glyph.
  EXPECT_NE(html.find("<span style=\"color:#aaaaaa;background:#0000aa\"> </span>"), std::string::npos) << html;
  // The article does contain a raw script tag, so finding none in the page shows that the body was
  // escaped too, not just the title and header lines.
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_EQ(html.find("dropped line"), std::string::npos);

  const std::string index = platform::ReadWholeFile(dir.path() / "out/index.html");
  EXPECT_NE(index.find("<h2>Intro</h2>"), std::string::npos) << index;
  EXPECT_NE(index.find("<a href=\"intro-01.html\">Tags &amp; &lt;b&gt;</a>"), std::string::npos) << index;
  // The index links both forms of an article, the HTML page by its title and the text file beside
  // it.
  EXPECT_NE(index.find("<a href=\"intro-02.txt\">text</a>"), std::string::npos) << index;
  EXPECT_EQ(index.find("Articles"), std::string::npos) << "sections missing from the file are left out";
}

// Three articles are the fewest that give a first, a middle and a last page. At either end the
// missing neighbour is replaced by the contents page.
TEST(MagazineExport, EveryPageFitsAPhoneAndLinksItsNeighboursAndTheIndex) {
  platform::ScratchDirectory dir;
  dir.Write("Molvane2.Dat",
            "Intro\r\n\x15\x1c\r\nOne\r\nA\r\nd\r\n\x15\x1c\r\nTwo\r\nB\r\nd\r\n\x15\x1c\r\nThree\r\nC\r\nd\r\n"
            "\x15\x1c\r\nEOS\r\n");
  std::string source = (dir.path() / "Molvane2.Dat").string(), target = (dir.path() / "out").string();
  char name[] = "export";
  char* argv[] = {name, source.data(), target.data()};
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(tools::RunExportCommand(3, argv), 0);
  ::testing::internal::GetCapturedStdout();
  const struct {
    const char* page;
    std::string previous, next;
  } cases[] = {
      {"intro-01.html", "<a href=\"index.html\">Previous: Contents</a>", "<a href=\"intro-02.html\">Next: Two</a>"},
      {"intro-02.html", "<a href=\"intro-01.html\">Previous: One</a>", "<a href=\"intro-03.html\">Next: Three</a>"},
      {"intro-03.html", "<a href=\"intro-02.html\">Previous: Two</a>", "<a href=\"index.html\">Next: Contents</a>"},
  };
  for (const auto& c : cases) {
    const std::string html = platform::ReadWholeFile(dir.path() / "out" / c.page);
    // The whole navigation bar is matched as one string, which fixes the order of the links and
    // their separators as well as their targets.
    EXPECT_NE(html.find("<nav>" + c.previous + " | <a href=\"index.html\">Contents</a> | " + c.next + "</nav>"),
              std::string::npos)
        << c.page << "\n"
        << html;
  }
  // Without this tag a phone lays the page out at desktop width and shrinks it. The index needs it
  // as much as the article pages.
  for (const char* page : {"intro-01.html", "intro-02.html", "intro-03.html", "index.html"}) {
    EXPECT_NE(platform::ReadWholeFile(dir.path() / "out" / page)
                  .find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
              std::string::npos)
        << page;
  }
}

// "by" is added unless the author's line already has it as a word, at the start or further in.
// "Abby" merely ends in those letters and so still gets the prefix.
TEST(MagazineExport, BylinesSayByOnce) {
  const struct {
    const char* author;
    const char* byline;
  } cases[] = {
      {"Tidewater", "by Tidewater"},
      {"interview by Tidewater", "interview by Tidewater"},
      {"by the crew", "by the crew"},
      {"Verdigris / Lanternfolk", "by Verdigris / Lanternfolk"},
      {"Abby", "by Abby"},
  };
  for (const auto& c : cases) EXPECT_EQ(tools::Byline(c.author), c.byline) << c.author;
}

// Sources that cannot be read and targets that cannot be made give 1; a wrong number of arguments
// gives 2.
TEST(MagazineExport, RefusesWhatItCannotReadOrWrite) {
  platform::ScratchDirectory dir;
  dir.Write("Molvane2.Dat", kMagazine);
  dir.Write("file", "");
  struct Case {
    const char* name;
    std::string source, target;
    int code;
  };
  const Case cases[] = {
      {"no such file", (dir.path() / "missing.Dat").string(), (dir.path() / "out").string(), 1},
      {"a directory as the file", dir.path().string(), (dir.path() / "out").string(), 1},
      {"a file as the directory", (dir.path() / "Molvane2.Dat").string(), (dir.path() / "file").string(), 1},
  };
  // Each case is copied because the table is const and argv needs writable strings.
  for (Case c : cases) {
    char name[] = "export";
    char* argv[] = {name, c.source.data(), c.target.data()};
    EXPECT_EQ(tools::RunExportCommand(3, argv), c.code) << c.name;
  }
  char name[] = "export";
  // This array has no null pointer at its end, so the command must go by argc before it looks at
  // argv[1].
  char* argv[] = {name};
  EXPECT_EQ(tools::RunExportCommand(1, argv), 2);
}

}  // namespace
