// F12's screenshots: the PNG the headless `shot` writes, under a new name each time, through
// the file claimed for it and never through its name.
#include "frontends/screenshots.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "frontends/png_writer.h"
#include "frontends/vga_renderer.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"

namespace frontends {
namespace {

namespace fs = std::filesystem;

TEST(Screenshots, WriteTheHeadlessPictureAndNeverReplaceAFile) {
  platform::ScratchDirectory dir;
  platform::TestMachine t;
  t.pc.vga.memory[0] = 'M';
  t.pc.vga.memory[1] = 0x1F;
  ASSERT_TRUE(WritePng("headless.png", RenderScreen(t.pc), nullptr));
  fs::create_directory("shots");
  Screenshots shots("shots");
  std::set<std::string> told;  // what the reader sees at once: the name of the file saved
  for (int i = 0; i < 3; ++i) told.insert(shots.Take(t.pc));  // within a second or two: the same stamp
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator("shots")) {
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

// What another program does to the claimed name between the claim and the write.
TEST(Screenshots, AFileThatTakesTheClaimedNameIsLeftAsItWas) {
  struct Case {
    const char* name;
    void (*meddle)(const std::string& claimed);
    bool shot_kept;  // the picture is under the claimed name afterwards
  };
  const Case cases[] = {
      {"nobody", [](const std::string&) {}, true},
      {"a file renamed into place",
       [](const std::string& claimed) {
         std::ofstream("theirs") << "their file";
         fs::rename("theirs", claimed);
       },
       false},
      {"the claimed file removed and another made",
       [](const std::string& claimed) {
         fs::remove(claimed);
         std::ofstream(claimed) << "their file";
       },
       false},
  };
  platform::TestMachine t;
  t.pc.vga.memory[0] = 'S';
  for (const Case& c : cases) {
    platform::ScratchDirectory dir;
    ASSERT_TRUE(WritePng("headless.png", RenderScreen(t.pc), nullptr));
    Screenshots shots("");
    std::optional<ClaimedFile> file = shots.Claim();
    ASSERT_TRUE(file) << c.name;
    const std::string path = file->path();
    c.meddle(path);
    shots.Write(std::move(*file), t.pc);
    ASSERT_EQ(shots.notes().size(), 1u) << c.name;
    if (c.shot_kept) {
      EXPECT_EQ(platform::ReadWholeFile(path), platform::ReadWholeFile("headless.png")) << c.name;
      EXPECT_EQ(shots.notes()[0], "screenshot " + path) << c.name;
    } else {
      EXPECT_EQ(platform::ReadWholeFile(path), "their file") << c.name;
      EXPECT_EQ(shots.notes()[0],
                "the screenshot " + path + " was lost: another file took its name before it was written")
          << c.name;
    }
  }
}

}  // namespace
}  // namespace frontends
