/*
 * Checks the lookup from key names to BIOS key words, each a character byte and a scan code.
 */
#include <gtest/gtest.h>

#include "platform/pc/keys.h"

namespace platform::pc {
namespace {

TEST(Keys, NamesGiveTheBiosWords) {
  struct Case {
    const char* name;
    // Extended keys have character 0. Ctrl+m and Enter share character 13 and differ only in scan
    // code.
    KeyWord word;
  } cases[] = {
      {"Enter", {13, 0x1C}}, {"Esc", {27, 1}},    {"Up", {0, 72}},     {"F1", {0, 59}},     {"F10", {0, 68}},
      {"PgDn", {0, 81}},     {"Ctrl+P", {16, 0x19}}, {"Ctrl+m", {13, 0x32}}, {"Alt+Q", {0, 16}}, {"a", {'a', 0x1E}},
      {"H", {'H', 0x23}},    {";", {';', 0x27}},  {"]", {']', 0x1B}},  {" ", {' ', 0x39}}, {"?", {'?', 0x35}},
  };
  for (const Case& c : cases) {
    const auto word = KeyForName(c.name);
    ASSERT_TRUE(word) << c.name;
    EXPECT_EQ(*word, c.word) << c.name;
  }
}

// Names are case-sensitive, so "enter" fails although "Enter" works.
TEST(Keys, UnknownNamesAreRefused) {
  for (const char* name : {"F11", "Ctrl+1", "Alt+", "enter", "\x01", "Shift+A", ""})
    EXPECT_FALSE(KeyForName(name)) << name;
}

}  // namespace
}  // namespace platform::pc
