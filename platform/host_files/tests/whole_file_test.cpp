// Tests of the one whole-file writer: what a replaced file holds, its mode, what it does to a
// link or a special file, and that a failure leaves the old file and nothing else.
#include "platform/host_files/whole_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/scratch_directory.h"

namespace platform::host_files {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before the next step.
void Put(const char* path, std::string_view text) { std::ofstream(path) << text; }

std::vector<std::string> Entries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted to compare with the expected
  // lists.
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const char* path) {
  struct stat st {};
  // lstat reports on a link itself rather than its target. The mask drops the file type bits and
  // keeps the permissions; a missing file gives 0.
  return ::lstat(path, &st) == 0 ? st.st_mode & 07777 : 0;
}

// Accepts no bytes and reports no error, which the writer is expected to turn into a "no space"
// message.
ssize_t AFullMedium(int, const void*, size_t) { return 0; }

// Each row arranges out.dat, replaces it through the given write function, then checks the
// message, contents, mode and directory listing. The listing would expose a temporary file left
// behind.
TEST(WholeFile, ReplacesARegularFileOrNothingAndLeavesAllElseAsItWas) {
  struct Case {
    const char* name;
    std::function<void()> arrange;  // what stands at "out.dat" before
    HostWrite write;
    const char* error;                 // what the writer says; "" when it replaced the file
    const char* contents;              // of out.dat after, read through any link
    mode_t mode;                       // of out.dat after (lstat)
    std::vector<std::string> entries;  // the directory after
  };
  const Case cases[] = {
      {"a new name gets what the umask leaves", [] {}, &::write, "", "new", 0640, {"out.dat"}},
      {"an old file's mode is kept",
       [] {
         Put("out.dat", "old");
         fs::permissions("out.dat", fs::perms(0604));
       },
       &::write,
       "",
       "new",
       0604,
       {"out.dat"}},
      {"a link is replaced, not written through",
       [] {
         Put("elsewhere", "kept");
         fs::create_symlink("elsewhere", "out.dat");
       },
       &::write,
       "",
       "new",
       0640,
       {"elsewhere", "out.dat"}},
      {"a directory stays", [] { fs::create_directory("out.dat"); }, &::write, "Is a directory", "", 0750, {"out.dat"}},
      {"a FIFO stays, and is not opened",
       [] { ::mkfifo("out.dat", 0600); },
       &::write,
       "Not a regular file",
       "",
       0600,
       {"out.dat"}},
      {"a full medium leaves the old file",
       [] {
         Put("out.dat", "old");
         fs::permissions("out.dat", fs::perms(0600));
       },
       &AFullMedium,
       "No space left on device",
       "old",
       0600,
       {"out.dat"}},
  };
  // A fixed umask makes the modes predictable: a new file's 0666 becomes 0640 and a directory's
  // 0777 becomes 0750. It would cut 0604 to 0600, so the row expecting 0604 shows that the old
  // mode is really carried over.
  const mode_t mask = ::umask(027);
  for (const Case& c : cases) {
    // A new directory for each row keeps one row's files out of the next row's listing. The
    // relative names depend on it being the current directory.
    ScratchDirectory dir;
    c.arrange();
    EXPECT_EQ(ReplaceWholeFile("out.dat", Bytes("new"), c.write), c.error) << c.name;
    // Empty contents mark the directory and FIFO rows, which are not read; opening a FIFO for
    // reading would normally block without a writer.
    if (*c.contents) {
      EXPECT_EQ(ReadWholeFile("out.dat"), c.contents) << c.name;
    }
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status("out.dat"))) << c.name;
    EXPECT_EQ(ModeOf("out.dat"), c.mode) << c.name;
    EXPECT_EQ(Entries(dir.path()), c.entries) << c.name << ": the directory holds only these";
    // Only the link row creates this file; its unchanged text shows that the write did not follow
    // the link.
    if (fs::exists("elsewhere")) {
      EXPECT_EQ(ReadWholeFile("elsewhere"), "kept") << c.name;
    }
  }
  ::umask(mask);
}

TEST(WholeFile, TheNewFileIsReadBackBeforeItReplacesTheOldOrIsDropped) {
  for (const bool commit : {false, true}) {
    const std::string name = commit ? "committed" : "dropped";
    ScratchDirectory dir;
    fs::create_directory("sub");
    Put("sub/out.dat", "old");
    {
      // The inner block ends the object's life before the final checks, so without a commit they
      // see what its destructor leaves.
      ReplacingFile file("sub/out.dat", Bytes("new"));
      ASSERT_EQ(file.error(), "") << name;
      EXPECT_EQ(fs::path(file.written()).parent_path(), "sub") << name << ": made beside the target";
      EXPECT_EQ(ReadWholeFile(file.written()), "new") << name;
      EXPECT_EQ(ReadWholeFile("sub/out.dat"), "old") << name << ": the old file stays until the commit";
      if (commit) {
        EXPECT_TRUE(file.Commit()) << name;
      }
    }
    EXPECT_EQ(ReadWholeFile("sub/out.dat"), commit ? "new" : "old") << name;
    // Whether committed or dropped, no second file may remain beside the target.
    EXPECT_EQ(Entries("sub"), std::vector<std::string>{"out.dat"}) << name;
  }
}

}  // namespace
}  // namespace platform::host_files
