// F12's screenshots: the PNG the headless `shot` writes, under a new name each time.
#include "frontends/screenshots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "frontends/png_writer.h"
#include "frontends/vga_renderer.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"

namespace frontends {
namespace {

TEST(Screenshots, WriteTheHeadlessPictureAndNeverReplaceAFile) {
  platform::ScratchDirectory dir;
  platform::TestMachine t;
  t.pc.vga.memory[0] = 'M';
  t.pc.vga.memory[1] = 0x1F;
  ASSERT_TRUE(WritePng("headless.png", RenderScreen(t.pc), nullptr));
  std::filesystem::create_directory("shots");
  Screenshots shots("shots");
  std::set<std::string> told;  // what the reader sees at once: the name of the file saved
  for (int i = 0; i < 3; ++i) told.insert(shots.Take(t.pc));  // within a second or two: the same stamp
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("shots")) {
    names.insert("saved " + entry.path().filename().string());
    EXPECT_EQ(platform::ReadWholeFile(entry.path()), platform::ReadWholeFile("headless.png")) << entry.path();
  }
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(told, names);
  ASSERT_EQ(shots.notes().size(), 3u);
  EXPECT_EQ(shots.notes()[0].rfind("screenshot shots/molvane2-", 0), 0u) << shots.notes()[0];

  Screenshots nowhere("no-such-directory");
  EXPECT_EQ(nowhere.Take(t.pc), "no screenshot saved: No such file or directory");
  ASSERT_EQ(nowhere.notes().size(), 1u);
  EXPECT_EQ(nowhere.notes()[0].rfind("cannot write a screenshot as no-such-directory/molvane2-", 0), 0u)
      << nowhere.notes()[0];
}

}  // namespace
}  // namespace frontends
