// The record's file: reading, partial reads, and what the setup leaves in "SOUND.CFG".
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "soundsetup/tests/setup_fixture.h"

namespace soundsetup::testing {
namespace {

// Checks how the eight-byte sound record is read from disk and what a scripted setup run leaves
// there. Where untouched fields matter, the record starts with known filler, so a field the read
// skipped can be told from one it filled. Setup tests schedule their keys first and then run the
// program, which takes the keys as simulated time passes. LoadSoundConfig returns true on failure,
// so EXPECT_FALSE stands for a good read.
const Bytes kNoDeviceFile{0x00, 0x00, 0x20, 0x02, 0x05, 0x01, 0x44, 0xAC};

// A record whose every byte differs from the file bytes A0..A7 used below.
SoundCardConfig Prefilled() {
  SoundCardConfig c;
  c.CardType = 0x11;
  c.Reserved = 0x22;
  c.Port = 0x4433;
  c.Irq = 0x55;
  c.Dma = 0x66;
  c.SampleRate = 0x8877;
  return c;
}

// Holds each field as an int, so the one-byte fields print as numbers in a failure message and not
// as characters.
struct Fields {
  int card_type, reserved, port, irq, dma, rate;
};
Fields Of(const SoundCardConfig& c) { return {c.CardType, c.Reserved, c.Port, c.Irq, c.Dma, c.SampleRate}; }
bool operator==(const Fields& a, const Fields& b) {
  return a.card_type == b.card_type && a.reserved == b.reserved && a.port == b.port && a.irq == b.irq &&
         a.dma == b.dma && a.rate == b.rate;
}
// Prints in hex without a prefix, so a rate of 44100 appears as ac44.
std::ostream& operator<<(std::ostream& os, const Fields& f) {
  return os << std::hex << "{type " << f.card_type << ", reserved " << f.reserved << ", port " << f.port << ", irq "
            << f.irq << ", dma " << f.dma << ", rate " << f.rate << "}";
}

using LoadSoundConfigTest = SetupFixture;

// The open count of 0 shows that a failed open leaves no DOS handle behind.
TEST_F(LoadSoundConfigTest, MissingFileFailsAndLeavesTheRecordAlone) {
  SoundCardConfig c = Prefilled();
  EXPECT_TRUE(LoadSoundConfig(c));
  EXPECT_EQ(Of(c), Of(Prefilled()));
  EXPECT_EQ(t.pc.dos_files.open_count(), 0);
}

TEST_F(LoadSoundConfigTest, ReadsLittleEndianFieldsInFileOrder) {
  struct Case {
    const char* name;
    Bytes file;
    bool fails;
    Fields expected;
  };
  const Bytes a{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9};
  // Bytes land one at a time, low byte first. With 3 bytes the port takes A2 as its low byte and
  // keeps 0x44 from the filler, giving 0x44A2. With 7 bytes the rate becomes 0x88A6 in the same
  // way, and the read still counts as failed.
  const Case cases[] = {
      {"empty file", {}, true, {0x11, 0x22, 0x4433, 0x55, 0x66, 0x8877}},
      {"1 byte: only the card type", Bytes(a.begin(), a.begin() + 1), true, {0xA0, 0x22, 0x4433, 0x55, 0x66, 0x8877}},
      {"3 bytes: low byte of the port",
       Bytes(a.begin(), a.begin() + 3),
       true,
       {0xA0, 0xA1, 0x44A2, 0x55, 0x66, 0x8877}},
      {"7 bytes: low byte of the rate",
       Bytes(a.begin(), a.begin() + 7),
       true,
       {0xA0, 0xA1, 0xA3A2, 0xA4, 0xA5, 0x88A6}},
      {"8 bytes", Bytes(a.begin(), a.begin() + 8), false, {0xA0, 0xA1, 0xA3A2, 0xA4, 0xA5, 0xA7A6}},
      {"10 bytes: the first 8", a, false, {0xA0, 0xA1, 0xA3A2, 0xA4, 0xA5, 0xA7A6}},
      {"odd values reach the record unchanged",
       {0xFF, 0x7E, 0xEF, 0xBE, 0xC8, 0x09, 0x00, 0x00},
       false,
       {0xFF, 0x7E, 0xBEEF, 0xC8, 0x09, 0x0000}},
  };
  // WriteBytes truncates the previous case's file, and the record is refilled each time, so no
  // case sees bytes from the one before.
  for (const Case& k : cases) {
    WriteBytes("SOUND.CFG", k.file);
    SoundCardConfig c = Prefilled();
    EXPECT_EQ(LoadSoundConfig(c), k.fails) << k.name;
    EXPECT_EQ(Of(c), k.expected) << k.name;
    EXPECT_EQ(t.pc.dos_files.open_count(), 0) << k.name;
  }
}

TEST_F(LoadSoundConfigTest, FindsTheFileWhateverTheCaseOfItsName) {
  WriteBytes("sound.cfg", kNoDeviceFile);
  SoundCardConfig c;
  EXPECT_FALSE(LoadSoundConfig(c));
  // The file's 20 02 is port 0x220 and its 44 AC is rate 0xAC44, which is 44100.
  EXPECT_EQ(Of(c), (Fields{0, 0, 0x220, 5, 1, 44100}));
}

TEST_F(LoadSoundConfigTest, ADirectoryOfThatNameCannotBeRead) {
  std::filesystem::create_directory("SOUND.CFG");
  SoundCardConfig c = Prefilled();
  EXPECT_TRUE(LoadSoundConfig(c));
  EXPECT_EQ(Of(c), Of(Prefilled()));
  EXPECT_EQ(t.pc.dos_files.open_count(), 0);
}

using SoundConfigFileTest = SetupFixture;

// An incomplete file makes the setup run: choosing no device leaves exactly the 8 bytes.
TEST_F(SoundConfigFileTest, ShortFileMakesTheSetupRunAndEndsWithEightBytes) {
  // The 0xEE filler must not survive in the saved record, even where the short read could have
  // stored some of it.
  for (int length = 0; length < 8; ++length) {
    WriteBytes("SOUND.CFG", Bytes(length, 0xEE));
    Answer({kEnter});
    ASSERT_EQ(RunSetup(), 0) << length << " bytes";
    EXPECT_EQ(ReadBytes("SOUND.CFG"), kNoDeviceFile) << length << " bytes";
    EXPECT_EQ(t.Char(7, 11), '1') << length << " bytes: the setup page was shown";
    // Wipes the screen so that the digit found after the next run must have been drawn by that
    // run.
    t.pc.vga.memory.fill(0);
  }
}

TEST_F(SoundConfigFileTest, LongerFileIsAcceptedAndKept) {
  const Bytes file{0x04, 0x09, 0x40, 0x02, 0x0A, 0x03, 0xF0, 0x55, 0x01, 0x02, 0x03};
  WriteBytes("SOUND.CFG", file);
  Answer({kEnter});
  // The Enter is due at 4 s, inside the 10 s limit. A setup that wrongly opened its menu would
  // take it as "None" and rewrite the file, which the next check would catch.
  ASSERT_EQ(RunSetup(10 * kNsPerSecond), 0);
  EXPECT_EQ(ReadBytes("SOUND.CFG"), file);
  SoundCardConfig c;
  EXPECT_FALSE(LoadSoundConfig(c));
  EXPECT_EQ(Of(c), (Fields{4, 9, 0x240, 10, 3, 22000}));
}

// A file the medium refuses: nothing is shown, the setup ends normally, and the start-up's
// own read gets what the setup chose, so the run goes on with it; the host hears where and
// why. A link in the file's place is replaced, never followed.
struct MediumCase {
  const char* name;
  // A plain function pointer, so the lambdas given below cannot capture; whatever they need comes
  // in through the argument.
  void (*make)(platform::pc::DosFiles& files);
  bool saved;
};

// GetParam() printed by name in a failure.
void PrintTo(const MediumCase& k, std::ostream* os) { *os << k.name; }

class SoundConfigMediumTest : public SetupFixture, public ::testing::WithParamInterface<MediumCase> {};

TEST_P(SoundConfigMediumTest, TheRunGoesOnWithTheChoice) {
  const MediumCase& k = GetParam();
  k.make(t.pc.dos_files);
  Answer({kEnter});
  ASSERT_EQ(RunSetup(), 0);
  std::vector<std::string> cards;
  for (const SetupRow& r : kCardRows) cards.emplace_back(r.text);
  const Snapshot end = Take();
  EXPECT_EQ(end.page, SetupPage('1', cards, 1)) << PageDifferences(SetupPage('1', cards, 1), end.page);
  // Text colour 4 and bar colour 5 are black at the end, so the list is still in memory but cannot
  // be seen.
  EXPECT_EQ(end.dac[4], platform::pc::Rgb6{});
  EXPECT_EQ(end.dac[5], platform::pc::Rgb6{});
  EXPECT_EQ(t.pc.dos_files.open_count(), 0);
  SoundCardConfig start_up;
  EXPECT_FALSE(LoadSoundConfig(start_up));
  EXPECT_EQ(Of(start_up), (Fields{0, 0, 0x220, 5, 1, 44100}));
  EXPECT_EQ(t.pc.dos_files.save_failures().size(), k.saved ? 0u : 1u);
  if (k.saved) {
    EXPECT_EQ(ReadBytes("SOUND.CFG"), kNoDeviceFile);
  }
  // is_regular_file follows links, so a link left pointing into the absent directory would give
  // false here.
  EXPECT_EQ(std::filesystem::is_regular_file("SOUND.CFG"), k.saved);
  EXPECT_FALSE(std::filesystem::exists("missing"));
}

// Fails as a POSIX write does on a full disk: -1 with the reason in errno.
ssize_t FullMedium(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

INSTANTIATE_TEST_SUITE_P(
    Media, SoundConfigMediumTest,
    ::testing::Values(
        MediumCase{"DirectoryNamedSoundCfg",
                   [](platform::pc::DosFiles&) { std::filesystem::create_directory("SOUND.CFG"); }, false},
        MediumCase{"FullMedium", [](platform::pc::DosFiles& files) { files.UseHostWrite(&FullMedium); }, false},
        MediumCase{"LinkIntoAMissingDirectory",
                   [](platform::pc::DosFiles&) { std::filesystem::create_symlink("missing/SOUND.CFG", "SOUND.CFG"); },
                   true}),
    [](const ::testing::TestParamInfo<MediumCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace soundsetup::testing
