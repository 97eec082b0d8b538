// molvane2-tool compose: a score file in, a module file out, or the fault's place on stderr.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/commands/commands.h"

namespace {

// Gives each test its own new directory and keeps the last run's stderr in `err`, so that a test
// can compare the message or print it when a run fails unexpectedly.
class ComposeCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/molvane-compose-XXXXXX";
    // mkdtemp replaces the X characters in place, which is why the name is a writable array and
    // not a literal.
    dir = mkdtemp(name);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Captures both streams, but only stderr is kept. The captures end before returning, so output
  // from the assertions is shown as usual.
  int Run(const std::string& score_text) {
    std::ofstream(dir / "song.score") << score_text;
    const std::string score = (dir / "song.score").string(), out = (dir / "SONG.DSM").string();
    char* argv[] = {const_cast<char*>("compose"), const_cast<char*>(score.c_str()), const_cast<char*>(out.c_str())};
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int code = tools::RunComposeCommand(3, argv);
    err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    return code;
  }
  std::filesystem::path dir;
  std::string err;
};

TEST_F(ComposeCommand, WritesTheModuleFile) {
  EXPECT_EQ(Run("instrument 01 beep length=10\npattern a\n00 C-4 01 .. ... | ... .. .. ... | ... .. .. ... | ... .. .. "
                "...\norder a\n"),
            0)
      << err;
  std::ifstream in(dir / "SONG.DSM", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A RIFF file opens with its id, a four-byte size and the form type, 12 bytes that the two
  // comparisons below rely on.
  ASSERT_GE(bytes.size(), 12u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 4), "DSMF");
}

TEST_F(ComposeCommand, AFaultNamesTheFileLineAndColumnAndWritesNothing) {
  EXPECT_EQ(Run("channels 4\n\ntempo 300\n"), 1);
  // Lines and columns count from 1, and the empty line counts too. In "tempo 300" the word takes
  // columns 1 to 5 and the space 6, so the bad value starts at 7.
  EXPECT_EQ(err, (dir / "song.score").string() + ":3:7: tempo must be a whole number 32..255\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "SONG.DSM"));
}

}  // namespace
