/*
 * Checks how key names, keys with a modifier and Ctrl characters turn into BIOS key words, each a
 * pair of character and scan code. The tests are tables run through KeyForName, WordOf and
 * CtrlKey, which give an empty optional where no word exists. They share no state and bind no
 * machine, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "platform/common/keys.h"

namespace platform {
namespace {

// The scan code tells apart keys that give the same character: Enter and Ctrl+m both give 13, but
// with 0x1C and 0x32.
TEST(Keys, NamesGiveTheBiosWords) {
  struct Case {
    const char* name;
    KeyWord word;
  } cases[] = {
      {"Enter", {13, 0x1C}}, {"Esc", {27, 1}},    {"Up", {0, 72}},        {"F1", {0, 59}},
      {"F10", {0, 68}},      {"PgDn", {0, 81}},   {"Ctrl+P", {16, 0x19}}, {"Ctrl+m", {13, 0x32}},
      {"Alt+Q", {0, 16}},    {"a", {'a', 0x1E}},  {"H", {'H', 0x23}},     {";", {';', 0x27}},
      {"]", {']', 0x1B}},    {" ", {' ', 0x39}},  {"?", {'?', 0x35}},     {"F11", {0, 133}},
      {"F12", {0, 134}},     {"Insert", {0, 82}}, {"Delete", {0, 83}},    {"Space", {' ', 0x39}},
  };
  for (const Case& c : cases) {
    const auto word = KeyForName(c.name);
    // Stops the test here, because the next line dereferences the optional.
    ASSERT_TRUE(word) << c.name;
    EXPECT_EQ(*word, c.word) << c.name;
  }
}

TEST(Keys, ModifiersGiveTheEnhancedKeyboardsWords) {
  struct Case {
    const char* name;
    Key key;
    Modifier modifier;
    std::optional<KeyWord> word;
  } cases[] = {
      {"Shift+Up", Key::kUp, Modifier::kShift, KeyWord{0, 72}},
      {"Ctrl+Up", Key::kUp, Modifier::kCtrl, KeyWord{0, 141}},
      {"Alt+Down", Key::kDown, Modifier::kAlt, KeyWord{0, 160}},
      {"Ctrl+Left", Key::kLeft, Modifier::kCtrl, KeyWord{0, 115}},
      {"Ctrl+PgUp", Key::kPgUp, Modifier::kCtrl, KeyWord{0, 132}},
      {"Alt+Delete", Key::kDelete, Modifier::kAlt, KeyWord{0, 163}},
      {"Shift+F1", Key::kF1, Modifier::kShift, KeyWord{0, 84}},
      {"Ctrl+F10", Key::kF10, Modifier::kCtrl, KeyWord{0, 103}},
      {"Alt+F9", Key::kF9, Modifier::kAlt, KeyWord{0, 112}},
      {"Shift+F11", Key::kF11, Modifier::kShift, KeyWord{0, 135}},
      {"Alt+F12", Key::kF12, Modifier::kAlt, KeyWord{0, 140}},
      {"Ctrl+Enter", Key::kEnter, Modifier::kCtrl, KeyWord{10, 0x1C}},
      {"Alt+Enter", Key::kEnter, Modifier::kAlt, std::nullopt},
      {"Shift+Tab", Key::kTab, Modifier::kShift, KeyWord{0, 0x0F}},
      {"Ctrl+Tab", Key::kTab, Modifier::kCtrl, std::nullopt},
      {"Ctrl+Backspace", Key::kBackspace, Modifier::kCtrl, KeyWord{127, 0x0E}},
  };
  for (const Case& c : cases) EXPECT_EQ(WordOf(c.key, c.modifier), c.word) << c.name;
}

// The expected character is the low five bits of the one typed, so case makes no difference: 'P'
// is 0x50 and gives 16, '[' is 0x5B and gives 27.
TEST(Keys, CtrlGivesTheControlCharacterOfLettersAndBrackets) {
  struct Case {
    char c;
    std::optional<KeyWord> word;
  } cases[] = {{'a', KeyWord{1, 0x1E}},   {'P', KeyWord{16, 0x19}}, {'z', KeyWord{26, 0x2C}}, {'[', KeyWord{27, 0x1A}},
               {'\\', KeyWord{28, 0x2B}}, {']', KeyWord{29, 0x1B}}, {'1', std::nullopt},      {';', std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(CtrlKey(c.c), c.word) << c.c;
}

TEST(Keys, UnknownNamesAreRefused) {
  // Names are stricter than CtrlKey: "Ctrl+[" is refused although CtrlKey('[') has a word, and
  // "enter" fails on its case alone.
  for (const char* name : {"F13", "Ctrl+1", "Ctrl+[", "Alt+", "Alt+1", "enter", "\x01", "Shift+A", ""})
    EXPECT_FALSE(KeyForName(name)) << name;
}

}  // namespace
}  // namespace platform
