/*
 * Exercises the DOS file calls, the DOS date and time, and the CMOS clock registers. The file
 * cases share a fixture whose scratch directory is the current one: host calls prepare or inspect
 * files there, and the dos:: calls must see the same files under DOS rules. A successful open or
 * create returns its handle in the result's value, which is narrowed to 16 bits for later calls.
 * The clock cases need no directory and move time only by setting it or by idling the virtual
 * clock.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"

namespace platform {
namespace {

class DosFilesTest : public ::testing::Test {
 protected:
  // The order of these members matters: the directory is entered before the machine is built, and
  // the machine is destroyed before the directory is removed.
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
  // Asking for 8 bytes of a 3-byte file is a short read, reported by the count and not as an
  // error.
  EXPECT_EQ(r.value, 3u);
  EXPECT_TRUE(dos::CloseFile(static_cast<uint16_t>(h.value)).ok());
  EXPECT_EQ(t.pc.dos_files.open_count(), 0);
}

TEST_F(DosFilesTest, Errors) {
  // A directory holding the wanted name makes both open and create fail with access denied, not
  // with file not found.
  std::filesystem::create_directory("SOUND.CFG");
  EXPECT_EQ(dos::OpenFile("missing.dat", platform::DosOpenMode::kRead).error, platform::kDosFileNotFound);
  EXPECT_EQ(dos::OpenFile("SOUND.CFG", platform::DosOpenMode::kRead).error, platform::kDosAccessDenied);
  EXPECT_EQ(dos::CreateFile("sound.cfg").error, platform::kDosAccessDenied);
  EXPECT_EQ(dos::OpenFile("../etc/passwd", platform::DosOpenMode::kRead).error, platform::kDosPathNotFound);
  EXPECT_EQ(dos::CloseFile(99).error, platform::kDosInvalidHandle);
}

TEST_F(DosFilesTest, RefusesWhatIsNoRegularFileWithoutWaitingForIt) {
  // The three names stand for a FIFO, a link to a device and a directory. Their host spelling
  // differs in case from the names opened below, so the refusal must come after the
  // case-insensitive match. A plain host open of a FIFO for reading would block until a writer
  // appears.
  ASSERT_EQ(mkfifo("SOUND.CFG", 0644), 0);
  std::filesystem::create_symlink("/dev/null", "Molvane2.DSM");
  std::filesystem::create_directory("Molvane2.Dat");
  struct Case {
    const char* name;
    std::function<DosResult()> open;
  };
  for (const char* name : {"sound.cfg", "MOLVANE2.DSM", "molvane2.dat"}) {
    const Case cases[] = {
        {"read", [name] { return dos::OpenFile(name, DosOpenMode::kRead); }},
        {"write", [name] { return dos::OpenFile(name, DosOpenMode::kWrite); }},
        {"read and write", [name] { return dos::OpenFile(name, DosOpenMode::kReadWrite); }},
        {"create", [name] { return dos::CreateFile(name); }},
    };
    for (const Case& c : cases) {
      // The open runs on its own thread so that a blocked call shows up as a timeout. Without the
      // release below, result.get() would then wait forever.
      auto result = std::async(std::launch::async, c.open);
      if (result.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
        // Give the waiting open() its other end, so that the test can go on.
        close(open("SOUND.CFG", O_RDWR | O_NONBLOCK));
        ADD_FAILURE() << name << ", " << c.name << ": open() waits";
      }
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
  // Offset 6 of 8 bytes leaves two, so the read of 4 returns 2 and the buffer starts with "78".
  EXPECT_EQ(dos::SeekFile(handle, 6, platform::DosSeek::kFromStart).value, 6u);
  char buf[4] = {};
  EXPECT_EQ(dos::ReadFile(handle, buf, 4).value, 2u);
  EXPECT_EQ(std::string(buf, 2), "78");
  dos::CloseFile(handle);
}

// The issue's directory is read-only to the program; the user's directory is looked in first
// and gets what is created.
TEST_F(DosFilesTest, UserDirectoryOverlaysTheIssueDirectory) {
  std::filesystem::create_directories("issue");
  std::filesystem::create_directories("user");
  std::ofstream("issue/Molvane2.Dat") << "issue";
  std::ofstream("issue/SOUND.CFG") << "old";
  t.pc.dos_files.SetDirectories("issue", "user");
  // Gives either the contents, up to 16 bytes, or "error" with the DOS code, so one string
  // comparison covers both outcomes. Code 2 is file not found and 3 is path not found.
  auto read_all = [](std::string_view name) {
    const auto h = dos::OpenFile(name, platform::DosOpenMode::kRead);
    if (!h.ok()) return std::string("error ") + std::to_string(h.error);
    char buf[16];
    const auto n = dos::ReadFile(static_cast<uint16_t>(h.value), buf, sizeof buf).value;
    dos::CloseFile(static_cast<uint16_t>(h.value));
    return std::string(buf, n);
  };
  EXPECT_EQ(read_all("MOLVANE2.DAT"), "issue");
  EXPECT_EQ(read_all("sound.cfg"), "old") << "found in the issue's directory while the user has none";
  const auto h = dos::CreateFile("SOUND.CFG");
  ASSERT_TRUE(h.ok());
  dos::WriteFile(static_cast<uint16_t>(h.value), "new", 3);
  dos::CloseFile(static_cast<uint16_t>(h.value));
  EXPECT_TRUE(std::filesystem::exists("user/SOUND.CFG"));
  EXPECT_EQ(read_all("SOUND.CFG"), "new") << "the user's file comes first";
  EXPECT_EQ(read_all("missing.dat"), "error 2");
  EXPECT_EQ(read_all("../issue/Molvane2.Dat"), "error 3") << "no name reaches out of the directories";

  // Deleted, the name is gone from both directories, but the issue's file stays on the host.
  EXPECT_EQ(t.pc.dos_files.Delete("sound.cfg").error, 0);
  EXPECT_FALSE(std::filesystem::exists("user/SOUND.CFG"));
  EXPECT_EQ(read_all("SOUND.CFG"), "error 2") << "the issue's SOUND.CFG shows through a deleted one";
  EXPECT_TRUE(std::filesystem::exists("issue/SOUND.CFG"));
  // The issue's copy still exists on the host but is hidden, so a second delete finds nothing.
  EXPECT_EQ(t.pc.dos_files.Delete("sound.cfg").error, platform::kDosFileNotFound);
  EXPECT_EQ(t.pc.dos_files.Delete("../issue/SOUND.CFG").error, platform::kDosPathNotFound);
  // Creating the name again makes it visible, with the new contents and not the hidden "old".
  const auto again = dos::CreateFile("Sound.Cfg");
  ASSERT_TRUE(again.ok());
  dos::WriteFile(static_cast<uint16_t>(again.value), "3rd", 3);
  dos::CloseFile(static_cast<uint16_t>(again.value));
  EXPECT_EQ(read_all("SOUND.CFG"), "3rd");
  // The issue's file alone, deleted: hidden, not removed.
  EXPECT_EQ(t.pc.dos_files.Delete("molvane2.dat").error, 0);
  EXPECT_EQ(read_all("Molvane2.Dat"), "error 2");
  EXPECT_TRUE(std::filesystem::exists("issue/Molvane2.Dat"));
}

TEST_F(DosFilesTest, AStandInReadsItsBytesAndLeavesTheHostFileAlone) {
  std::ofstream("SOUND.CFG") << "on disk!";
  t.pc.dos_files.StandIn("SOUND.CFG", {'m', 'e', 'm'});
  const auto h = dos::OpenFile("sound.cfg", platform::DosOpenMode::kRead);
  ASSERT_TRUE(h.ok());
  char buf[16];
  // The read is an argument of the string constructor, so it has filled buf before the constructor
  // copies from it.
  EXPECT_EQ(std::string(buf, dos::ReadFile(static_cast<uint16_t>(h.value), buf, sizeof buf).value), "mem");
  dos::CloseFile(static_cast<uint16_t>(h.value));
  const auto w = dos::CreateFile("SOUND.CFG");
  ASSERT_TRUE(w.ok());
  // The write reports all 8 bytes as taken, yet the host file must keep its own text.
  EXPECT_EQ(dos::WriteFile(static_cast<uint16_t>(w.value), "12345678", 8).value, 8u);
  dos::CloseFile(static_cast<uint16_t>(w.value));
  std::ifstream in("SOUND.CFG");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "on disk!");
  EXPECT_EQ(t.pc.dos_files.open_count(), 0);
}

TEST(DosClock, SetTimeAndDateValidateAsDos) {
  TestMachine t;
  EXPECT_TRUE(dos::SetTime(23, 59, 58, 0));
  const dos::Time time = dos::GetTime();
  EXPECT_EQ(time.hours, 23);
  EXPECT_EQ(time.minutes, 59);
  EXPECT_EQ(time.seconds, 58);
  EXPECT_FALSE(dos::SetTime(24, 0, 0, 0));
  EXPECT_TRUE(dos::SetDate(1994, 2, 28));
  // DOS dates start in 1980, and 1994 is no leap year. Both refused dates leave the accepted one
  // in place, as the year check shows.
  EXPECT_FALSE(dos::SetDate(1979, 1, 1));
  EXPECT_FALSE(dos::SetDate(1994, 2, 29));
  EXPECT_EQ(dos::GetDate().year, 1994);
}

TEST(DosClock, TheDayPassedAtMidnightIsKeptWhenTheTimeIsSetBeforeTheDateIsRead) {
  TestMachine t;
  // On the last day of a year, one midnight changes day, month and year together.
  t.pc.dos_clock = {1994, 12, 31};
  ASSERT_TRUE(dos::SetTime(23, 59, 59, 0));
  t.pc.IdleFor(2 * kNsPerSecond);  // the BIOS tick count passes midnight
  // Setting the time must not discard the midnight already passed but not yet added to the date.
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
  auto read = [](uint8_t reg) {
    // The index port selects the register that the next data port read returns. Values are BCD, so
    // hour 23 reads as 0x23, and register 9 holds only the last two digits of the year.
    PortOut8(platform::kCmosIndexPort, reg);
    return PortIn8(platform::kCmosDataPort);
  };
  EXPECT_EQ(read(4), 0x23);
  EXPECT_EQ(read(2), 0x59);
  EXPECT_EQ(read(0), 0x58);
  EXPECT_EQ(read(9), 0x94);
  // 23:59:58 plus 3 seconds is 00:00:01 on 1 January 1995.
  t.pc.IdleFor(3 * kNsPerSecond);
  EXPECT_EQ(read(9), 0x95);  // the new year came
  EXPECT_EQ(read(8), 0x01);
}

}  // namespace
}  // namespace platform
