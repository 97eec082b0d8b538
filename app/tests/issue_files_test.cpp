// Where a run finds the issue and keeps SOUND.CFG, and how the sound choice reaches the
// model's DOS.
#include "app/issue_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/platform.h"
#include "platform/dos/dos.h"
#include "platform/testing/read_only_mount.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"

namespace app {
namespace {

namespace fs = std::filesystem;

class IssueFilesTest : public ::testing::Test {
 protected:
  // A tree: an installed PREFIX (bin, share/molvane2 with the files), a build directory with
  // the program and the files, an empty directory, and a home.
  IssueFilesTest() {
    for (const char* d : {"prefix/bin", "prefix/share/molvane2", "build", "empty", "home"})
      fs::create_directories(root() / d);
    for (const char* d : {"prefix/share/molvane2", "build"}) {
      std::ofstream(root() / d / "Molvane2.Dat") << "x";
      std::ofstream(root() / d / "molvane2.dsm") << "x";  // found as DOS finds it, in any case
    }
  }
  fs::path root() const { return dir_.path(); }
  std::string at(const char* d) const { return (root() / d).string(); }

  platform::ScratchDirectory dir_;
};

TEST_F(IssueFilesTest, SearchesTheOptionOrTheCurrentTheProgramsAndTheInstalledDirectory) {
  struct Case {
    const char* name;
    const char *option, *current, *program;
    const char* issue;  // nullptr: not found
  };
  const Case cases[] = {
      {"the current directory first", nullptr, "build", "prefix/bin", "build"},
      {"then the program's directory", nullptr, "empty", "build", "build"},
      {"then the installed data directory", nullptr, "empty", "prefix/bin", "prefix/share/molvane2"},
      {"--issue alone", "build", "prefix/share/molvane2", "prefix/bin", "build"},
      {"--issue without the files", "empty", "build", "build", nullptr},
      {"nowhere", nullptr, "empty", "home", nullptr},
  };
  for (const Case& c : cases) {
    IssuePlaces places;
    if (c.option) places.option = at(c.option);
    places.current = at(c.current);
    places.program = at(c.program);
    places.home = at("home");
    std::string error;
    const auto found = FindIssue(places, &error);
    if (!c.issue) {
      EXPECT_FALSE(found) << c.name;
      continue;
    }
    ASSERT_TRUE(found) << c.name << ": " << error;
    EXPECT_EQ(found->issue, at(c.issue)) << c.name;
  }
}

TEST_F(IssueFilesTest, NamesTheMissingFilesAndEveryDirectoryLookedIn) {
  std::ofstream(root() / "empty" / "Molvane2.Dat") << "x";
  IssuePlaces places;
  places.current = at("empty");
  places.program = at("home");
  std::string error;
  ASSERT_FALSE(FindIssue(places, &error));
  EXPECT_NE(error.find(at("empty") + " (the current directory): Molvane2.DSM missing"), std::string::npos) << error;
  EXPECT_NE(error.find(at("home") + " (the program's directory): Molvane2.Dat and Molvane2.DSM missing"),
            std::string::npos)
      << error;
  EXPECT_NE(error.find((root() / "share/molvane2").string() + " (the installed data directory): no such directory"),
            std::string::npos)
      << error;
}

TEST_F(IssueFilesTest, KeepsSoundCfgBesideTheFilesUnlessInstalled) {
  struct Case {
    const char* name;
    const char* current;
    const char* config_home;
    const char* user;
  };
  const Case cases[] = {
      {"a build directory", "build", nullptr, "build"},
      {"installed: XDG_CONFIG_HOME", "prefix/share/molvane2", "home/xdg", "home/xdg/molvane2"},
      {"installed: a relative XDG_CONFIG_HOME is ignored", "prefix/share/molvane2", "relative", "home/.config/molvane2"},
      {"installed: ~/.config", "prefix/share/molvane2", nullptr, "home/.config/molvane2"},
  };
  for (const Case& c : cases) {
    IssuePlaces places;
    places.current = at(c.current);
    places.program = at("prefix/bin");
    places.home = at("home");
    if (c.config_home) places.config_home = std::string(c.config_home) == "relative" ? "relative" : at(c.config_home);
    std::string error;
    const auto found = FindIssue(places, &error);
    ASSERT_TRUE(found) << c.name << ": " << error;
    EXPECT_EQ(found->user, at(c.user)) << c.name;
    EXPECT_TRUE(fs::is_directory(found->user)) << c.name << ": made when missing";
  }
}

// Read-only two ways: the write permission taken away (not for root, who may write there
// all the same), and a read-only mount, which holds for root too.
TEST_F(IssueFilesTest, AReadOnlyIssueDirectoryKeepsSoundCfgInTheConfigDirectory) {
  auto user_directory = [this] {
    IssuePlaces places;
    places.current = at("build");
    places.home = at("home");
    std::string error;
    const auto found = FindIssue(places, &error);
    return found ? found->user : "not found: " + error;
  };
  int runs = 0;
  if (geteuid() != 0) {
    fs::permissions(root() / "build", fs::perms::owner_write, fs::perm_options::remove);
    const std::string user = user_directory();
    fs::permissions(root() / "build", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(user, at("home/.config/molvane2")) << "without the write permission";
    ++runs;
  }
  std::string no_mount;
  if (const auto user = platform::OnReadOnlyMount(root() / "build", user_directory, &no_mount)) {
    EXPECT_EQ(*user, at("home/.config/molvane2")) << "on a read-only mount";
    ++runs;
  }
  if (runs == 0) GTEST_SKIP() << "root, and no read-only mount can be made here: " << no_mount;
}

// The sound choice as the magazine sees it through DOS: the setup asks when SOUND.CFG cannot
// be read, and card None is the first byte 0.
TEST_F(IssueFilesTest, SetUpAgainRemovesSoundCfgAndNoneStandsInForIt) {
  std::ofstream(root() / "build" / "SOUND.CFG") << "\x04" << std::string(7, '\x01');
  const IssueDirectories directories{at("build"), at("build")};
  auto first_byte = [] {
    const auto h = platform::dos::OpenFile("SOUND.CFG", platform::DosOpenMode::kRead);
    if (!h.ok()) return -1;
    uint8_t b = 0xFF;
    platform::dos::ReadFile(static_cast<uint16_t>(h.value), &b, 1);
    platform::dos::CloseFile(static_cast<uint16_t>(h.value));
    return int{b};
  };
  {
    platform::TestMachine t;
    UseIssue(t.pc, directories, SoundChoice::kNone);
    EXPECT_EQ(first_byte(), 0);
    EXPECT_TRUE(fs::exists(root() / "build" / "SOUND.CFG"));
  }
  {
    platform::TestMachine t;
    UseIssue(t.pc, directories, SoundChoice::kAsSetUp);
    EXPECT_EQ(first_byte(), 4);
  }
  {  // an installed issue: SOUND.CFG beside its files is not the user's, and is kept
    platform::TestMachine t;
    UseIssue(t.pc, IssueDirectories{at("build"), at("home")}, SoundChoice::kSetUpAgain);
    EXPECT_EQ(first_byte(), -1);
    EXPECT_TRUE(fs::exists(root() / "build" / "SOUND.CFG"));
  }
  {
    platform::TestMachine t;
    UseIssue(t.pc, directories, SoundChoice::kSetUpAgain);
    EXPECT_EQ(first_byte(), -1);
    EXPECT_FALSE(fs::exists(root() / "build" / "SOUND.CFG"));
  }
}

}  // namespace
}  // namespace app
