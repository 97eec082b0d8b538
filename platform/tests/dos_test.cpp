/*
 * Tests the simulated DOS files, file-name lookup, DOS clock and CMOS clock, with real files and
 * directories of the host behind the file calls. Most file tests go through the dos:: calls to the
 * bound machine, while the leftover and name tests use pc::DosFiles and pc::DosNames directly.
 * File tests work in a scratch directory that is the current one, so relative host paths and DOS
 * names meet in the same place. A created file reaches its place on the host only when its handle
 * is closed, which is why many tests look at the host both before and after the close.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/dos_files_names.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"

namespace platform {
namespace {

// Gives a file's content, or "error " and the DOS error number, so that one comparison covers
// both: a missing file reads as "error 2". It makes one read of at most 16 bytes, so the tests
// keep their contents shorter than that.
std::string ReadAll(std::string_view name) {
  const auto h = dos::OpenFile(name, platform::DosOpenMode::kRead);
  if (!h.ok()) return std::string("error ") + std::to_string(h.error);
  char buf[16];
  const auto n = dos::ReadFile(static_cast<uint16_t>(h.value), buf, sizeof buf).value;
  dos::CloseFile(static_cast<uint16_t>(h.value));
  return std::string(buf, n);
}

// Creates `name`, writes `bytes` and closes it, as the setup saves SOUND.CFG; the result of
// the close.
DosResult CreateWithBytes(std::string_view name, std::string_view bytes) {
  const auto h = dos::CreateFile(name);
  if (!h.ok()) return h;
  const auto handle = static_cast<uint16_t>(h.value);
  // All bytes must be accepted even in the tests where the save fails, because such a failure is
  // reported by the close and not by the write.
  EXPECT_EQ(dos::WriteFile(handle, bytes.data(), static_cast<uint32_t>(bytes.size())).value, bytes.size());
  return dos::CloseFile(handle);
}

// Gives each test an empty current directory and a fresh bound machine.
class DosFilesTest : public ::testing::Test {
 protected:
  // Declared before the machine, so the directory is current before the machine exists and is
  // removed only after the machine is gone.
  ScratchDirectory dir_;
  TestMachine t;
};

TEST_F(DosFilesTest, NamesMatchCaseInsensitively) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // DOS opens it.
  std::ofstream("molvane2.dat") << "abc";
  auto h = dos::OpenFile("MOLVANE2.DAT", platform::DosOpenMode::kRead);
  ASSERT_TRUE(h.ok());
  char buf[8];
  auto r = dos::ReadFile(static_cast<uint16_t>(h.value), buf, sizeof buf);
  EXPECT_EQ(r.value, 3u);
  EXPECT_TRUE(dos::CloseFile(static_cast<uint16_t>(h.value)).ok());
  EXPECT_EQ(t.pc.dos_files.open_count(), 0);
}

TEST_F(DosFilesTest, Errors) {
  std::filesystem::create_directory("SOUND.CFG");
  EXPECT_EQ(dos::OpenFile("missing.dat", platform::DosOpenMode::kRead).error, platform::kDosFileNotFound);
  EXPECT_EQ(dos::OpenFile("SOUND.CFG", platform::DosOpenMode::kRead).error, platform::kDosAccessDenied);
  // Creating succeeds although a directory has the name, since the place is not taken until the
  // close; the refusal comes there.
  const auto created = dos::CreateFile("sound.cfg");
  ASSERT_TRUE(created.ok());
  EXPECT_EQ(dos::CloseFile(static_cast<uint16_t>(created.value)).error, platform::kDosAccessDenied)
      << "a directory in the place is not replaced";
  EXPECT_TRUE(std::filesystem::is_directory("SOUND.CFG"));
  EXPECT_EQ(dos::OpenFile("../etc/passwd", platform::DosOpenMode::kRead).error, platform::kDosPathNotFound);
  // No file was opened under handle 99, so closing it must give an error.
  EXPECT_EQ(dos::CloseFile(99).error, platform::kDosInvalidHandle);
}

TEST_F(DosFilesTest, RefusesWhatIsNoRegularFileWithoutWaitingForIt) {
  // Opening a FIFO for reading normally waits until some process opens it for writing, so a plain
  // open() here could hang the run.
  ASSERT_EQ(mkfifo("SOUND.CFG", 0644), 0);
  std::filesystem::create_symlink("/dev/null", "Molvane2.DSM");
  std::filesystem::create_directory("Molvane2.Dat");
  struct Case {
    const char* name;
    std::function<DosResult()> open;
  };
  // Two of the three names differ in case from the host entries, so the refusal must also hold
  // after a case-insensitive match.
  for (const char* name : {"sound.cfg", "MOLVANE2.DSM", "molvane2.dat"}) {
    const Case cases[] = {
        {"read", [name] { return dos::OpenFile(name, DosOpenMode::kRead); }},
        {"write", [name] { return dos::OpenFile(name, DosOpenMode::kWrite); }},
        {"read and write", [name] { return dos::OpenFile(name, DosOpenMode::kReadWrite); }},
        {"create and close", [name] { return CreateWithBytes(name, "12345678"); }},
    };
    for (const Case& c : cases) {
      // The call runs on a thread of its own, so that an open() that waits is noticed after two
      // seconds instead of stopping the whole test.
      auto result = std::async(std::launch::async, c.open);
      if (result.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
        // Give the waiting open() its other end, so that the test can go on.
        close(open("SOUND.CFG", O_RDWR | O_NONBLOCK));
        ADD_FAILURE() << name << ", " << c.name << ": open() waits";
      }
      // get() blocks until the call has returned, so it must come after the waiting open() has
      // been released.
      EXPECT_EQ(result.get().error, kDosAccessDenied) << name << ", " << c.name;
    }
  }
  EXPECT_EQ(t.pc.dos_files.open_count(), 0);
  EXPECT_TRUE(std::filesystem::is_fifo("SOUND.CFG")) << "left as it was";
}

TEST_F(DosFilesTest, CreateWriteSeekRead) {
  auto h = dos::CreateFile("SOUND.CFG");
  ASSERT_TRUE(h.ok());
  const auto handle = static_cast<uint16_t>(h.value);
  EXPECT_EQ(dos::WriteFile(handle, "12345678", 8).value, 8u);
  // Position 6 of 8 leaves two bytes, so the read of four below returns 2 and gives "78".
  EXPECT_EQ(dos::SeekFile(handle, 6, platform::DosSeek::kFromStart).value, 6u);
  char buf[4] = {};
  EXPECT_EQ(dos::ReadFile(handle, buf, 4).value, 2u);
  EXPECT_EQ(std::string(buf, 2), "78");
  dos::CloseFile(handle);
}

// Every entry of a directory, so that a test sees a temporary file left behind.
std::vector<std::string> Entries(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  // The directory iterator promises no order. In byte order a leading dot comes before capitals,
  // and capitals before small letters, which the expected lists rely on.
  std::sort(names.begin(), names.end());
  return names;
}

// Only the names given as the user's are read from the user's directory; every other name
// comes from the directory alone, whatever the user's directory holds.
TEST_F(DosFilesTest, OnlyTheUsersFilesAreReadFromTheUsersDirectory) {
  std::filesystem::create_directories("issue");
  std::filesystem::create_directories("user");
  std::ofstream("issue/Molvane2.Dat") << "issue";
  std::ofstream("user/MOLVANE2.DAT") << "stray";
  std::ofstream("issue/SOUND.CFG") << "shipped";
  // The third argument names the user's files. MOLVANE2.DAT is not among them, so the copy in the
  // user's directory must be ignored.
  t.pc.dos_files.SetDirectories("issue", "user", {"SOUND.CFG"});
  EXPECT_EQ(ReadAll("molvane2.dat"), "issue") << "a stray file in the user's directory is not the issue's";
  EXPECT_EQ(ReadAll("sound.cfg"), "shipped") << "read from the issue's directory while the user has none";
  // The user's directory holds no such name yet, so the new file gets the spelling given here, not
  // that of the shipped SOUND.CFG.
  EXPECT_EQ(CreateWithBytes("Sound.Cfg", "mine").error, 0);
  EXPECT_EQ(ReadWholeFile("user/Sound.Cfg"), "mine") << "saved in the user's directory";
  EXPECT_EQ(ReadWholeFile("issue/SOUND.CFG"), "shipped");
  EXPECT_EQ(ReadAll("SOUND.CFG"), "mine") << "the user's file comes first";
  EXPECT_EQ(ReadAll("missing.dat"), "error 2");
  EXPECT_EQ(ReadAll("../issue/Molvane2.Dat"), "error 3") << "no name reaches out of the directories";
}

TEST_F(DosFilesTest, TheUsersDirectoryIsMadeWhenTheFirstFileIsSavedInIt) {
  // Neither level of config/molvane2 exists; the first save has to make both.
  t.pc.dos_files.SetDirectories(".", "config/molvane2", {"SOUND.CFG"});
  EXPECT_EQ(ReadAll("SOUND.CFG"), "error 2");
  EXPECT_FALSE(std::filesystem::exists("config")) << "reading makes nothing";
  EXPECT_EQ(CreateWithBytes("SOUND.CFG", "12345678").error, 0);
  EXPECT_EQ(ReadWholeFile("config/molvane2/SOUND.CFG"), "12345678");
}

// A hidden name reads as missing, and the host's file stays as it is until a new one of that
// name replaces it at its close.
TEST_F(DosFilesTest, AHiddenFileReadsAsMissingAndStaysUntilTheNewOneIsSaved) {
  std::ofstream("SOUND.CFG") << "old";
  // Hidden in small letters and looked up in capitals: hiding ignores case as opening does.
  t.pc.dos_files.Hide("sound.cfg");
  EXPECT_EQ(ReadAll("SOUND.CFG"), "error 2");
  EXPECT_EQ(ReadWholeFile("SOUND.CFG"), "old");
  const auto h = dos::CreateFile("SOUND.CFG");
  ASSERT_TRUE(h.ok());
  const auto handle = static_cast<uint16_t>(h.value);
  dos::WriteFile(handle, "new", 3);
  EXPECT_EQ(ReadWholeFile("SOUND.CFG"), "old") << "the old file stays until the new one is complete";
  dos::CloseFile(handle);
  EXPECT_EQ(ReadWholeFile("SOUND.CFG"), "new");
  // The completed save also ends the hiding, so the name can be read again.
  EXPECT_EQ(ReadAll("sound.cfg"), "new");
}

// The save replaces whatever stands at the place with a new regular file, through no link:
// the file a link points at, or would point at, is never created or changed.
TEST_F(DosFilesTest, ASaveReplacesALinkAndNeverWritesThroughIt) {
  struct Case {
    const char* name;
    // The first arranges the place before the create; the second changes it while the handle is
    // open, to show that the close does not rely on what stood there earlier.
    std::function<void()> before_create, before_close;
  };
  namespace fs = std::filesystem;
  // Returns an action that puts a link to `target` at the place. It removes the old entry first,
  // because a symlink cannot be made over an existing name; the removal takes a link itself, not
  // the file it points at.
  auto link_to = [](const char* target) {
    return [target] {
      fs::remove("SOUND.CFG");
      fs::create_symlink(target, "SOUND.CFG");
    };
  };
  const Case cases[] = {
      {"no file", [] {}, [] {}},
      {"a file", [] { std::ofstream("SOUND.CFG") << "old"; }, [] {}},
      {"a dangling link", link_to("planted"), [] {}},
      {"a link to a file", link_to("victim"), [] {}},
      {"a link re-pointed while the file is written", link_to("victim"), link_to("other")},
      {"a link planted while the file is written", [] {}, link_to("planted")},
  };
  for (const Case& c : cases) {
    // Empties the directory, so that no case sees the entries of the one before and the full
    // listing at the end can be exact.
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    std::ofstream("victim") << "precious";
    std::ofstream("other") << "also precious";
    c.before_create();
    const auto h = dos::CreateFile("SOUND.CFG");
    ASSERT_TRUE(h.ok()) << c.name;
    const auto handle = static_cast<uint16_t>(h.value);
    EXPECT_EQ(dos::WriteFile(handle, "12345678", 8).value, 8u) << c.name;
    c.before_close();
    EXPECT_TRUE(dos::CloseFile(handle).ok()) << c.name;
    EXPECT_FALSE(fs::is_symlink("SOUND.CFG")) << c.name;
    EXPECT_EQ(ReadWholeFile("SOUND.CFG"), "12345678") << c.name;
    EXPECT_EQ(ReadWholeFile("victim"), "precious") << c.name;
    EXPECT_EQ(ReadWholeFile("other"), "also precious") << c.name;
    // Writing through the dangling link would have created its target, so the target must still be
    // missing.
    EXPECT_FALSE(fs::exists("planted")) << c.name;
    EXPECT_EQ(Entries("."), (std::vector<std::string>{"SOUND.CFG", "other", "victim"})) << c.name << ": nothing else";
  }
}

TEST_F(DosFilesTest, WritingInPlaceNeverGoesThroughALink) {
  std::ofstream("victim") << "precious";
  std::filesystem::create_symlink("victim", "SOUND.CFG");
  EXPECT_EQ(ReadAll("SOUND.CFG"), "precious") << "reading through a link is harmless";
  // Both writing modes are refused although the link leads to a regular file. Only a create may
  // take the place of a link, and it replaces the link itself.
  for (const DosOpenMode mode : {DosOpenMode::kWrite, DosOpenMode::kReadWrite})
    EXPECT_EQ(dos::OpenFile("SOUND.CFG", mode).error, kDosAccessDenied);
}

TEST_F(DosFilesTest, ASavedFileKeepsTheModeOfTheOneItReplaces) {
  std::ofstream("SOUND.CFG") << "old";
  // Owner-only access is narrower than the 0644 a new file commonly gets, so keeping it shows that
  // the mode was carried over.
  std::filesystem::permissions("SOUND.CFG", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_EQ(CreateWithBytes("SOUND.CFG", "new").error, 0);
  EXPECT_EQ(std::filesystem::status("SOUND.CFG").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The writes of a medium with no room left: what /dev/full answers.
ssize_t WriteToAFullMedium(int, const void* buffer, size_t count) {
  // The descriptor passed in is ignored and the bytes go to /dev/full, so the error is a real
  // ENOSPC from the host.
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  const ssize_t n = write(full, buffer, count);
  // close() may change errno, and the caller takes the reason of the failure from it, so it is
  // kept across the close.
  const int error = errno;
  close(full);
  errno = error;
  return n;
}

// A save that fails leaves the old file as it was and nothing else behind, tells where and
// why, and lets the run read what the program wrote.
TEST_F(DosFilesTest, AFailedSaveLeavesTheOldFileAndTheRunReadsWhatWasWritten) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    // None means that there is no user's directory at all.
    std::optional<std::string> user;
    std::function<void(pc::DosFiles&)> arrange;
    const char* path;    // where the failure says it was to go
    const char* reason;  // how it says why
  };
  // In the second case "afile" is a regular file, so no directory can be made below it and the
  // host answers "Not a directory". In the third there is no path to report, so it stays empty.
  const Case cases[] = {
      {"a full medium", "user", [](pc::DosFiles& files) { files.UseHostWrite(&WriteToAFullMedium); }, "user/SOUND.CFG",
       "No space left on device"},
      {"a directory that cannot be made", "afile/molvane2", [](pc::DosFiles&) {}, "afile/molvane2/SOUND.CFG",
       "Not a directory"},
      {"no directory at all", std::nullopt, [](pc::DosFiles&) {}, "", "there is no directory for it"},
  };
  for (const Case& c : cases) {
    // Each case has its own directory and machine, so hidden names, the replaced host write and
    // the list of failures do not carry over to the next.
    ScratchDirectory dir;
    TestMachine m;
    fs::create_directories("user");
    std::ofstream("user/SOUND.CFG") << "old";
    std::ofstream("afile") << "a file";
    m.pc.dos_files.SetDirectories(".", c.user, {"SOUND.CFG"});
    // The old file is hidden from the run but must survive on the host; after the failed save the
    // name must read as the new bytes, neither missing nor "old".
    m.pc.dos_files.Hide("SOUND.CFG");
    c.arrange(m.pc.dos_files);
    EXPECT_FALSE(CreateWithBytes("SOUND.CFG", "12345678").ok()) << c.name;
    EXPECT_EQ(ReadWholeFile("user/SOUND.CFG"), "old") << c.name;
    EXPECT_EQ(Entries("user"), std::vector<std::string>{"SOUND.CFG"}) << c.name << ": no temporary file left";
    // Exactly one entry: the failed close records the failure once.
    ASSERT_EQ(m.pc.dos_files.save_failures().size(), 1u) << c.name;
    const auto& failure = m.pc.dos_files.save_failures()[0];
    EXPECT_EQ(failure.name, "SOUND.CFG") << c.name;
    EXPECT_EQ(failure.path, c.path) << c.name;
    EXPECT_EQ(failure.reason, c.reason) << c.name;
    EXPECT_EQ(ReadAll("sound.cfg"), "12345678") << c.name << ": the run goes on with what was written";
    EXPECT_EQ(m.pc.dos_files.open_count(), 0) << c.name;
  }
}

// A write that kills the process, as a SIGKILL in the middle of a save does.
ssize_t KillTheProcess(int, const void*, size_t) {
  // SIGKILL cannot be caught, so no destructor or exit handler gets to remove the temporary file.
  raise(SIGKILL);
  return -1;
}

// What a save killed before its rename left beside the user's file is removed at the next
// start, and nothing else: no other form of name, no other file's, no live save's.
TEST(DosFilesLeftovers, TheNextStartRemovesWhatAKilledSaveLeftAndNothingElse) {
  namespace fs = std::filesystem;
  ScratchDirectory dir;
  fs::create_directory("user");
  std::ofstream("user/SOUND.CFG") << "old";
  const pid_t killed = fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    // The child uses its own DosFiles and needs no machine. The kill comes when the bytes are
    // handed to the host write, before the new file can be renamed.
    pc::DosFiles files;
    files.SetDirectories(".", "user", {"SOUND.CFG"});
    files.UseHostWrite(&KillTheProcess);
    const auto handle = static_cast<uint16_t>(files.Create("SOUND.CFG").value);
    files.Write(handle, "12345678", 8);
    files.Close(handle);
    // Reached only if the host write was never called, in which case the parent's check of the
    // signal fails. _exit skips the destructors, which would otherwise remove the scratch
    // directory the parent still uses.
    _exit(0);
  }
  int status = 0;
  // Reaps the child, so that its pid no longer names a process, not even a zombie, when the next
  // start looks at the leftovers.
  ASSERT_EQ(waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  const std::vector<std::string> after_the_kill = Entries("user");
  ASSERT_EQ(after_the_kill.size(), 2u) << "the kill leaves the new file";
  // The leading dot sorts before the 'S' of SOUND.CFG, so the leftover is the first entry.
  const std::string& left = after_the_kill[0];
  // The form is a dot, the file's name, a dot, the pid, a dash and a number; pid 4321 would give a
  // name starting with ".SOUND.CFG.4321-". The cases below vary one part of it at a time.
  ASSERT_EQ(left.rfind(".SOUND.CFG." + std::to_string(killed) + "-", 0), 0u) << left;

  const std::string dead = std::to_string(killed), live = std::to_string(getpid());
  struct Case {
    std::string name;
    std::string entry;  // in user/, or, with a directory, where it is
    bool removed;
    // Used by the cases that give no maker of their own: a regular file with partial content.
    std::function<void(const std::string&)> make = [](const std::string& path) { std::ofstream(path) << "part"; };
  };
  // Dates the file long before this process started. Its name carries a live pid, but a process
  // that young cannot have written it, so it counts as a leftover.
  const auto written_in_2001 = [](const std::string& path) {
    std::ofstream(path) << "part";
    const timespec times[2] = {{978307200, 0}, {978307200, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  };
  // The pair ending in -99 and -98 carries the same live pid and differs in the file's age: the
  // new one stays, the old one goes. The directory and the link have well-formed names with a dead
  // pid and stay because they are not regular files.
  const Case cases[] = {
      {"the killed save's new file", "user/" + left, true, [](const std::string&) {}},
      {"a killed save's, its name in another case", "user/.sound.cfg." + dead + "-7", true},
      {"a live save's", "user/.SOUND.CFG." + live + "-99", false},
      {"a save's whose pid a later process has", "user/.SOUND.CFG." + live + "-98", true, written_in_2001},
      {"no number after the dash", "user/.SOUND.CFG." + dead + "-", false},
      {"a pid that is no number", "user/.SOUND.CFG.12a4-0", false},
      {"no leading dot", "user/SOUND.CFG." + dead + "-0", false},
      {"another file's", "user/.MOLVANE2.DAT." + dead + "-0", false},
      {"a directory", "user/.SOUND.CFG." + dead + "-5", false,
       [](const std::string& path) { fs::create_directory(path); }},
      {"a link", "user/.SOUND.CFG." + dead + "-6", false,
       [](const std::string& path) { fs::create_symlink("SOUND.CFG", path); }},
      {"in the issue's directory", ".SOUND.CFG." + dead + "-0", false},
  };
  for (const Case& c : cases) c.make(c.entry);

  pc::DosFiles next_start;
  // Setting the directories is what clears the leftovers: no file is opened or created before the
  // checks.
  next_start.SetDirectories(".", "user", {"SOUND.CFG"});
  for (const Case& c : cases)
    EXPECT_EQ(fs::exists(fs::symlink_status(c.entry)), !c.removed) << c.name << ": " << c.entry;
  // The user's file itself is untouched by both the killed save and the clearing.
  EXPECT_EQ(ReadWholeFile("user/SOUND.CFG"), "old");
}

// A created file is the program's until it is closed: read back, overwritten and extended
// through its handle before the save.
TEST_F(DosFilesTest, ACreatedFileReadsWritesAndSeeksBeforeItIsSaved) {
  const auto h = dos::CreateFile("SOUND.CFG");
  ASSERT_TRUE(h.ok());
  const auto handle = static_cast<uint16_t>(h.value);
  // The content goes from "abcdef" to "abXYef" by the write at 2. One before the end is position
  // 5, so the read of four finds only 'f'.
  EXPECT_EQ(dos::WriteFile(handle, "abcdef", 6).value, 6u);
  EXPECT_EQ(dos::SeekFile(handle, 2, DosSeek::kFromStart).value, 2u);
  EXPECT_EQ(dos::WriteFile(handle, "XY", 2).value, 2u);
  EXPECT_EQ(dos::SeekFile(handle, -1, DosSeek::kFromEnd).value, 5u);
  char buf[4] = {};
  EXPECT_EQ(dos::ReadFile(handle, buf, 4).value, 1u);
  EXPECT_EQ(buf[0], 'f');
  // Two past the end of the six bytes: seeking there is allowed, and the write that follows fills
  // positions 6 and 7 with zeros.
  EXPECT_EQ(dos::SeekFile(handle, 8, DosSeek::kFromStart).value, 8u);
  EXPECT_EQ(dos::WriteFile(handle, "!", 1).value, 1u);
  // The position is 9 after the last write, so going back 20 would land before the start and is
  // refused.
  EXPECT_EQ(dos::SeekFile(handle, -20, DosSeek::kFromCurrent).error, kDosAccessDenied);
  dos::CloseFile(handle);
  // The length 9 is given because the literal holds zero bytes, at which a plain C string would
  // end.
  EXPECT_EQ(ReadWholeFile("SOUND.CFG"), std::string("abXYef\0\0!", 9));
}

TEST_F(DosFilesTest, AStandInReadsItsBytesAndLeavesTheHostFileAlone) {
  std::ofstream("SOUND.CFG") << "on disk!";
  // The given bytes answer for the name in place of the host's file, whatever the case of the
  // name.
  t.pc.dos_files.StandIn("SOUND.CFG", {'m', 'e', 'm'});
  const auto h = dos::OpenFile("sound.cfg", platform::DosOpenMode::kRead);
  ASSERT_TRUE(h.ok());
  char buf[16];
  // The read is an argument of the string's constructor, so the buffer is filled before any
  // character is copied from it.
  EXPECT_EQ(std::string(buf, dos::ReadFile(static_cast<uint16_t>(h.value), buf, sizeof buf).value), "mem");
  dos::CloseFile(static_cast<uint16_t>(h.value));
  // Creating and writing succeed for the program as usual, yet the close must not carry the bytes
  // to the host's file.
  const auto w = dos::CreateFile("SOUND.CFG");
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(dos::WriteFile(static_cast<uint16_t>(w.value), "12345678", 8).value, 8u);
  dos::CloseFile(static_cast<uint16_t>(w.value));
  std::ifstream in("SOUND.CFG");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "on disk!");
  EXPECT_EQ(t.pc.dos_files.open_count(), 0);
}

TEST(DosNames, TheExactNameFirstElseTheFirstMatchInByteOrder) {
  struct Case {
    const char* name;
    std::vector<const char*> files, links;  // links point nowhere
    const char* look_up;
    const char* found;
  };
  // Capitals sort before small letters, so of three inexact matches MOLVANE2.DAT wins. The names
  // in the "none" case are one letter short and one letter long, so a match on the beginning alone
  // is not enough.
  const Case cases[] = {
      {"the exact name", {"Molvane2.Dat", "MOLVANE2.DAT"}, {}, "Molvane2.Dat", "Molvane2.Dat"},
      {"another case", {"molvane2.dat"}, {}, "MOLVANE2.DAT", "molvane2.dat"},
      {"two in other cases: the first in byte order",
       {"molvane2.dat", "Molvane2.dat", "MOLVANE2.DAT"},
       {},
       "Molvane2.Dat",
       "MOLVANE2.DAT"},
      {"none", {"Molvane2.Da", "Molvane2.Datx"}, {}, "Molvane2.Dat", ""},
      {"a dangling link by its exact name", {}, {"SOUND.CFG"}, "SOUND.CFG", "SOUND.CFG"},
      {"a dangling link in another case", {}, {"sound.cfg"}, "SOUND.CFG", "sound.cfg"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    std::filesystem::create_directory("d");
    for (const char* f : c.files) std::ofstream(std::string("d/") + f) << "x";
    // The target does not exist, so a lookup that followed links would miss the entry; the name
    // must be found all the same.
    for (const char* l : c.links) std::filesystem::create_symlink("nowhere", std::string("d/") + l);
    pc::DosNames names;
    // Starts at -1, so that the 0 expected below shows that Find sets it on success too.
    int listing_error = -1;
    EXPECT_EQ(names.Find("d", c.look_up, &listing_error), c.found) << c.name;
    EXPECT_EQ(listing_error, 0) << c.name;
  }
}

TEST(DosNames, AListingThatCannotBeReadSaysWhy) {
  ScratchDirectory dir;
  std::ofstream("plain") << "x";
  pc::DosNames names;
  int listing_error = 0;
  // The empty answer is the same as for a name with no match; only the error number tells a
  // directory that could not be listed from one without the file.
  EXPECT_EQ(names.Find("missing", "A", &listing_error), "");
  EXPECT_EQ(listing_error, ENOENT);
  EXPECT_EQ(names.Find("plain", "A", &listing_error), "");
  EXPECT_EQ(listing_error, ENOTDIR);
}

// What a listing gave is kept while the directory is unchanged; every change to it (a file
// added, renamed or removed) is seen at the next lookup. Each change is made on a directory
// that has rested, whose listing is kept.
TEST(DosNames, ARememberedListingFollowsTheDirectorysChanges) {
  ScratchDirectory dir;
  std::filesystem::create_directory("d");
  std::ofstream("d/MOLVANE2.DAT") << "x";
  pc::DosNames names;
  // Without the pause the directory would have changed only just before, and a lookup could read
  // it anew, so the step would not test a kept listing.
  auto rest = [] { std::this_thread::sleep_for(std::chrono::milliseconds(250)); };
  struct Step {
    const char* name;
    std::function<void()> change;
    const char* look_up;
    const char *before, *after;  // what the name finds before and after the change
  };
  // The steps build on each other: the rename acts on the file made at the start, and the removal
  // on the one added by the second step.
  const Step steps[] = {
      {"nothing changed", [] {}, "molvane2.dat", "MOLVANE2.DAT", "MOLVANE2.DAT"},
      {"a file added", [] { std::ofstream("d/molvane2.dsm") << "x"; }, "MOLVANE2.DSM", "", "molvane2.dsm"},
      {"a file renamed", [] { std::filesystem::rename("d/MOLVANE2.DAT", "d/Molvane2.dat"); }, "molvane2.DAT",
       "MOLVANE2.DAT", "Molvane2.dat"},
      {"a file removed", [] { std::filesystem::remove("d/molvane2.dsm"); }, "MOLVANE2.DSM", "molvane2.dsm", ""},
  };
  for (const Step& step : steps) {
    rest();
    EXPECT_EQ(names.Find("d", step.look_up), step.before) << step.name << ": before";
    EXPECT_EQ(names.Find("d", step.look_up), step.before) << step.name << ": again";
    step.change();
    // There is no pause after the change, so a kept listing must be seen as outdated at once.
    EXPECT_EQ(names.Find("d", step.look_up), step.after) << step.name;
  }
}

TEST(DosClock, SetTimeAndDateValidateAsDos) {
  TestMachine t;
  EXPECT_TRUE(dos::SetTime(23, 59, 58, 0));
  const dos::Time time = dos::GetTime();
  EXPECT_EQ(time.hours, 23);
  EXPECT_EQ(time.minutes, 59);
  EXPECT_EQ(time.seconds, 58);
  // Hours end at 23. Below, 1979 is before the first DOS year, 1980, and 1994 is no leap year, so
  // it has no 29 February.
  EXPECT_FALSE(dos::SetTime(24, 0, 0, 0));
  EXPECT_TRUE(dos::SetDate(1994, 2, 28));
  EXPECT_FALSE(dos::SetDate(1979, 1, 1));
  EXPECT_FALSE(dos::SetDate(1994, 2, 29));
  // The two refused dates have left the accepted one in place.
  EXPECT_EQ(dos::GetDate().year, 1994);
}

TEST(DosClock, TheDayPassedAtMidnightIsKeptWhenTheTimeIsSetBeforeTheDateIsRead) {
  TestMachine t;
  t.pc.dos_clock = {1994, 12, 31};
  // One second before midnight, so the two idle seconds below pass into the new day while no date
  // is read.
  ASSERT_TRUE(dos::SetTime(23, 59, 59, 0));
  t.pc.IdleFor(2 * kNsPerSecond);  // the BIOS tick count passes midnight
  // This replaces the time that shows the passed midnight, so the pending day has to be added to
  // the date here or be remembered: 31 December 1994 must still become 1 January 1995.
  ASSERT_TRUE(dos::SetTime(0, 0, 5, 0));
  const dos::Date date = dos::GetDate();
  EXPECT_EQ(date.year, 1995);
  EXPECT_EQ(date.month, 1);
  EXPECT_EQ(date.day, 1);
  EXPECT_EQ(dos::GetDate().day, 1) << "the day is taken once";
}

TEST(Cmos, RegistersInBcd) {
  TestMachine t;
  t.pc.cmos.Set(pc::CalendarTime{1994, 12, 31, 23, 59, 58}, t.clock.Now());
  // A register is read in two steps: its number goes to the index port, then its value comes from
  // the data port.
  auto read = [](uint8_t reg) {
    PortOut8(platform::kCmosIndexPort, reg);
    return PortIn8(platform::kCmosDataPort);
  };
  // In BCD each hex digit is a decimal one, so hour 23 reads as 0x23 and not 0x17. The year
  // register holds only the last two digits, 94.
  EXPECT_EQ(read(4), 0x23);
  EXPECT_EQ(read(2), 0x59);
  EXPECT_EQ(read(0), 0x58);
  EXPECT_EQ(read(9), 0x94);
  // Three seconds after 23:59:58 it is 00:00:01 on 1 January, so the year and the month must both
  // have moved on.
  t.pc.IdleFor(3 * kNsPerSecond);
  EXPECT_EQ(read(9), 0x95);  // the new year came
  EXPECT_EQ(read(8), 0x01);
}

}  // namespace
}  // namespace platform
