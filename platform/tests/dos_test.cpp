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
  ScratchDirectory dir_;
  TestMachine t;
};

TEST_F(DosFilesTest, NamesMatchCaseInsensitively) {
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
  EXPECT_EQ(dos::CreateFile("sound.cfg").error, platform::kDosAccessDenied);
  EXPECT_EQ(dos::OpenFile("../etc/passwd", platform::DosOpenMode::kRead).error, platform::kDosPathNotFound);
  EXPECT_EQ(dos::CloseFile(99).error, platform::kDosInvalidHandle);
}

TEST_F(DosFilesTest, RefusesWhatIsNoRegularFileWithoutWaitingForIt) {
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
  EXPECT_EQ(dos::SeekFile(handle, 6, platform::DosSeek::kFromStart).value, 6u);
  char buf[4] = {};
  EXPECT_EQ(dos::ReadFile(handle, buf, 4).value, 2u);
  EXPECT_EQ(std::string(buf, 2), "78");
  dos::CloseFile(handle);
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
  EXPECT_FALSE(dos::SetDate(1979, 1, 1));
  EXPECT_FALSE(dos::SetDate(1994, 2, 29));
  EXPECT_EQ(dos::GetDate().year, 1994);
}

TEST(DosClock, TheDayPassedAtMidnightIsKeptWhenTheTimeIsSetBeforeTheDateIsRead) {
  TestMachine t;
  t.pc.dos_clock = {1994, 12, 31};
  ASSERT_TRUE(dos::SetTime(23, 59, 59, 0));
  t.pc.IdleFor(2 * kNsPerSecond);  // the BIOS tick count passes midnight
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
    PortOut8(platform::kCmosIndexPort, reg);
    return PortIn8(platform::kCmosDataPort);
  };
  EXPECT_EQ(read(4), 0x23);
  EXPECT_EQ(read(2), 0x59);
  EXPECT_EQ(read(0), 0x58);
  EXPECT_EQ(read(9), 0x94);
  t.pc.IdleFor(3 * kNsPerSecond);
  EXPECT_EQ(read(9), 0x95);  // the new year came
  EXPECT_EQ(read(8), 0x01);
}

}  // namespace
}  // namespace platform
