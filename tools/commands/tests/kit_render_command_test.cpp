// molvane2-tool render: a module file on disk played into a WAV file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "music/tests/kit_test_support.h"
#include "tools/commands/render_command.h"

namespace music::test {
namespace {

// Appends the low byte first, as RIFF fields need: 8363 is 20ABh and goes out as AB 20.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(v & 0xFF);
  out.push_back(v >> 8);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// Copies exactly four characters of `id`, so it must hold at least that many. The size field
// counts the data alone, not the eight bytes of id and size before it.
void Chunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& data) {
  out.insert(out.end(), id, id + 4);
  Put32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

// A one-channel module file: note 49 of a looped 64-sample sine, unsigned bytes.
std::vector<uint8_t> ModuleFile() {
  SongHeader song{};
  song.OrderCount = 1;
  song.ChannelCount = 1;
  song.Amplification = 32;
  song.Speed = 6;
  song.Tempo = 125;
  song.ChannelPan[0] = 128;
  // The header goes into the file as it lies in memory, so the struct's layout has to be the
  // layout of the SONG chunk. Fields not set above stay zero through the empty initialiser.
  const auto* song_bytes = reinterpret_cast<const uint8_t*>(&song);

  std::vector<uint8_t> inst(kInstrumentRecordBytes, 0);
  const std::vector<uint8_t> sine = SineCycle(64, 100);
  inst[13] = kSampleLoop;  // unsigned bytes
  inst[15] = 64;
  inst[16] = 64;  // length
  inst[24] = 64;  // loop end
  // The sample's rate, low byte first. With 64 samples to a cycle it gives 8363 / 64, about 130.67
  // Hz, the pitch that the first test measures.
  inst[32] = 8363 & 0xFF;
  inst[33] = 8363 >> 8;
  // Flipping the top bit turns a signed sample into an unsigned one centred on 128: -100 is 9Ch
  // and becomes 1Ch, which is 28.
  for (uint8_t b : sine) inst.push_back(b ^ 0x80);

  std::vector<uint8_t> pattern;
  const std::vector<uint8_t> rows = PackRows({{.note = 49, .instrument = 1}});
  // The length word counts its own two bytes as well as the packed rows.
  Put16(pattern, static_cast<uint16_t>(rows.size() + 2));
  pattern.insert(pattern.end(), rows.begin(), rows.end());

  std::vector<uint8_t> chunks;
  Chunk(chunks, "SONG", std::vector<uint8_t>(song_bytes, song_bytes + sizeof(SongHeader)));
  Chunk(chunks, "INST", inst);
  Chunk(chunks, "PATT", pattern);
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
  // The RIFF size leaves out the first eight bytes of the file but counts the four of the form
  // type, hence the 4 added to the chunks.
  Put32(file, static_cast<uint32_t>(chunks.size() + 4));
  file.insert(file.end(), {'D', 'S', 'M', 'F'});
  file.insert(file.end(), chunks.begin(), chunks.end());
  return file;
}

// Each test works in a directory named after the process id, with a fresh Song.DSM in it. The
// working directory and the global `kit` outlive a test, so the fixture puts both back.
class RenderCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    cwd_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() / ("kit_render_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    const auto bytes = ModuleFile();
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before a test body reads it.
    std::ofstream(dir_ / "Song.DSM", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // Leaves the directory before removing it, and resets `kit` so that no playing state reaches the
  // next test.
  void TearDown() override {
    std::filesystem::current_path(cwd_);
    std::filesystem::remove_all(dir_);
    kit = KitState{};
  }
  // Takes the arguments by value because argv needs writable characters that live through the
  // call. The working directory is put back after each run, so later runs and relative paths start
  // from the same place.
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), "render");
    std::vector<char*> argv;
    // The pointers are taken only after "render" is inserted, since the insertion moves the
    // strings and would leave earlier pointers stale.
    for (auto& a : args) argv.push_back(a.data());
    const int code = tools::RunRenderCommand(static_cast<int>(argv.size()), argv.data());
    std::filesystem::current_path(cwd_);
    return code;
  }
  // A file that cannot be opened reads as empty, so the size checks in the tests fail before any
  // byte is indexed.
  std::vector<uint8_t> Read(const std::string& name) {
    std::ifstream file(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path cwd_;
  std::filesystem::path dir_;
};

TEST_F(RenderCommand, WritesTheSongAsTheCardPlaysIt) {
  const std::string module = (dir_ / "SONG.dsm").string();  // names match as DOS matches them
  const std::string wav = (dir_ / "out.wav").string();
  ASSERT_EQ(Run({module, wav, "--card", "4", "--rate", "22050", "--seconds", "1.5"}), 0);
  const auto bytes = Read("out.wav");
  // 1.5 seconds at 22050 Hz are 33075 frames, each of two 16-bit samples, after a 44-byte WAV
  // header.
  ASSERT_EQ(bytes.size(), 44u + 33075 * 4);
  std::vector<int> left;
  // Steps over whole frames and keeps the first sample of each. The cast to 16 bits restores the
  // sign: bytes 38 FF make FF38h, which is -200.
  for (size_t at = 44; at + 4 <= bytes.size(); at += 4)
    left.push_back(static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8));
  EXPECT_GT(Peak(left, 1000, 30000), 5000);
  // Note 49 is expected to play the sample at its own rate. Measuring from frame 1000 keeps the
  // start of the sound out of the result.
  EXPECT_NEAR(MeasureFrequency(left, 22050, 1000, 33000), 8363.0 / 64, 0.05);
}

TEST_F(RenderCommand, EightBitMonoCard) {
  ASSERT_EQ(Run({(dir_ / "Song.DSM").string(), (dir_ / "sb.wav").string(), "--card", "1", "--rate", "11025",
                 "--seconds", "2"}),
            0);
  const auto bytes = Read("sb.wav");
  // Two seconds at 11025 Hz are 22050 frames, and an 8-bit mono frame is a single byte.
  ASSERT_EQ(bytes.size(), 44u + 22050);
  // Bytes 22 and 34 are the low bytes of the WAV header's channel count and bits per sample.
  EXPECT_EQ(bytes[22], 1) << "mono";
  EXPECT_EQ(bytes[34], 8) << "8-bit";
}

// Code 2 stands for a command line that makes no sense, code 1 for a well-formed request that
// cannot be carried out. An impossible rate is therefore 1, while a duration of "nan" is 2.
TEST_F(RenderCommand, RefusesWhatItCannotRenderAndLeavesNoFile) {
  const std::string module = (dir_ / "Song.DSM").string();
  const std::string wav = (dir_ / "x.wav").string();
  std::ofstream(dir_ / "Text.DSM") << "not a module";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;
  };
  // A WAV file's sizes are 32-bit: at 44100 Hz, stereo and 16-bit, 30000 seconds would take
  // 5,292,000,000 bytes, over the 4,294,967,295 that fit. The last case puts its output below
  // Song.DSM, a regular file, so the path cannot be created.
  const Case cases[] = {
      {"no output", {module}, 2},
      {"option without a value", {module, wav, "--rate"}, 2},
      {"unknown option", {module, wav, "--loud", "1"}, 2},
      {"the silent device", {module, wav, "--card", "0"}, 1},
      {"the silent device beyond the cards", {module, wav, "--card", "9"}, 1},
      {"no such module", {(dir_ / "missing.dsm").string(), wav}, 1},
      {"no module", {(dir_ / "Text.DSM").string(), wav}, 1},
      {"a rate no card plays", {module, wav, "--rate", "100"}, 1},
      {"not a number of seconds", {module, wav, "--seconds", "nan"}, 2},
      {"endless", {module, wav, "--seconds", "inf"}, 2},
      {"more than a WAV file holds", {module, wav, "--seconds", "30000"}, 2},
      {"the WAV file cannot be made", {module, (dir_ / "Song.DSM" / "x.wav").string()}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), c.code) << c.what;
    EXPECT_FALSE(std::filesystem::exists(wav)) << c.what << ": a file is left";
  }
}

TEST_F(RenderCommand, AFullDiskFailsAndTheDeviceStays) {
  // /dev/full opens normally and fails on writing with "no space left", so this reaches the write
  // error rather than the open error. The path taken on failure must then not unlink the device.
  EXPECT_EQ(Run({(dir_ / "Song.DSM").string(), "/dev/full", "--seconds", "2"}), 1);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST_F(RenderCommand, UsageListsTheCardNumbersAndWhatEachPlays) {
  testing::internal::CaptureStderr();
  // No arguments at all is a usage error: code 2, with the card list on stderr rather than stdout.
  EXPECT_EQ(Run({}), 2);
  const std::string err = testing::internal::GetCapturedStderr();
  for (const char* line : {"  1  Sound Blaster: 4000-22050 Hz, mono, 8-bit\n",
                           "  4  Sound Blaster 16 (the default): 5000-44100 Hz, stereo, 16-bit\n",
                           "  5  Gravis UltraSound: 4000-44100 Hz, stereo, 16-bit\n"}) {
    EXPECT_NE(err.find(line), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace music::test
