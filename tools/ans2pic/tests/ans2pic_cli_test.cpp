// The converter as the build runs it: exit code, messages, and no output on a bad picture.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// exit_code is -1 when the converter did not exit normally, for example when a signal ended it.
struct Outcome {
  int exit_code;
  std::string messages;
};

// Gives each test a directory of its own and runs the real program through the shell. Convert
// collects the exit code and the error stream, and output() is where the generated source should
// appear.
class Ans2PicCli : public testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test processes running at the same time apart.
    dir_ = fs::temp_directory_path() / ("ans2pic_cli_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& bytes) {
    fs::path path = dir_ / name;
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the converter starts.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  Outcome Convert(const std::string& set, const std::vector<fs::path>& pictures) {
    // The shell splits this command at spaces, and nothing is quoted, so the paths must not
    // contain any.
    std::string command = std::string(ANS2PIC) + " " + set + " " + output().string();
    for (const fs::path& p : pictures) command += " " + p.string();
    command += " 2>" + (dir_ / "messages.txt").string();
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(dir_ / "messages.txt")};
  }
  fs::path output() const { return dir_ / "set.cpp"; }

  fs::path dir_;
};

TEST_F(Ans2PicCli, WritesTheSetOfGoodPictures) {
  // Row 5 lies within the picture's rows 4 to 15, and bright cyan is the allowed colour 11.
  const Outcome run = Convert("kExitSet", {Write("ExitPicture.ans", "\x1b[5;3H\x1b[1;36mbye")});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.messages, "");
  const std::string source = Read(output());
  EXPECT_NE(source.find("const ScreenPicture kExitSet[1] = {"), std::string::npos);
  EXPECT_NE(source.find("// ExitPicture"), std::string::npos);
}

TEST_F(Ans2PicCli, FailsNamingPictureRowAndColumnAndWritesNothing) {
  // An output file from an earlier run must be gone after a failure, not just left unwritten.
  std::ofstream(output()) << "stale";
  // Both pictures are bad, which shows that the converter goes on to the second after the first
  // fails. The second draws only a space, whose blue background is enough to break the rules.
  const Outcome run =
      Convert("kSetupSet", {Write("PausePicture.ans", "\x1b[14;5Hx"), Write("HelpPicture.ans", "\x1b[3;9H\x1b[44m ")});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.messages,
            "PausePicture.ans: row 14, column 5: artwork outside rows 1-13\n"
            "HelpPicture.ans: row 3, column 9: background colour 1 (pictures use black only)\n");
  EXPECT_FALSE(fs::exists(output()));
}

TEST_F(Ans2PicCli, RefusesAFileThatIsNotOneOfTheNine) {
  const Outcome run = Convert("kExitSet", {Write("LogoPicture.ans", "x")});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.messages, "LogoPicture.ans: not the name of one of the nine pictures\n");
}

}  // namespace
