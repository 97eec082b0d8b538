// The headless run's key script: a regular file of at most 64 MiB, anything else refused
// with a message and exit code 2, without waiting on a FIFO or reading a device for ever.
#include "app/headless.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/testing/scratch_directory.h"

namespace app {
namespace {

TEST(HeadlessScript, OnlyARegularFileOfSaneSizeIsRead) {
  platform::ScratchDirectory dir;
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  std::filesystem::create_directory("directory");
  dir.Write("huge.txt", "");
  std::filesystem::resize_file("huge.txt", kMaxScriptBytes + 1);  // sparse: costs no disk
  dir.Write("limit.txt", "wait 10\n");
  std::filesystem::resize_file("limit.txt", kMaxScriptBytes);

  struct Case {
    const char* script;
    const char* message;  // what stderr says after "molvane2: "
  };
  const Case cases[] = {
      {"/dev/zero", "the script /dev/zero is not a regular file"},
      {"fifo", "the script fifo is not a regular file"},
      {"directory", "the script directory is a directory, not a file"},
      {"huge.txt", "the script huge.txt is larger than 64 MiB"},
      {"missing.txt", "cannot read the script missing.txt: No such file or directory"},
  };
  for (const Case& c : cases) {
    HeadlessOptions options;
    options.script = c.script;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunHeadless(options, ReaderOptions{}), kBadScriptExitCode) << c.script;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("molvane2: ") + c.message + "\n") << c.script;
  }

  // At the limit exactly, the script is read whole.
  std::string error;
  const std::optional<std::string> text = ReadScript("limit.txt", &error);
  ASSERT_TRUE(text) << error;
  EXPECT_EQ(text->size(), static_cast<size_t>(kMaxScriptBytes));
  EXPECT_EQ(text->substr(0, 8), "wait 10\n");
}

// A bad line is named by the script's path and line number, after the program's name as
// every other message is.
TEST(HeadlessScript, ABadLineIsNamedAfterTheProgramsName) {
  platform::ScratchDirectory dir;
  dir.Write("i.txt", "wait 10\nkey Spacebar\n");
  HeadlessOptions options;
  options.script = "i.txt";
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunHeadless(options, ReaderOptions{}), kBadScriptExitCode);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "molvane2: i.txt:2: unknown key \"Spacebar\"\n");
}

}  // namespace
}  // namespace app
