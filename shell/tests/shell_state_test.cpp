/*
 * Pins the table that turns a menu choice into a section name and item count, and the values a new
 * ShellState starts with, so that an unintended edit of either fails here.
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
  } rows[] = {{1, "Intro", 3}, {2, "Articles", 10}, {3, "InterViews", 4},
              {4, "Artworks", 15}, {5, "Reviews", 1}, {6, "Promos", 8}};
  ASSERT_EQ(SectionTable.size(), std::size(rows));
  // Choices count from 1 and the table from 0: choice 4 reads index 3, Artworks with 15 items.
  for (const Row& r : rows) {
    EXPECT_EQ(SectionTable[r.choice - 1].SectionName, r.name) << "entry " << r.choice;
    EXPECT_EQ(SectionTable[r.choice - 1].SectionItemCount, r.count) << "entry " << r.choice;
  }
  EXPECT_EQ(kExitChoice, static_cast<int16_t>(SectionTable.size() + 1)) << "entry 7 has no section";
}

TEST(ShellState, StartValues) {
  const ShellState fresh;
  EXPECT_EQ(fresh.MusicVolume, 255);
  EXPECT_FALSE(fresh.MusicPlaying);
  EXPECT_EQ(fresh.module, nullptr);
  EXPECT_TRUE(fresh.SectionName.empty());
  EXPECT_FALSE(fresh.MagazineFile.open);
}

}  // namespace
}  // namespace shell
