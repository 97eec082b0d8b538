/*
 * Pins constants and start values of the shell: the section table, the key codes and a fresh
 * ShellState. Expected values are written out as literals, so a changed constant shows up here
 * even where the code that uses it stays consistent with it.
 */
#include "shell/shell_state.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(ShellState, SectionTableTiesMenuEntriesToSections) {
  struct Row {
    int16_t choice;
    const char* name;
    int16_t count;
  } rows[] = {{1, "Intro", 3},     {2, "Articles", 10}, {3, "InterViews", 4},
              {4, "Artworks", 15}, {5, "Reviews", 1},   {6, "Promos", 8}};
  // Stops the test on a size mismatch, since the loop below would index past the end of a shorter
  // table.
  ASSERT_EQ(SectionTable.size(), std::size(rows));
  for (const Row& r : rows) {
    // Choices count from 1 and the table from 0: choice 4, "Artworks", is read at index 3.
    EXPECT_EQ(SectionTable[r.choice - 1].SectionName, r.name) << "entry " << r.choice;
    EXPECT_EQ(SectionTable[r.choice - 1].SectionItemCount, r.count) << "entry " << r.choice;
  }
  EXPECT_EQ(kExitChoice, static_cast<int16_t>(SectionTable.size() + 1)) << "entry 7 has no section";
}

// Each code the shell reacts to, and the other key that gives the same code: as a character,
// or as the second code of an extended key.
TEST(ShellState, KeyCodesComeFromTheirKeysAndTheirTwins) {
  using platform::Key;
  using platform::Modifier;
  struct Row {
    const char* name;
    uint8_t code;
    int expected;
    uint8_t twin;
  } rows[] = {
      {"Enter / Ctrl+M", kKeyEnter, 13, platform::CtrlKey('m')->character},
      {"Ctrl+P / Alt+Q", kKeyCtrlP, 16, platform::AltLetter('q')->scan_code},
      {"Esc / Ctrl+[", kKeyEsc, 27, platform::CtrlKey('[')->character},
      {"F1 / ;", kKeyF1, 59, platform::KeyForCharacter(';')->character},
      {"Home / G", kKeyHome, 71, platform::KeyForCharacter('G')->character},
      {"Up / H", kKeyUp, 72, platform::KeyForCharacter('H')->character},
      {"PgUp / I", kKeyPgUp, 73, platform::KeyForCharacter('I')->character},
      {"End / O", kKeyEnd, 79, platform::KeyForCharacter('O')->character},
      {"Down / P", kKeyDown, 80, platform::KeyForCharacter('P')->character},
      {"PgDn / Q", kKeyPgDn, 81, platform::KeyForCharacter('Q')->character},
      {"[ / Shift+F8", kKeyOpenBracket, 91, platform::WordOf(Key::kF8, Modifier::kShift)->scan_code},
      {"] / Shift+F10", kKeyCloseBracket, 93, platform::WordOf(Key::kF10, Modifier::kShift)->scan_code},
      {"p / Alt+F9", kKeyLowerP, 112, platform::WordOf(Key::kF9, Modifier::kAlt)->scan_code},
      {"s / Ctrl+Left", kKeyLowerS, 115, platform::WordOf(Key::kLeft, Modifier::kCtrl)->scan_code},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.code, r.expected) << r.name;
    // The twin comes from the platform's key functions, so this checks the clash itself: "P" has
    // to give 80, the code of Down.
    EXPECT_EQ(r.twin, r.expected) << r.name;
  }
}

TEST(ShellState, StartValues) {
  // A separate object, so values that other code has put into the shared state cannot affect the
  // checks.
  const ShellState fresh;
  EXPECT_EQ(fresh.MusicVolume, 255);
  EXPECT_FALSE(fresh.MusicPlaying);
  EXPECT_EQ(fresh.module, nullptr);
  EXPECT_TRUE(fresh.SectionName.empty());
  EXPECT_FALSE(fresh.MagazineFile.open);
}

}  // namespace
}  // namespace shell
