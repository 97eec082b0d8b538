// Where a run finds the issue and keeps SOUND.CFG, and how the sound choice reaches the
// model's DOS.
#include "app/issue_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/dos/dos.h"
#include "platform/platform.h"
#include "platform/testing/read_only_mount.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The test framework builds a new fixture for each test, so a test may change permissions or add
// files in its tree without touching another's.
class IssueFilesTest : public ::testing::Test {
 protected:
  // A tree: an installed PREFIX (bin, share/molvane2 with the files), a build directory with
  // the program and the files, an empty directory, and a home.
  IssueFilesTest() {
    for (const char* d : {"prefix/bin", "prefix/share/molvane2", "build", "empty", "home", "text", "music"})
      fs::create_directories(root() / d);
    // These two directories hold one file each, for the searches that must accept an incomplete
    // issue.
    std::ofstream(root() / "text" / "Molvane2.Dat") << "x";
    std::ofstream(root() / "music" / "MOLVANE2.DSM") << "x";
    for (const char* d : {"prefix/share/molvane2", "build"}) {
      // The unnamed stream is destroyed at the end of the statement, which closes the file, so its
      // one byte is on disk before the search looks.
      std::ofstream(root() / d / "Molvane2.Dat") << "x";
      std::ofstream(root() / d / "molvane2.dsm") << "x";  // found as DOS finds it, in any case
    }
  }
  fs::path root() const { return dir_.path(); }
  // Gives the full path as a string, the form that IssuePlaces takes and FindIssue returns.
  std::string at(const char* d) const { return (root() / d).string(); }

  platform::ScratchDirectory dir_;
};

TEST_F(IssueFilesTest, SearchesTheOptionOrTheCurrentTheProgramsAndTheInstalledDirectory) {
  struct Case {
    const char* name;
    // A null option leaves places.option empty, which means a search; the other two are names
    // within the tree.
    const char *option, *current, *program;
    const char* issue;  // nullptr: not found
  };
  const Case cases[] = {
      {"the current directory first", nullptr, "build", "prefix/bin", "build"},
      {"then the program's directory", nullptr, "empty", "build", "build"},
      {"then the installed data directory", nullptr, "empty", "prefix/bin", "prefix/share/molvane2"},
      {"--issue alone", "build", "prefix/share/molvane2", "prefix/bin", "build"},
      {"--issue without the files", "empty", "build", "build", nullptr},
      {"--issue that does not exist", "nothing", "build", "build", nullptr},
      {"--issue with the magazine file alone", "text", "build", "build", "text"},
      {"--issue with the module alone", "music", "build", "build", "music"},
      {"the first that holds the magazine file", nullptr, "text", "build", "text"},
      {"the first that holds the module", nullptr, "empty", "music", "music"},
      {"nowhere", nullptr, "empty", "home", nullptr},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so a place that is not set stays empty, which stands for unknown.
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
    // Only these two directories were given both files; "text" and "music" must be found yet
    // reported as incomplete.
    const bool complete = std::string(c.issue) == "build" || std::string(c.issue) == "prefix/share/molvane2";
    EXPECT_EQ(found->incomplete.empty(), complete) << c.name << ": " << found->incomplete;
  }
}

TEST_F(IssueFilesTest, RefusedWhenNoDirectoryHoldsEitherFileAndNamesEveryDirectoryLookedIn) {
  IssuePlaces places;
  places.current = at("empty");
  // The installed directory is worked out from this one: the program in root/home makes root the
  // PREFIX, so root/share/molvane2 is looked in too. The tree has no such directory, which gives
  // the third line its different reason.
  places.program = at("home");
  std::string error;
  ASSERT_FALSE(FindIssue(places, &error));
  EXPECT_EQ(error,
            "the issue's files Molvane2.Dat and Molvane2.DSM were not found; looked in:\n"
            "  " +
                at("empty") +
                " (the current directory): Molvane2.Dat and Molvane2.DSM missing\n"
                "  " +
                at("home") +
                " (the program's directory): Molvane2.Dat and Molvane2.DSM missing\n"
                "  " +
                (root() / "share/molvane2").string() +
                " (the installed data directory): no such directory\n"
                "Start molvane2 with --issue DIR, or from the directory that holds them.");
}

// The issue's directory lacks a file: the run goes on to meet the magazine's own failure, and
// the note names only what is missing there, with every directory looked in.
TEST_F(IssueFilesTest, AnIncompleteIssueNamesOnlyWhatIsMissingAndTheDirectoriesLookedIn) {
  struct Case {
    const char* name;
    const char *option, *current, *program;
    std::string incomplete;
  };
  // The list of places ends where the search ended. With --issue that is one line; in the second
  // case "music" is accepted as the program's directory, so the installed one is not named.
  const Case cases[] = {
      {"--issue without the module", "text", "build", "build",
       "the issue's directory " + at("text") + " is incomplete (Molvane2.DSM missing); looked in:\n  " + at("text") +
           " (--issue): Molvane2.DSM missing"},
      {"found after an empty directory", nullptr, "empty", "music",
       "the issue's directory " + at("music") + " is incomplete (Molvane2.Dat missing); looked in:\n  " + at("empty") +
           " (the current directory): Molvane2.Dat and Molvane2.DSM missing\n  " + at("music") +
           " (the program's directory): Molvane2.Dat missing"},
  };
  for (const Case& c : cases) {
    IssuePlaces places;
    if (c.option) places.option = at(c.option);
    places.current = at(c.current);
    places.program = at(c.program);
    std::string error;
    const auto found = FindIssue(places, &error);
    ASSERT_TRUE(found) << c.name << ": " << error;
    EXPECT_EQ(found->incomplete, c.incomplete) << c.name;
  }
}

// The child's answer when the test runs as root: as nobody, to whom the modes apply.
std::string AsAnOrdinaryUser(const std::function<std::string()>& look) {
  // Root passes over the permission bits, so only root needs the detour below; anyone else can
  // look directly.
  if (geteuid() != 0) return look();
  int out[2];
  if (pipe(out) != 0) return "no pipe";
  // A child gives up root for good, while the test process keeps it for the clean-up and the cases
  // that follow.
  const pid_t child = fork();
  if (child == 0) {
    // The child only writes and the parent only reads, so each closes the end it does not use.
    close(out[0]);
    // The group goes first: once the user is no longer root, setgid would be refused.
    std::string answer = setgid(65534) == 0 && setuid(65534) == 0 ? look() : "cannot become nobody";
    // _exit leaves without the exit handlers and without flushing the copied output buffers, which
    // belong to the parent's test run.
    if (write(out[1], answer.data(), answer.size()) < 0) _exit(2);
    _exit(0);
  }
  // Without this the parent would hold a writing end itself, and the read loop would never see the
  // end of the data.
  close(out[1]);
  std::string answer;
  char buffer[512];
  // Reads until the pipe is closed, before waiting for the child: a long answer could fill the
  // pipe, and a child stuck in write would never end.
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  // Collects the finished child, so that none is left as a zombie.
  waitpid(child, nullptr, 0);
  return answer;
}

// What cannot be read is said so, with the reason, and not taken for missing.
TEST_F(IssueFilesTest, WhatCannotBeReadIsSaidSoWithTheReason) {
  struct Case {
    const char* name;
    // Spoils one thing in a directory that is otherwise complete and open to everybody.
    std::function<void(const fs::path&)> arrange;  // in a directory of both files
    std::string problem;                           // the directory's line
  };
  const Case cases[] = {
      {"a directory without read permission",
       [](const fs::path& d) {
         fs::rename(d / "molvane2.dsm", d / "MolVane2.dsm");  // found only by reading the directory
         // Only the read bits go. The search bits stay, so a file can still be opened by its exact
         // name, but the names cannot be listed.
         fs::permissions(d, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                         fs::perm_options::remove);
       },
       "the directory cannot be read: Permission denied"},
      {"a file without read permission",
       [](const fs::path& d) { fs::permissions(d / "Molvane2.Dat", fs::perms::none); },
       "Molvane2.Dat cannot be read: Permission denied"},
      {"a link that loops",
       [](const fs::path& d) {
         // The link's target is its own name in the same directory, so following it never reaches
         // a file and the system gives up with an error.
         fs::remove(d / "Molvane2.Dat");
         fs::create_symlink("Molvane2.Dat", d / "Molvane2.Dat");
       },
       "Molvane2.Dat cannot be read: Too many levels of symbolic links"},
      {"a directory in the file's place",
       [](const fs::path& d) {
         // The lower-case file is removed first, or it would still match the name and the
         // directory would not be the only candidate.
         fs::remove(d / "molvane2.dsm");
         fs::create_directory(d / "Molvane2.DSM");
       },
       "Molvane2.DSM is not a regular file"},
  };
  // The look may run as nobody, who must be able to pass through the root to reach the case
  // directory.
  fs::permissions(root(), fs::perms::all, fs::perm_options::add);
  for (const Case& c : cases) {
    const fs::path issue = root() / "case";
    // Each case starts from an empty directory, as the one before has left its link, directory or
    // changed modes behind.
    fs::remove_all(issue);
    fs::create_directories(issue);
    // Set outright, because the modes given at creation are cut down by the umask.
    fs::permissions(issue, fs::perms::all);
    std::ofstream(issue / "Molvane2.Dat") << "x";
    std::ofstream(issue / "molvane2.dsm") << "x";
    // Both files are opened to everybody, so that the refusal comes from what the case arranges
    // and not from the umask.
    for (const char* file : {"Molvane2.Dat", "molvane2.dsm"}) fs::permissions(issue / file, fs::perms::all);
    c.arrange(issue);
    const std::string seen = AsAnOrdinaryUser([&] {
      IssuePlaces places;
      places.option = issue.string();
      std::string error;
      const auto found = FindIssue(places, &error);
      // The directory's line appears in either text, depending on whether the search still
      // accepted the directory, so both outcomes are checked alike.
      return found ? found->incomplete : error;
    });
    EXPECT_NE(seen.find(issue.string() + " (--issue): " + c.problem), std::string::npos) << c.name << ": " << seen;
    // The other half of the rule: a file that is there but cannot be read must not be called
    // missing anywhere in the text.
    EXPECT_EQ(seen.find("missing"), std::string::npos) << c.name << ": " << seen;
    // Gives back the read permission that the first case took, since remove_all has to list the
    // directory in the next round.
    fs::permissions(issue, fs::perms::all);
  }
}

// In each case the issue is found as the current directory; what varies is whether that directory
// is also the installed one, and which home places are known.
TEST_F(IssueFilesTest, KeepsSoundCfgBesideTheFilesUnlessInstalled) {
  struct Case {
    const char* name;
    const char* current;
    const char* config_home;
    const char* home;
    const char* user;  // nullptr: no place for it
  };
  const Case cases[] = {
      {"a build directory", "build", nullptr, "home", "build"},
      {"a build directory without HOME", "build", nullptr, nullptr, "build"},
      {"installed: XDG_CONFIG_HOME", "prefix/share/molvane2", "home/xdg", "home", "home/xdg/molvane2"},
      {"installed: a relative XDG_CONFIG_HOME is ignored", "prefix/share/molvane2", "relative", "home",
       "home/.config/molvane2"},
      {"installed: ~/.config", "prefix/share/molvane2", nullptr, "home", "home/.config/molvane2"},
      {"installed without HOME", "prefix/share/molvane2", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    IssuePlaces places;
    places.current = at(c.current);
    // With the program in prefix/bin, prefix/share/molvane2 counts as installed even when it was
    // reached as the current directory, so SOUND.CFG has to go elsewhere.
    places.program = at("prefix/bin");
    if (c.home) places.home = at(c.home);
    // The relative path is passed unchanged, since at() would make it absolute and the case would
    // test nothing.
    if (c.config_home) places.config_home = std::string(c.config_home) == "relative" ? "relative" : at(c.config_home);
    std::string error;
    const auto found = FindIssue(places, &error);
    ASSERT_TRUE(found) << c.name << ": " << error;
    // Having no place for SOUND.CFG is no failure of the search: the issue is found and only the
    // user's directory is absent.
    if (!c.user) {
      EXPECT_FALSE(found->user) << c.name;
      continue;
    }
    ASSERT_TRUE(found->user) << c.name;
    EXPECT_EQ(*found->user, at(c.user)) << c.name;
  }
  // The cases above returned this path, so its absence shows that FindIssue names the directory
  // without making it.
  EXPECT_FALSE(fs::exists(root() / "home/.config")) << "made only when SOUND.CFG is saved";
}

// Read-only two ways: the write permission taken away (not for root, who may write there
// all the same), and a read-only mount, which holds for root too.
TEST_F(IssueFilesTest, AReadOnlyIssueDirectoryKeepsSoundCfgInTheConfigDirectory) {
  // Answers with text even on failure, because the framework's ASSERT macros cannot be used in a
  // function that returns a value. A failed search then shows up in the comparison below.
  auto user_directory = [this]() -> std::string {
    IssuePlaces places;
    places.current = at("build");
    places.home = at("home");
    std::string error;
    const auto found = FindIssue(places, &error);
    if (!found) return "not found: " + error;
    return found->user.value_or("no place for SOUND.CFG");
  };
  int runs = 0;
  if (geteuid() != 0) {
    // The owner's bit is enough here, as the directory was made by the user who runs the test.
    fs::permissions(root() / "build", fs::perms::owner_write, fs::perm_options::remove);
    const std::string user = user_directory();
    // Put back before the check, so the tree is writable again whatever the outcome.
    fs::permissions(root() / "build", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(user, at("home/.config/molvane2")) << "without the write permission";
    ++runs;
  }
  std::string no_mount;
  // An empty result means that no such mount could be made; the reason is then in no_mount.
  if (const auto user = platform::OnReadOnlyMount(root() / "build", user_directory, &no_mount)) {
    EXPECT_EQ(*user, at("home/.config/molvane2")) << "on a read-only mount";
    ++runs;
  }
  // Can only happen to root, for whom the first way is left out; any other user has counted at
  // least one run.
  if (runs == 0) GTEST_SKIP() << "root, and no read-only mount can be made here: " << no_mount;
}

// The sound choice as the magazine sees it through DOS: the setup asks when SOUND.CFG cannot
// be read, and card None is the first byte 0. Neither changes the file on the host.
TEST_F(IssueFilesTest, SetUpAgainHidesSoundCfgAndNoneStandsInForIt) {
  // Eight bytes that begin with 4, which differs from the 0 of card None and from the -1 for a
  // file not found.
  const std::string bytes = "\x04" + std::string(7, '\x01');
  std::ofstream(root() / "build" / "SOUND.CFG") << bytes;
  // Looks through the model's DOS, as the magazine does, so a machine must exist when it is
  // called; the loop below makes one for each case.
  auto first_byte = [] {
    const auto h = platform::dos::OpenFile("SOUND.CFG", platform::DosOpenMode::kRead);
    if (!h.ok()) return -1;
    // Starts at a value that no case expects, so a read that delivers nothing cannot pass for card
    // None.
    uint8_t b = 0xFF;
    platform::dos::ReadFile(static_cast<uint16_t>(h.value), &b, 1);
    platform::dos::CloseFile(static_cast<uint16_t>(h.value));
    // Widened to int, so that each byte value from 0 to 255 stays distinct from -1.
    return int{b};
  };
  struct Case {
    const char* name;
    const char* user;
    SoundChoice sound;
    int first_byte;  // -1: not found
  };
  // In the last two cases the user's directory is "home", which has no SOUND.CFG. The one beside
  // the issue's files is then read, unless the setup is to be asked again, which hides that one as
  // well.
  const Case cases[] = {
      {"as set up", "build", SoundChoice::kAsSetUp, 4},
      {"none", "build", SoundChoice::kNone, 0},
      {"set up again", "build", SoundChoice::kSetUpAgain, -1},
      {"installed: the SOUND.CFG beside the files shows through", "home", SoundChoice::kAsSetUp, 4},
      {"installed, set up again", "home", SoundChoice::kSetUpAgain, -1},
  };
  for (const Case& c : cases) {
    platform::TestMachine t;
    UseIssue(t.pc, IssueDirectories{at("build"), at(c.user), ""}, c.sound);
    EXPECT_EQ(first_byte(), c.first_byte) << c.name;
    // Read from the host and not through DOS, to show that hiding or replacing the file happened
    // in the model alone.
    EXPECT_EQ(platform::ReadWholeFile(root() / "build" / "SOUND.CFG"), bytes) << c.name;
  }
}

// What the reader is told at the end: the files the issue's directory lacks, and where
// SOUND.CFG was to be saved and why it could not be.
TEST_F(IssueFilesTest, TheReportNamesWhatIsMissingAndWhySoundCfgWasNotSaved) {
  // A plain file used as a parent directory: nothing can be made below it, not even by root, so
  // the save fails the same way for every user.
  std::ofstream(root() / "afile") << "x";
  struct Case {
    const char* name;
    std::optional<std::string> user;
    std::string incomplete;
    std::string told;
  };
  const Case cases[] = {
      {"saved", at("home"), "", ""},
      {"incomplete", at("home"), "the issue's directory lacks it", "molvane2: the issue's directory lacks it\n"},
      {"no place for it", std::nullopt, "",
       "molvane2: SOUND.CFG could not be saved: there is no directory for it (" + at("build") +
           " cannot be written, and neither XDG_CONFIG_HOME nor HOME is set); this run played with the settings "
           "chosen\n"},
      {"a place that cannot be made", at("afile") + "/molvane2", "",
       "molvane2: SOUND.CFG could not be saved as " + at("afile") +
           "/molvane2/SOUND.CFG: Not a directory; this run played with the settings chosen\n"},
  };
  for (const Case& c : cases) {
    platform::TestMachine t;
    const IssueDirectories directories{at("build"), c.user, c.incomplete};
    UseIssue(t.pc, directories, SoundChoice::kSetUpAgain);
    // Creating the file is expected to succeed in every case, even with no place to save it. The
    // magazine carries on, and the failure is told only by the report.
    const auto h = platform::dos::CreateFile("SOUND.CFG");
    ASSERT_TRUE(h.ok()) << c.name;
    platform::dos::WriteFile(static_cast<uint16_t>(h.value), "12345678", 8);
    platform::dos::CloseFile(static_cast<uint16_t>(h.value));
    // Begins after the file is closed, so that only the report's own text is compared; the "saved"
    // case has to print nothing.
    testing::internal::CaptureStderr();
    ReportIssueFiles(t.pc, directories);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.told) << c.name;
  }
}

// The issue's files come from the issue's directory alone: a stray copy in the user's
// directory is not read.
TEST_F(IssueFilesTest, TheIssuesFilesAreNotReadFromTheUsersDirectory) {
  // The strays are five bytes long and the real files one, so both the length and the first letter
  // tell which was opened.
  for (std::string_view name : kIssueFiles) std::ofstream(root() / "home" / name) << "stray";
  platform::TestMachine t;
  UseIssue(t.pc, IssueDirectories{at("build"), at("home"), ""}, SoundChoice::kAsSetUp);
  for (std::string_view name : kIssueFiles) {
    // The build directory has its module in lower case, so opening it by this name also relies on
    // DOS ignoring case.
    const auto h = platform::dos::OpenFile(name, platform::DosOpenMode::kRead);
    ASSERT_TRUE(h.ok()) << name;
    char b[8] = {};
    // Asks for eight bytes and must get 1; the stray copy would have given 5.
    EXPECT_EQ(platform::dos::ReadFile(static_cast<uint16_t>(h.value), b, sizeof b).value, 1u) << name;
    EXPECT_EQ(b[0], 'x') << name;
    platform::dos::CloseFile(static_cast<uint16_t>(h.value));
  }
}

}  // namespace
}  // namespace app
