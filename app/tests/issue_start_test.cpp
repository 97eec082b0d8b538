// molvane2 started as a reader starts it, headless from a key script: which directory is the
// issue's, what a missing file of it leads to, where SOUND.CFG is read and saved, and what
// stderr says afterwards.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "app/tests/tour_fixture.h"
#include "platform/testing/scratch_directory.h"

namespace app {
namespace {

namespace fs = std::filesystem;

const std::string kSoundBlaster16("\x04\x00\x20\x02\x05\x01\x44\xAC", 8);  // 0x220, IRQ 5, DMA 1, 44100 Hz
const std::string kNoDevice("\x00\x00\x20\x02\x05\x01\x44\xAC", 8);
// A text of the main menu's picture.
constexpr const char* kMainMenu = "^P pause";

// Past the intro into the main menu, then Enter on the introduction, which reads the magazine
// file, and a while in its section menu.
constexpr const char* kIntoTheFirstSection = "wait 16000\nkey Enter\nwait 5000\n";
// The setup's first page answered with None, then into the main menu.
constexpr const char* kSetupNone = "wait 4000\nkey Enter\nwait 16000\n";
// The setup answered Sound Blaster 16, port 220h, IRQ 5, DMA 1, 44100 Hz, then into the main
// menu; a key after a pause, since each redraw of a list throws away the keys typed ahead.
constexpr const char* kSetupSoundBlaster16 =
    "wait 4000\nkey Down\nwait 150\nkey Down\nwait 150\nkey Down\nwait 150\nkey Down\nwait 150\nkey Enter\n"
    "wait 2500\nkey Down\nwait 150\nkey Enter\n"
    "wait 2500\nkey Down\nwait 150\nkey Down\nwait 150\nkey Enter\n"
    "wait 2500\nkey Down\nwait 150\nkey Enter\n"
    "wait 2500\nkey Up\nwait 150\nkey Enter\n"
    "wait 16000\n";

struct Outcome {
  int code = -1;
  std::string err;     // stderr
  std::string screen;  // the last screen as text; empty when the magazine never ran
};

class IssueStart : public ::testing::Test {
 protected:
  IssueStart() {
    for (const char* d : {"home", "elsewhere"}) fs::create_directories(at(d));
  }
  std::string at(const std::string& d) const { return (dir_.path() / d).string(); }
  static void Put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A directory with the issue's files: the magazine text, the module, or both.
  void Issue(const std::string& d, bool magazine, bool module) const {
    fs::create_directories(at(d));
    if (magazine) Put(at(d) + "/Molvane2.Dat", MagazineText());
    if (module) Put(at(d) + "/Molvane2.DSM", ModuleBytes());
  }
  // An installed copy of the program: PREFIX/bin/molvane2 and its data directory, whose
  // SOUND.CFG is not the user's.
  std::string Installed() const {
    fs::create_directories(at("prefix/bin"));
    fs::copy_file(MOLVANE2_PROGRAM, at("prefix/bin/molvane2"));
    Issue("prefix/share/molvane2", true, true);
    return at("prefix/bin/molvane2");
  }

  // Runs the program from `cwd` with HOME and the given environment, the key script and
  // the arguments; the last screen goes to a text file.
  Outcome Start(const std::string& program, const std::string& script, std::vector<std::string> args,
                std::vector<std::string> env = {}) const {
    Put(at("script"), script);
    fs::remove(at("screen.txt"));
    args.insert(args.begin(), {program, "--headless", at("script"), "--final-text", at("screen.txt")});
    env.push_back("HOME=" + at("home"));
    const pid_t child = fork();
    if (child == 0) {
      const int err = open(at("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err < 0 || dup2(err, 2) < 0 || chdir(at("elsewhere").c_str()) != 0) _exit(126);
      std::vector<char*> argv, envp;
      for (std::string& a : args) argv.push_back(a.data());
      for (std::string& e : env) envp.push_back(e.data());
      argv.push_back(nullptr);
      envp.push_back(nullptr);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, platform::ReadWholeFile(at("stderr")),
            platform::ReadWholeFile(at("screen.txt"))};
  }

  platform::ScratchDirectory dir_;
};

std::string FirstRow(const std::string& screen) { return screen.substr(0, screen.find('\n')); }

// The issue's directory lacks one file, or holds one that cannot be read: the magazine meets
// it as the original did, and stderr names only that file and where the search looked; with
// neither file nothing starts.
TEST_F(IssueStart, AMissingFileOfTheIssueGetsTheMagazinesOwnFailure) {
  struct Case {
    const char* name;
    bool magazine, module;
    const char* script;
    int code;
    const char* first_row;  // on the last screen; nullptr: the magazine never ran
    const char* err;        // the start of stderr
    const char* missing;    // what the note names
  };
  const Case cases[] = {
      {"no module", true, false, "wait 10000\n", 0, "File not found.", "molvane2: the issue's directory ",
       "(Molvane2.DSM missing)"},
      {"a module that cannot be read", true, false, "wait 10000\n", 0, "File not found.",
       "molvane2: the issue's directory ", "(Molvane2.DSM cannot be read: Too many levels of symbolic links)"},
      {"no magazine file", false, true, kIntoTheFirstSection, 2, nullptr,
       "Runtime error 2.\nmolvane2: the issue's directory ", "(Molvane2.Dat missing)"},
      {"neither", false, false, "wait 10000\n", 1, nullptr,
       "molvane2: the issue's files Molvane2.Dat and Molvane2.DSM were not found",
       "(--issue): Molvane2.Dat and Molvane2.DSM missing"},
      {"both", true, true, kIntoTheFirstSection, kScriptEndedExitCode, nullptr, "", ""},
  };
  for (const Case& c : cases) {
    const std::string issue = std::string("issue-") + c.name;
    Issue(issue, c.magazine, c.module);
    if (std::string(c.missing).find("cannot be read") != std::string::npos)
      fs::create_symlink("Molvane2.DSM", at(issue) + "/Molvane2.DSM");  // a link to itself
    const Outcome run = Start(MOLVANE2_PROGRAM, c.script, {"--issue", at(issue), "--no-sound"});
    EXPECT_EQ(run.code, c.code) << c.name << "\n" << run.err;
    EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << c.name << "\n" << run.err;
    EXPECT_NE(run.err.find(c.missing), std::string::npos) << c.name << "\n" << run.err;
    const char* other = c.magazine ? "Molvane2.Dat" : "Molvane2.DSM";
    if (c.magazine != c.module) {
      EXPECT_EQ(run.err.find(other), std::string::npos) << c.name << ": names only what is missing\n" << run.err;
    }
    if (c.code == 1) {
      EXPECT_TRUE(run.screen.empty()) << c.name << ": nothing ran";
    }
    if (c.first_row) {
      const std::string row = FirstRow(run.screen);
      const std::string message = c.first_row;
      EXPECT_EQ(row.find(message), 40 - message.size() / 2 - 1) << c.name << ": centred on row 1\n" << row;
    }
    if (c.magazine && c.module) {
      EXPECT_NE(run.screen.find("S1 item 1"), std::string::npos) << c.name << "\n" << run.screen;
    }
  }
}

// Without --issue the first directory that holds either file is the issue's, here the
// current one, although the program's directory holds both.
TEST_F(IssueStart, TheFirstDirectoryHoldingEitherFileIsTheIssues) {
  Issue("elsewhere", true, false);
  const Outcome run = Start(MOLVANE2_PROGRAM, "wait 10000\n", {"--no-sound"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(FirstRow(run.screen).find("File not found."), std::string::npos) << run.screen;
  EXPECT_NE(run.err.find(at("elsewhere") + " (the current directory): Molvane2.DSM missing"), std::string::npos)
      << run.err;
}

// A stray magazine file and module in the user's configuration directory are not the issue's:
// only SOUND.CFG is read from there.
TEST_F(IssueStart, OnlySoundCfgIsReadFromTheUsersDirectory) {
  const std::string program = Installed();
  Put(at("xdg/molvane2/Molvane2.DSM"), "RIFF");  // would end the start with "File damaged."
  Put(at("xdg/molvane2/MOLVANE2.DAT"), "nothing of the issue");
  Put(at("xdg/molvane2/SOUND.CFG"), kNoDevice);
  const Outcome run = Start(program, kIntoTheFirstSection, {}, {"XDG_CONFIG_HOME=" + at("xdg")});
  EXPECT_EQ(run.code, kScriptEndedExitCode) << run.err;
  EXPECT_NE(run.screen.find("S1 item 1"), std::string::npos) << "the issue's own magazine file\n" << run.screen;
  EXPECT_EQ(run.screen.find("File damaged."), std::string::npos) << run.screen;
}

// --setup asks again without touching SOUND.CFG: a setup left before its end keeps the old
// file, and one that ends replaces it.
TEST_F(IssueStart, SetupAgainChangesSoundCfgOnlyWhenTheNewOneIsWritten) {
  struct Case {
    const char* name;
    const char* script;
    int code;
    std::string file;  // SOUND.CFG afterwards
  };
  const Case cases[] = {
      {"left on its first page", "wait 3000\n", kScriptEndedExitCode, kSoundBlaster16},
      {"left on its second page", "wait 4000\nkey Down\nwait 150\nkey Enter\nwait 2500\n", kScriptEndedExitCode,
       kSoundBlaster16},
      {"answered", kSetupNone, kScriptEndedExitCode, kNoDevice},
  };
  for (const Case& c : cases) {
    Issue("issue", true, true);
    Put(at("issue/SOUND.CFG"), kSoundBlaster16);
    const Outcome run = Start(MOLVANE2_PROGRAM, c.script, {"--issue", at("issue"), "--setup"});
    EXPECT_EQ(run.code, c.code) << c.name << "\n" << run.err;
    EXPECT_EQ(platform::ReadWholeFile(at("issue/SOUND.CFG")), c.file) << c.name;
    EXPECT_EQ(std::distance(fs::directory_iterator(at("issue")), fs::directory_iterator()), 3)
        << c.name << ": nothing left beside it";
  }
}

// Channels and rate of a WAV file's format chunk.
std::pair<int, int> WavChannelsAndRate(const std::string& wav) {
  if (wav.size() < 28) return {0, 0};
  auto le = [&](size_t at, int bytes) {
    int v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(wav[at + i]);
    return v;
  };
  return {le(22, 2), le(24, 4)};
}

// A SOUND.CFG that cannot be saved: the run goes on with the card chosen, and once it ends
// stderr says where the file was to go and why it could not.
TEST_F(IssueStart, ASaveThatFailsIsToldAndTheRunGoesOnWithTheCardChosen) {
  const std::string program = Installed();
  Put(at("not-a-directory"), "a file");
  const Outcome run =
      Start(program, kSetupSoundBlaster16, {"--wav", at("heard.wav")}, {"XDG_CONFIG_HOME=" + at("not-a-directory")});
  EXPECT_EQ(run.code, kScriptEndedExitCode) << run.err;
  EXPECT_NE(run.err.find("molvane2: SOUND.CFG could not be saved as " + at("not-a-directory") +
                         "/molvane2/SOUND.CFG: Not a directory; this run played with the settings chosen"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(WavChannelsAndRate(platform::ReadWholeFile(at("heard.wav"))), std::make_pair(2, 44100))
      << "the Sound Blaster 16 played, stereo at 44100 Hz";
  EXPECT_NE(run.screen.find(kMainMenu), std::string::npos) << run.screen;
  EXPECT_TRUE(fs::is_regular_file(at("not-a-directory")));
}

// The issue's directory on a full file system of its own: the old SOUND.CFG stays whole, no
// temporary file is left, and stderr says why. Mounting needs root; the test runs in a mount
// namespace of its own, so nothing of it is seen outside.
TEST_F(IssueStart, AFullDiskKeepsTheOldSoundCfg) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "no mount namespace: " << std::strerror(errno);
  fs::create_directories(at("issue"));
  ASSERT_EQ(mount("tmpfs", at("issue").c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
  Issue("issue", true, true);
  Put(at("issue/SOUND.CFG"), kSoundBlaster16);
  {
    std::ofstream fill(at("issue/fill"), std::ios::binary);
    const std::string block(4096, 'x');
    while (fill.write(block.data(), block.size())) {
    }
  }
  const Outcome run = Start(MOLVANE2_PROGRAM, kSetupNone, {"--issue", at("issue"), "--setup"});
  const std::string file = platform::ReadWholeFile(at("issue/SOUND.CFG"));
  const auto entries = std::distance(fs::directory_iterator(at("issue")), fs::directory_iterator());
  umount(at("issue").c_str());
  EXPECT_EQ(run.code, kScriptEndedExitCode) << run.err;
  EXPECT_EQ(file, kSoundBlaster16);
  EXPECT_EQ(entries, 4) << "nothing beside the issue's files, SOUND.CFG and the filler";
  EXPECT_NE(run.err.find("SOUND.CFG could not be saved as " + at("issue") + "/SOUND.CFG: No space left on device"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.screen.find(kMainMenu), std::string::npos) << "the run went on past the setup\n" << run.screen;
}

}  // namespace
}  // namespace app
