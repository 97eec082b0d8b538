// Whether the screen can be drawn where the program was started, and what the reader is told.
#include "frontends/terminal/terminal_check.h"

#include <gtest/gtest.h>

namespace frontends::terminal {
namespace {

// Runs WhyNoScreen over a table of situations and compares the whole message, so a change of
// wording there must be repeated here. The rows also fix which reason wins: when neither stream is
// a terminal, only standard input is named.
TEST(TerminalCheck, RefusesWhatCannotShowTheScreenAndSaysWhatToDo) {
  const struct {
    const char* name;
    bool input, output;
    // The rows with {} in the last three places differ only by TERM: "xterm-kitty" must get the
    // same answer as a working terminal, while "dumb" is refused just as it is with false in the
    // last place.
    TerminalAnnouncement announced;
    std::string why;
  } cases[] = {
      {"a terminal", true, true, {"", "xterm-256color", false, 256, true}, ""},
      {"a TERM terminfo does not know", true, true, {"", "xterm-kitty", {}, {}, {}}, ""},
      {"input from a file",
       false,
       true,
       {"", "xterm-256color", false, 256, true},
       "standard input is not a terminal; use --window or --headless"},
      {"output to a file",
       true,
       false,
       {"", "xterm-256color", false, 256, true},
       "standard output is not a terminal; use --window or --headless"},
      {"neither",
       false,
       false,
       {"", "xterm", false, 8, true},
       "standard input is not a terminal; use --window or --headless"},
      {"TERM=dumb",
       true,
       true,
       {"", "dumb", false, {}, false},
       "the terminal (TERM=dumb) cannot place the cursor; use --window or --headless"},
      {"TERM=dumb without its entry",
       true,
       true,
       {"", "dumb", {}, {}, {}},
       "the terminal (TERM=dumb) cannot place the cursor; use --window or --headless"},
      {"an entry without cursor addressing",
       true,
       true,
       {"", "glass-tty", false, {}, false},
       "the terminal (TERM=glass-tty) cannot place the cursor; use --window or --headless"},
      {"no TERM",
       true,
       true,
       {"", "", {}, {}, {}},
       "TERM is not set, so the kind of terminal is unknown; use --window or --headless"},
  };
  // EXPECT_EQ carries on after a mismatch, so one run reports every failing row by its name.
  for (const auto& c : cases) EXPECT_EQ(WhyNoScreen(c.input, c.output, c.announced), c.why) << c.name;
}

}  // namespace
}  // namespace frontends::terminal
