/*
 * Feeds key scripts as text to ParseScript and checks the steps, or the error with its line number
 * and message. Nothing is run and no script file is read. A script that breaks the step limit
 * yields no steps at all.
 */
#include <gtest/gtest.h>

#include "app/headless_script.h"

namespace app {
namespace {

// Nine steps come out because "type a b" gives one for each character, the space included, while
// the comment and the blank line give none. The CR before a newline and the indent are dropped.
TEST(HeadlessScript, ParsesEveryCommand) {
  std::optional<ScriptError> error;
  const auto steps = ParseScript(
      "# tour\n"
      "wait 1500\r\n"
      "\n"
      "key Enter\n"
      "  key Alt+Q\n"
      "type a b\n"
      "shot menu.png\n"
      "text menu.txt\n"
      "key Space\n",
      &error);
  ASSERT_FALSE(error);
  ASSERT_EQ(steps.size(), 9u);
  EXPECT_EQ(steps[0].wait_ms, 1500u);
  EXPECT_EQ(steps[1].key, (platform::KeyWord{13, 0x1C}));
  // Alt+Q has no character, so it is told by its scan code alone.
  EXPECT_EQ(steps[2].key, (platform::KeyWord{0, 16}));
  EXPECT_EQ(steps[3].key.character, 'a');
  EXPECT_EQ(steps[4].key.character, ' ');
  EXPECT_EQ(steps[5].key.character, 'b');
  EXPECT_EQ(steps[6].kind, ScriptStep::Kind::kShot);
  EXPECT_EQ(steps[6].file, "menu.png");
  EXPECT_EQ(steps[7].kind, ScriptStep::Kind::kText);
  // Lines are counted in the source, with the comment and the blank line: the text command is the
  // eighth line but the seventh and eighth steps differ from that count.
  EXPECT_EQ(steps[7].line, 8);
  EXPECT_EQ(steps[8].key, (platform::KeyWord{' ', 0x39}));
}

TEST(HeadlessScript, RefusesBadLinesWithTheirNumber) {
  struct Case {
    const char* script;
    int line;
    const char* mentions;
  } cases[] = {
      {"wait 10\nkey F13\n", 2, "F13"},
      {"jump 3\n", 1, "jump"},
      {"wait ten\n", 1, "ten"},
      {"wait -5\n", 1, "-5"},
      {"\n\nshot\n", 3, "file"},
      {"type \x01\n", 1, "code 1"},
      {"wait 4294967295\nkey a\nwait 1\n", 3, "add up to more than 4294967295 ms"},
  };
  for (const Case& c : cases) {
    std::optional<ScriptError> error;
    ParseScript(c.script, &error);
    ASSERT_TRUE(error) << c.script;
    EXPECT_EQ(error->line, c.line) << c.script;
    EXPECT_NE(error->message.find(c.mentions), std::string::npos) << error->message;
  }
}

// What a run holds grows with its steps: a script may have kMaxScriptSteps of them, and the
// line that would add one more is refused.
TEST(HeadlessScript, HoldsAtMostTheLimitOfSteps) {
  // One line that fills the limit exactly, as each typed character is a step.
  const std::string full = "type " + std::string(kMaxScriptSteps, 'a') + "\n";
  struct Case {
    const char* name;
    std::string script;
    size_t steps;  // 0: refused at line 2
  } cases[] = {
      {"exactly the limit", full, kMaxScriptSteps},
      {"one step more", full + "wait 1\n", 0},
      {"one typed character more", "wait 1\n" + full, 0},
  };
  for (const Case& c : cases) {
    std::optional<ScriptError> error;
    const auto steps = ParseScript(c.script, &error);
    EXPECT_EQ(steps.size(), c.steps) << c.name;
    if (c.steps != 0) {
      EXPECT_FALSE(error) << c.name;
      continue;
    }
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(error->line, 2) << c.name;
    EXPECT_EQ(error->message, "the script has more than 1048576 steps") << c.name;
  }
}

}  // namespace
}  // namespace app
