/*
 * Checks how a terminal's announcements become a colour depth, from three sides. The first test
 * hands DetectColourDepth ready-made announcements, so its results do not depend on the machine.
 * The second compiles terminfo entries, points the environment at them and takes the longer path
 * through AnnouncementFromEnvironment before the same decision. The last covers the option text
 * that can force a depth.
 */
#include "frontends/terminal/colour_depth.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace frontends::terminal {
namespace {

// Gives the depths distinct texts, so EXPECT_STREQ can compare them and a failure prints "256"
// instead of raw bytes. Two depths sharing a text would pass as equal.
const char* Name(ColourDepth d) {
  switch (d) {
    case ColourDepth::k16: return "16";
    case ColourDepth::k16Ink8Paper: return "16 with 8 backgrounds";
    case ColourDepth::k256: return "256";
    case ColourDepth::kTrueColour: return "24-bit";
  }
  return "?";
}

TEST(ColourDepth, FollowsWhatTheTerminalAnnounces) {
  struct Case {
    const char* name;
    TerminalAnnouncement announced;
    // Empty leaves the choice to the announcement; a value overrides it in both directions, down
    // to 16 on a truecolour terminal and up to 24-bit on the console.
    std::optional<ColourDepth> forced;
    ColourDepth expected;
  };
  // A nullopt means that there is no terminfo entry, which differs from an entry without the flag:
  // "xterm-kitty" with nullopt gets 256 colours, while "xterm" with an entry of 8 gets 16. A count
  // between the depths goes down, so 88 gives 16.
  const Case cases[] = {
      {"COLORTERM truecolor", {"truecolor", "xterm-256color", false, 256}, {}, ColourDepth::kTrueColour},
      {"COLORTERM 24bit on an 8-colour entry", {"24bit", "screen", false, 8}, {}, ColourDepth::kTrueColour},
      {"terminfo RGB flag", {"", "xterm-direct", true, 16777216}, {}, ColourDepth::kTrueColour},
      {"TERM -direct without terminfo", {"", "foot-direct", std::nullopt, std::nullopt}, {}, ColourDepth::kTrueColour},
      {"xterm-256color", {"", "xterm-256color", false, 256}, {}, ColourDepth::k256},
      {"tmux-256color", {"", "tmux-256color", false, 256}, {}, ColourDepth::k256},
      {"xterm with an 8-colour entry", {"", "xterm", false, 8}, {}, ColourDepth::k16},
      {"an entry of 88 colours", {"", "rxvt-88color", false, 88}, {}, ColourDepth::k16},
      {"an entry of 16 colours", {"", "screen-16color", false, 16}, {}, ColourDepth::k16},
      {"an unknown name without an entry", {"", "xterm-kitty", std::nullopt, std::nullopt}, {}, ColourDepth::k256},
      {"COLORTERM other value", {"yes", "screen-256color", false, 256}, {}, ColourDepth::k256},
      {"Linux console", {"", "linux", false, 8}, {}, ColourDepth::k16Ink8Paper},
      {"VT220 without an entry", {"", "vt220", std::nullopt, std::nullopt}, {}, ColourDepth::k16},
      {"no TERM", {"", "", std::nullopt, std::nullopt}, {}, ColourDepth::k16},
      {"forced 16 on a truecolour terminal",
       {"truecolor", "xterm-direct", true, 16777216},
       ColourDepth::k16,
       ColourDepth::k16},
      {"forced 24-bit on the console", {"", "linux", false, 8}, ColourDepth::kTrueColour, ColourDepth::kTrueColour},
      {"forced 256", {"truecolor", "xterm", true, 8}, ColourDepth::k256, ColourDepth::k256},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(Name(DetectColourDepth(c.announced, c.forced)), Name(c.expected)) << c.name;
  }
}

// Terminfo entries with the RGB flag and with 8 colours, compiled with tic into a directory of
// the test's own.
TEST(ColourDepth, ReadsTheRgbFlagAndTheColourCountFromTheTerminfoDatabase) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array.
  char dir_template[] = "/tmp/molvane-terminfo-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  {
    // The inner block closes the stream, which flushes the source to disk before tic reads it.
    std::ofstream source(dir + "/entry.src");
    // Capabilities given before use= win over the inherited ones, and "cup@" cancels one. The
    // first entry thus keeps the 256 colours of xterm-256color, and the RGB flag alone must lift
    // it to 24-bit.
    source << "molvane-rgb|test terminal with direct colour,\n\tRGB, use=xterm-256color,\n"
           << "molvane-8|test terminal with 8 colours,\n\tcolors#8, pairs#64, use=xterm-256color,\n"
           << "molvane-nocup|test terminal that cannot place the cursor,\n\tcup@, use=xterm-256color,\n";
  }
  // Without -x, tic drops capabilities outside its standard set, RGB among them.
  ASSERT_EQ(std::system(("tic -x -o " + dir + " " + dir + "/entry.src").c_str()), 0);
  setenv("TERMINFO", dir.c_str(), 1);
  // A "truecolor" inherited from the shell that runs the tests would otherwise decide the rows
  // below.
  setenv("COLORTERM", "", 1);

  struct Case {
    const char* term;
    std::optional<bool> rgb;
    std::optional<int> colours;
    ColourDepth depth;
    std::optional<bool> places_cursor;
  };
  // "dumb" has an entry without a colour count, so its flag is false and its count empty; the
  // unknown name has no entry, and all three answers are empty.
  const Case cases[] = {{"molvane-rgb", true, 256, ColourDepth::kTrueColour, true},
                        {"molvane-8", false, 8, ColourDepth::k16, true},
                        {"molvane-nocup", false, 256, ColourDepth::k256, false},
                        {"dumb", false, std::nullopt, ColourDepth::k16, false},
                        {"xterm-256color", false, 256, ColourDepth::k256, true},
                        {"no-such-terminal-here", std::nullopt, std::nullopt, ColourDepth::k256, std::nullopt}};
  for (const Case& c : cases) {
    setenv("TERM", c.term, 1);
    const TerminalAnnouncement a = AnnouncementFromEnvironment();
    EXPECT_EQ(a.term, c.term);
    EXPECT_EQ(a.terminfo_rgb, c.rgb) << c.term;
    EXPECT_EQ(a.terminfo_colours, c.colours) << c.term;
    EXPECT_STREQ(Name(DetectColourDepth(a)), Name(c.depth)) << c.term;
    EXPECT_EQ(a.terminfo_cursor_addressing, c.places_cursor) << c.term;
  }
  // Later terminfo lookups in this process must not be sent to the directory removed next.
  unsetenv("TERMINFO");
  std::filesystem::remove_all(dir);
}

// Two spellings select 24-bit. A count that is not offered, such as 8, gives an empty result and
// is not rounded to a near depth.
TEST(ColourDepth, ParsesTheOption) {
  EXPECT_EQ(ParseColourDepth("16"), ColourDepth::k16);
  EXPECT_EQ(ParseColourDepth("256"), ColourDepth::k256);
  EXPECT_EQ(ParseColourDepth("24"), ColourDepth::kTrueColour);
  EXPECT_EQ(ParseColourDepth("truecolor"), ColourDepth::kTrueColour);
  EXPECT_EQ(ParseColourDepth("8"), std::nullopt);
}

}  // namespace
}  // namespace frontends::terminal
