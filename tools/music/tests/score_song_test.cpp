// The playing time of a module, and the issue's own score: it compiles into the shipped
// Molvane2.DSM, which loads, plays four channels for 90 to 180 s before it loops and uses
// the effects the tune was written to show.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "music/kit.h"
#include "music/module_format/loader.h"
#include "music/module_format/module_writer.h"
#include "music/processor_check.h"
#include "music/tests/kit_test_support.h"
#include "music/tests/loader_fixture.h"
#include "tools/music/score.h"
#include "tools/music/song_time.h"

namespace tools::score {

using namespace music;
namespace {

// Checks song timing on small hand-made modules, then puts the real score through the whole chain.
// The timing test turns lists of these commands into packed patterns and compares PlayingTime with
// sums worked out by hand. The fixture parses the score file before each of its tests, and each
// test composes its own module from it. One compares the written bytes with the shipped file, two
// inspect the composed module, and the last loads the shipped file, plays it through the kit and
// measures the sound.
struct Command {
  int row, channel, command, parameter;
};

TEST(PlayingTime, FollowsSpeedTempoBreaksAndJumps) {
  // A row lasts speed * 2.5 / tempo seconds: 6 * 2.5 / 125 = 0.12. A break's parameter is read as
  // decimal digits, so 0x20 leads to row 20 and leaves 44 rows. Time stops at the first row that
  // was already played, not at an order seen before: in the last case order 0 plays rows 0 to 31,
  // order 1 plays one row, and the jump with break 0x40 enters order 0 at row 40 for 24 more, 57
  // in all.
  const struct {
    const char* name;
    std::vector<uint8_t> orders;
    std::vector<std::vector<Command>> patterns;
    double seconds;
    // Rows entered, not their lengths: the delayed row counts once though it lasts four, while
    // looped rows count on each pass, 16 + 16 + 48 = 80.
    int rows;
  } cases[] = {
      {"one pattern at speed 6, tempo 125", {0}, {{}}, 64 * 0.12, 64},
      {"speed 3 from row 0", {0}, {{{0, 2, 0xF, 3}}}, 64 * 0.06, 64},
      {"tempo 250 from row 32", {0}, {{{32, 0, 0xF, 250}}}, 32 * 0.12 + 32 * 0.06, 64},
      {"a break after row 15, twice", {0, 0}, {{{15, 1, 0xD, 0x00}}}, 32 * 0.12, 32},
      {"a break into row 20", {0, 1}, {{{15, 0, 0xD, 0x20}}, {}}, (16 + 44) * 0.12, 60},
      {"a jump back to the start", {0, 1, 0}, {{}, {{31, 3, 0xB, 0}}}, 96 * 0.12, 96},
      {"an order entry of 255 is passed over", {0, 255}, {{}}, 64 * 0.12, 64},
      {"a pattern loop plays rows 0..15 twice", {0}, {{{0, 0, 0xE, 0x60}, {15, 1, 0xE, 0x61}}}, 80 * 0.12, 80},
      {"a pattern delay makes row 10 four rows long", {0}, {{{10, 2, 0xE, 0xE3}}}, 67 * 0.12, 64},
      {"a jump back into rows of an order not played yet",
       {0, 1},
       {{{31, 0, 0xD, 0x00}}, {{0, 0, 0xB, 0}, {0, 1, 0xD, 0x40}}},
       57 * 0.12,
       57},
  };
  for (const auto& c : cases) {
    ModuleBuilder builder;
    builder.Song().ChannelCount = 4;
    builder.Song().Speed = 6;
    builder.Song().Tempo = 125;
    builder.Song().OrderCount = static_cast<uint16_t>(c.orders.size());
    std::copy(c.orders.begin(), c.orders.end(), builder.Song().Orders);
    // Patterns are numbered as they are added, and the order entries of a case refer to those
    // numbers.
    for (const auto& commands : c.patterns) {
      PatternRows rows{};
      for (const Command& k : commands) {
        rows[k.row][k.channel].command = static_cast<uint8_t>(k.command);
        rows[k.row][k.channel].parameter = static_cast<uint8_t>(k.parameter);
      }
      builder.AddPattern(PackPatternRows(rows, 4));
    }
    const SongTime time = PlayingTime(builder.Module());
    EXPECT_NEAR(time.seconds, c.seconds, 1e-9) << c.name;
    EXPECT_EQ(time.rows, c.rows) << c.name;
  }
}

// Binary mode keeps every byte as stored, which the comparison with the shipped module needs. A
// file that cannot be opened gives an empty string and no error here.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ShippedSong : public ::testing::Test {
 protected:
  void SetUp() override {
    const ParsedScore parsed = ParseScore(ReadFile(MOLVANE_SCORE_FILE));
    // A fatal failure in SetUp makes googletest skip the test body, so no test composes a score
    // that did not parse.
    ASSERT_FALSE(parsed.error) << parsed.error->line << ":" << parsed.error->column << ": " << parsed.error->message;
    score = parsed.score;
  }
  Score score;
};

TEST_F(ShippedSong, TheShippedModuleIsTheCompiledScore) {
  const ModuleBuilder module = ComposeModule(score);
  const std::vector<uint8_t> bytes = WriteModule(module.Module());
  // Byte equality ties the shipped file to the score, the synthesiser and the writer: a change in
  // any of them that alters the output needs the module built again.
  EXPECT_EQ(ReadFile(MOLVANE_SHIPPED_MODULE), std::string(bytes.begin(), bytes.end()));
}

TEST_F(ShippedSong, LastsNinetyToOneHundredEightySecondsBeforeItLoops) {
  const ModuleBuilder module = ComposeModule(score);
  const SongTime time = PlayingTime(module.Module());
  EXPECT_GE(time.seconds, 90.0);
  EXPECT_LE(time.seconds, 180.0);
}

TEST_F(ShippedSong, UsesTheEffectsItWasWrittenToShow) {
  const ModuleBuilder builder = ComposeModule(score);
  const MusicModule& m = builder.Module();
  std::set<std::string> used;
  // Only the low byte of OrderCount is the number of orders.
  for (int k = 0; k < (m.Song.OrderCount & 0xFF); ++k) {
    const PatternRows rows = UnpackPatternRows(*m.Patterns[m.Song.Orders[k]], m.Song.ChannelCount);
    for (const PatternRow& row : rows) {
      for (const PatternCell& c : row) {
        // Command 0 with parameter 0 is what an empty cell holds, so it takes a parameter to make
        // an arpeggio.
        if (c.command == 0x0 && c.parameter != 0) used.insert("arpeggio");
        if (c.command == 0x1 || c.command == 0x2 || c.command == 0x3) used.insert("pitch slide");
        if (c.command == 0x4) used.insert("vibrato");
        if (c.command == 0xA && c.parameter != 0) used.insert("volume slide");
        if (c.command == 0xD) used.insert("pattern break");
        if (c.command == 0xF && c.parameter != 0) used.insert("speed or tempo");
      }
    }
  }
  // These strings must match the ones inserted above letter for letter.
  for (const char* effect : {"arpeggio", "pitch slide", "vibrato", "volume slide", "pattern break", "speed or tempo"}) {
    EXPECT_TRUE(used.count(effect)) << effect;
  }
}

TEST_F(ShippedSong, LoadsWithoutErrorAndPlaysFourChannelsAudibly) {
  EXPECT_EQ(score.channels, 4);
  loader = {};
  heap = {};
  heap.HeapErrorHandler = true;
  test::KitRun run(soundsetup::CardSoundBlaster16, 22050);
  ASSERT_FALSE(run.init_failed());
  fixture::ScratchDirectory dir;
  dir.Write("MOLVANE2.DSM", ReadFile(MOLVANE_SHIPPED_MODULE));
  MusicModule* module = LoadModule("Molvane2.DSM", 0);
  ASSERT_NE(module, nullptr) << "module error " << loader.ModuleError;
  EXPECT_EQ(loader.ModuleError, 0);
  EXPECT_EQ(uint16_t{module->Song.ChannelCount}, 4);
  // As the magazine starts it: six voices, the module's amplification, every voice at 164.
  KitSetVoices(6, module->Song.Amplification);
  for (uint16_t v = 0; v < 4; ++v) KitSetVoicePan(v, 164);
  ASSERT_FALSE(KitPlayMusic(module));
  bool sounded[4] = {};
  const double seconds = 60;
  // RunTo takes a time since the start, not a step, so s has to grow. The meters are read every 50
  // ms and the results are or-ed together: a channel passes if it was heard at one reading or
  // more.
  for (double s = 0.05; s <= seconds; s += 0.05) {
    run.RunTo(s);
    for (int n = 0; n < 4; ++n) sounded[n] |= KitVoiceTable()->Voices[n].MeterLevel > 0;
  }
  EXPECT_EQ(uint16_t{KitVoiceTable()->ChannelCount}, 4);
  for (int n = 0; n < 4; ++n) EXPECT_TRUE(sounded[n]) << "channel " << n;
  // The music stops before its module is freed, so that the player is not left reading released
  // memory.
  KitStopMusic();
  FreeModule(module);
  run.Finish();
  for (int side = 0; side < 2; ++side) {
    const std::vector<int> samples = run.Samples(side);
    // Sixty seconds at 22050 Hz are 1,323,000 samples a side; more than fifty seconds' worth must
    // have arrived, so the loudness loop below cannot pass for want of samples.
    ASSERT_GT(samples.size(), 22050u * 50) << "side " << side;
    const size_t clipped = static_cast<size_t>(
        std::count_if(samples.begin(), samples.end(), [](int v) { return v >= 32767 || v <= -32768; }));
    EXPECT_LT(clipped, samples.size() / 10000) << "side " << side << ": clipped samples";
    // Loud enough to hear in every ten-second stretch, and never near full scale for long.
    for (size_t from = 0; from + 220500 <= samples.size(); from += 220500) {
      // 220500 samples are ten seconds. A remainder shorter than that is not examined.
      EXPECT_GT(test::Peak(samples, from, from + 220500), 6000) << "side " << side << " at " << from / 22050 << " s";
    }
  }
}

}  // namespace
}  // namespace tools::score
