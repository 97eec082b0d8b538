// The MOD converter: small ProTracker modules built here are converted, loaded by the
// loader and played by the kit; the notes, instruments and commands arrive where the MOD
// has them, the song keeps the MOD's timing, and other files are refused with the reason.
#include "tools/music/mod_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "music/kit.h"
#include "music/module_format/loader.h"
#include "music/module_format/module_writer.h"
#include "music/processor_check.h"
#include "music/tests/kit_test_support.h"
#include "platform/testing/scratch_directory.h"
#include "tools/commands/commands.h"
#include "tools/music/song_time.h"

namespace tools {

using namespace music;
namespace {

// One sample slot of the MOD that BuildMod writes. Initialisers in the tests go by field order, so
// {Ramp(2000), 48, 0, 200, 300} means volume 48, finetune 0 and a loop of 300 words from word 200,
// which is bytes 400..1000.
struct ModSample {
  std::vector<int8_t> data;
  int volume = 64;
  int finetune = 0;       // the header's nibble 0..15
  int repeat_start = 0;   // words
  int repeat_length = 1;  // words; 1 = no loop
  // When set, the header claims this length whatever `data` holds. 500 with 600 bytes of data
  // makes a header of 1000 bytes and so a file that ends inside the sample.
  int length_words = -1;  // -1: the data's length
};

// One channel of one row; the expected note is what the converter should make of the period.
struct ModNote {
  int pattern, row, channel, period, sample, effect, parameter, note;
};

// The whole input of BuildMod. `patterns` is the number of patterns laid out in the file,
// independent of what `orders` names, and each note's pattern must lie below it, as BuildMod
// indexes without checking.
struct ModSpec {
  std::vector<ModSample> samples;
  std::vector<int> orders = {0};
  int patterns = 1;
  std::vector<ModNote> notes;
  int restart = 0;
};

// MOD words are stored high byte first, so 1000 goes out as 03 E8. The buffer must already reach
// past at + 1.
void PutBe16(std::vector<uint8_t>& out, size_t at, int v) {
  out[at] = static_cast<uint8_t>(v >> 8);
  out[at + 1] = static_cast<uint8_t>(v);
}

// Lays out the file in a zeroed buffer of header and patterns, then appends the sample bytes.
// Whatever the spec leaves out stays zero: unused sample slots have length 0, unset cells are
// empty, and order entries past the song name pattern 0.
std::vector<uint8_t> BuildMod(const ModSpec& spec) {
  std::vector<uint8_t> mod(kModHeaderBytes + spec.patterns * kModPatternBytes, 0);
  std::copy_n("TEST TUNE", 9, mod.begin());
  for (size_t s = 0; s < spec.samples.size(); ++s) {
    const ModSample& m = spec.samples[s];
    // Sample headers are 30 bytes each and start after the 20-byte title. Within one, the name
    // takes 22 bytes, then come length, finetune, volume, repeat start and repeat length, so the
    // 31 slots end at byte 950.
    const size_t at = 20 + 30 * s;
    std::copy_n("SAMPLE", 6, mod.begin() + static_cast<std::ptrdiff_t>(at));
    mod[at + 6] = static_cast<uint8_t>('1' + s);
    // The length field counts words, so an odd number of data bytes is rounded down here although
    // the whole vector is still appended at the end.
    PutBe16(mod, at + 22, m.length_words >= 0 ? m.length_words : static_cast<int>(m.data.size() / 2));
    mod[at + 24] = static_cast<uint8_t>(m.finetune);
    mod[at + 25] = static_cast<uint8_t>(m.volume);
    PutBe16(mod, at + 26, m.repeat_start);
    PutBe16(mod, at + 28, m.repeat_length);
  }
  // Byte 950 is the song length in orders and byte 951 the restart position. The order table
  // follows at 952 and has 128 entries, which is why the signature sits at 1080.
  mod[950] = static_cast<uint8_t>(spec.orders.size());
  mod[951] = static_cast<uint8_t>(spec.restart);
  std::copy(spec.orders.begin(), spec.orders.end(), mod.begin() + 952);
  std::copy_n("M.K.", 4, mod.begin() + 1080);
  for (const ModNote& n : spec.notes) {
    // A row is four cells of four bytes. Pattern 1, row 10, channel 0 lands at 1084 + 1024 + 160 =
    // 2268.
    const size_t at = kModHeaderBytes + n.pattern * kModPatternBytes + (n.row * 4 + n.channel) * 4;
    // The sample number is split: its high nibble shares the first byte with the top bits of the
    // period, its low nibble shares the third with the effect. Period 428 (0x1AC) with sample 1
    // and no effect gives 01 AC 10 00.
    mod[at] = static_cast<uint8_t>((n.sample & 0xF0) | n.period >> 8);
    mod[at + 1] = static_cast<uint8_t>(n.period);
    mod[at + 2] = static_cast<uint8_t>((n.sample & 0x0F) << 4 | n.effect);
    mod[at + 3] = static_cast<uint8_t>(n.parameter);
  }
  // Sample data follows the last pattern in slot order without gaps, so a reader that miscounts
  // the patterns finds each sample at the wrong place. The tests that compare sample bytes depend
  // on this.
  for (const ModSample& m : spec.samples) {
    for (int8_t v : m.data) mod.push_back(static_cast<uint8_t>(v));
  }
  return mod;
}

// The values step by 7 and wrap within -100..99, repeating only after 200 samples. Neighbours
// always differ, so a comparison with these bytes notices data read from a shifted offset.
std::vector<int8_t> Ramp(int length) {
  std::vector<int8_t> data(length);
  for (int i = 0; i < length; ++i) data[i] = static_cast<int8_t>((i * 7) % 200 - 100);
  return data;
}

// Exactly one cycle over `length` samples, so looping the whole sample gives a steady tone without
// a jump at the seam.
std::vector<int8_t> Sine(int length, int amplitude) {
  std::vector<int8_t> data(length);
  for (int i = 0; i < length; ++i)
    data[i] = static_cast<int8_t>(std::lround(amplitude * std::sin(2 * M_PI * i / length)));
  return data;
}

// Two patterns, three samples. Pattern 0 plays rows 0..7 at speed 6 and rows 8..31 at
// speed 3, then breaks into row 10 of pattern 1, whose rows from 32 on run at tempo 150.
ModSpec TwoPatternTune() {
  ModSpec spec;
  spec.samples = {
      {Ramp(2000), 48, 0, 200, 300},  // loops over bytes 400..1000
      {Ramp(1000), 64, 0xD, 0, 1},    // finetune -3, no loop
      {Ramp(500), 20, 5, 0, 0},       // finetune 5, no loop
  };
  spec.orders = {0, 1};
  spec.patterns = 2;
  // The fields are pattern, row, channel, period, sample, effect, parameter, note. Periods such as
  // 430 and 640 lie off the exact note values on purpose of rounding, and some cells carry a
  // sample without a period or a period without a sample, so that each part has to arrive by
  // itself.
  spec.notes = {
      {0, 0, 0, 428, 1, 0x0, 0x00, 49},   {0, 0, 1, 453, 2, 0xC, 0x20, 48},  {0, 4, 2, 640, 3, 0x0, 0x37, 42},
      {0, 8, 3, 0, 0, 0xF, 0x03, 0},      {0, 16, 2, 430, 0, 0x1, 0x04, 49}, {0, 20, 1, 381, 0, 0x3, 0x08, 51},
      {0, 31, 0, 0, 0, 0xD, 0x10, 0},     {1, 10, 0, 214, 1, 0xA, 0x0F, 61}, {1, 32, 3, 0, 0, 0xF, 0x96, 0},
      {1, 40, 2, 1712, 2, 0x9, 0x02, 25}, {1, 50, 1, 0, 3, 0x4, 0x48, 0},    {1, 63, 1, 113, 1, 0xE, 0xC3, 72},
  };
  return spec;
}

// The MOD's own timing: a tick lasts 2.5 / tempo seconds.
constexpr double kTuneSeconds = 8 * 6 * 2.5 / 125 + 24 * 3 * 2.5 / 125 + 22 * 3 * 2.5 / 125 + 32 * 3 * 2.5 / 150;
// 86 rows in all. Rows 32..63 of pattern 0 and rows 0..9 of pattern 1 are skipped by the break,
// whose parameter 0x10 is read as decimal digits, row 10.
constexpr int kTuneRows = 8 + 24 + 22 + 32;

// Built from the iterator range, so zero bytes inside the file image do not end the string.
std::string AsString(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The converted module written, loaded by the loader on a running kit.
class LoadedTune : public ::testing::Test {
 protected:
  // `loader` and `heap` are state shared between tests and are reset first, so that an error code
  // left by another test cannot show up here. The checks are ASSERTs because the later steps need
  // the result of the earlier ones.
  void SetUp() override {
    loader = {};
    heap = {};
    heap.HeapErrorHandler = true;
    ASSERT_FALSE(run.init_failed());
    mod = BuildMod(TwoPatternTune());
    ModConversion converted = ConvertMod(mod);
    ASSERT_TRUE(converted.module) << converted.error;
    dir.Write("TUNE.DSM", AsString(WriteModule(converted.module->Module())));
    loader.ModuleError = 3;  // an earlier failure's code, which a good load leaves alone
    // The file was written as TUNE.DSM but is asked for in lower case, so this load also needs the
    // name to be matched without regard to case.
    module = LoadModule("tune.dsm", 0);
    ASSERT_NE(module, nullptr) << "module error " << loader.ModuleError;
  }
  // The music stops before the module is freed, since a playing module is still being read.
  void TearDown() override {
    KitStopMusic();
    FreeModule(module);
  }
  test::KitRun run{soundsetup::CardSoundBlaster16, 22050};
  platform::ScratchDirectory dir;
  std::vector<uint8_t> mod;
  // Owned by the fixture: LoadModule hands it over in SetUp and TearDown frees it, so a test must
  // not free it itself.
  MusicModule* module = nullptr;
};

TEST_F(LoadedTune, LoadsWithTheSongHeaderOfTheMod) {
  EXPECT_EQ(loader.ModuleError, 3);
  const SongHeader& song = module->Song;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(song.Name)), "TEST TUNE");
  // The mark is four characters without a terminator, hence the explicit range instead of a C
  // string as for the name.
  EXPECT_EQ(std::string(song.Origin, song.Origin + 4), "M.K.");
  EXPECT_EQ(uint16_t{song.OrderCount}, 2);
  EXPECT_EQ(uint16_t{song.ChannelCount}, 4);
  EXPECT_EQ(song.Speed, 6);
  EXPECT_EQ(song.Tempo, 125);
  // Channels 0 and 3 share one side and channels 1 and 2 the other, the Amiga's fixed stereo
  // layout.
  EXPECT_EQ(std::vector<int>(song.ChannelPan, song.ChannelPan + 4), (std::vector<int>{0x40, 0xC0, 0xC0, 0x40}));
  EXPECT_EQ(song.Orders[0], 0);
  EXPECT_EQ(song.Orders[1], 1);
  ASSERT_NE(module->Patterns[1], nullptr);
  // The pattern after the last one is null, which shows that exactly the two patterns of the file
  // were made.
  EXPECT_EQ(module->Patterns[2], nullptr);
}

// The expectation is built from the same note list that made the MOD, with the cells not listed
// left at zero. Comparing all 64 rows and 4 channels of both patterns therefore also catches a
// note or command that turns up where none was written.
TEST_F(LoadedTune, NotesInstrumentsAndCommandsArriveInTheirRowsAndChannels) {
  PatternRows expected[2] = {};
  for (const ModNote& n : TwoPatternTune().notes) {
    PatternCell& c = expected[n.pattern][n.row][n.channel];
    c.note = static_cast<uint8_t>(n.note);
    c.instrument = static_cast<uint8_t>(n.sample);
    c.command = static_cast<uint8_t>(n.effect);
    c.parameter = static_cast<uint8_t>(n.parameter);
  }
  for (int p = 0; p < 2; ++p) {
    const PatternRows rows = UnpackPatternRows(*module->Patterns[p], 4);
    for (int r = 0; r < kPatternRows; ++r) {
      for (int n = 0; n < 4; ++n) {
        const PatternCell& got = rows[r][n];
        const PatternCell& want = expected[p][r][n];
        const std::string where = "pattern " + std::to_string(p) + " row " + std::to_string(r) + " channel " +
                                  std::to_string(n);
        EXPECT_EQ(got.note, want.note) << where;
        EXPECT_EQ(got.instrument, want.instrument) << where;
        // The volume column stays unset in every cell. A set-volume effect such as C20 on row 0 is
        // expected to stay a command instead of being moved into this column.
        EXPECT_EQ(got.volume, 0xFF) << where;
        EXPECT_EQ(got.command, want.command) << where;
        EXPECT_EQ(got.parameter, want.parameter) << where;
      }
    }
  }
}

// Word values from the MOD header come out as byte offsets, and finetune becomes the sample rate
// of note 49. Finetune 5, for example, means period 413, and 7093789.2 / (2 * 413) rounds to 8588.
// Repeat lengths of 1 and of 0 both count as no loop, with both loop fields 0.
TEST_F(LoadedTune, InstrumentsKeepVolumesLoopsAndFinetune) {
  const struct {
    int number;
    uint8_t volume;
    uint16_t flags;
    uint32_t length, loop_start, loop_end;
    uint16_t rate;
  } cases[] = {
      {1, 48, kSampleSigned | kSampleLoop, 2000, 400, 1000, 8287},
      {2, 64, kSampleSigned, 1000, 0, 0, 8116},
      {3, 20, kSampleSigned, 500, 0, 0, 8588},
  };
  for (const auto& c : cases) {
    const ModuleInstrument* inst = module->Instruments[c.number - 1];
    ASSERT_NE(inst, nullptr) << "instrument " << c.number;
    EXPECT_EQ(inst->Volume, c.volume) << "instrument " << c.number;
    EXPECT_EQ(uint16_t{inst->Flags}, c.flags) << "instrument " << c.number;
    EXPECT_EQ(uint32_t{inst->Length}, c.length) << "instrument " << c.number;
    EXPECT_EQ(uint32_t{inst->LoopStart}, c.loop_start) << "instrument " << c.number;
    EXPECT_EQ(uint32_t{inst->LoopEnd}, c.loop_end) << "instrument " << c.number;
    EXPECT_EQ(uint16_t{inst->MiddleCRate}, c.rate) << "instrument " << c.number;
  }
  // The other 28 sample slots stay, empty, so that the numbers are the MOD's.
  for (int k = 3; k < kModSamples; ++k) {
    ASSERT_NE(module->Instruments[k], nullptr) << "instrument " << k + 1;
    EXPECT_EQ(uint32_t{module->Instruments[k]->Length}, 0u) << "instrument " << k + 1;
  }
  // The instrument list ends right after the 31 slots a MOD has.
  EXPECT_EQ(module->Instruments[kModSamples], nullptr);
}

// Checks the timing twice: first by PlayingTime's sum of tick lengths, then by counting output
// frames, which also covers how the player rounds ticks to whole frames.
TEST_F(LoadedTune, PlaysWithTheTimingOfTheMod) {
  const score::SongTime time = score::PlayingTime(*module);
  EXPECT_EQ(time.rows, kTuneRows);
  EXPECT_NEAR(time.seconds, kTuneSeconds, 1e-9);

  // The kit's player, tick by tick at 22050 Hz: channel 0 sounds note 49 at the start, 61
  // in pattern 1, and 49 again when the song starts over.
  constexpr uint32_t kRate = 22050;
  Player player;
  Voices voices;
  voices.rate_hz = kRate;
  VoiceTable table{};
  player.Start(*module, voices);
  uint64_t frames = 0;
  bool second_pattern = false;
  double loop_at = 0;
  // One pass of the song is 48 + 72 + 66 + 96 = 282 ticks, so the limit only ends the loop when
  // the song never comes round. In that case loop_at stays 0 and the last check fails.
  for (int tick = 0; tick < 10000 && loop_at == 0; ++tick) {
    player.Tick(voices);
    player.Report(voices, table);
    if (table.Voices[0].Note == 61) second_pattern = true;
    // Note 49 also opens the song, so it counts only once 61 has been heard. The test stands
    // before the frames of this tick are added, so loop_at is the time at which the tick begins.
    if (second_pattern && table.Voices[0].Note == 49) loop_at = static_cast<double>(frames) / kRate;
    frames += player.TickFrames(kRate);
  }
  ASSERT_TRUE(second_pattern);
  // The tolerance is a single frame. At tempo 150 a tick is 367.5 frames, so the player has to
  // carry the half along: dropping it would lose 48 frames over the 96 ticks of the last section.
  // With it the pass is 186 * 441 + 96 * 367.5 = 117306 frames, or 5.32 s.
  EXPECT_NEAR(loop_at, kTuneSeconds, 1.0 / kRate);
}

// The converted module's mark goes through the file and the loader, and with it ProTracker's
// limits: a slide up from note 70 (period 127) stops at 113. The same file without the mark
// is a native module, whose 8287 Hz instrument slides on.
TEST(ModConvert, TheFileKeepsProTrackersLimits) {
  ModSpec spec;
  // The loop of 50 words covers all 100 bytes, so the voice does not run out while the slide is
  // followed.
  spec.samples = {{Ramp(100), 64, 0, 0, 50}};
  spec.notes = {{0, 0, 0, 127, 1, 0x1, 0x08, 70}};
  const ModConversion converted = ConvertMod(BuildMod(spec));
  ASSERT_TRUE(converted.module) << converted.error;
  const std::vector<uint8_t> file = WriteModule(converted.module->Module());
  std::vector<uint8_t> unmarked = file;
  std::fill_n(unmarked.begin() + 20 + offsetof(SongHeader, Origin), 4, 0);  // 12 + 8 bytes of headers
  // The slide takes 8 off the period on each tick after the row's first: 127, 119, then 111, which
  // the limited module holds at 113. Six entries are the six ticks of one row at the default
  // speed.
  const struct {
    const char* name;
    const std::vector<uint8_t>& file;
    std::vector<int> periods;
  } cases[] = {
      {"converted", file, {127, 119, 113, 113, 113, 113}},
      {"unmarked", unmarked, {127, 119, 111, 103, 95, 87}},
  };
  for (const auto& c : cases) {
    loader = {};
    heap = {};
    heap.HeapErrorHandler = true;
    test::KitRun run(soundsetup::CardSoundBlaster16, 22050);
    ASSERT_FALSE(run.init_failed()) << c.name;
    platform::ScratchDirectory dir;
    dir.Write("SLIDE.DSM", AsString(c.file));
    MusicModule* module = LoadModule("SLIDE.DSM", 0);
    ASSERT_NE(module, nullptr) << c.name << ": module error " << loader.ModuleError;
    // Both files carry the same rate, so the difference in periods can only come from the mark.
    EXPECT_EQ(uint16_t{module->Instruments[0]->MiddleCRate}, 8287) << c.name;
    Player player;
    Voices voices;
    player.Start(*module, voices);
    std::vector<int> periods;
    for (size_t t = 0; t < c.periods.size(); ++t) {
      player.Tick(voices);
      // The player keeps periods in finer units; dividing by kPeriodScale brings them back to the
      // MOD's.
      periods.push_back(player.channel(0).out_period / kPeriodScale);
    }
    EXPECT_EQ(periods, c.periods) << c.name;
    FreeModule(module);
  }
}

// A jump past the song at the end of the last order that plays (BFE, as trackers write it):
// ProTracker goes back to order 0, so the song is two orders long, not three.
TEST(ModConvert, AJumpPastTheSongEndsIt) {
  ModSpec spec;
  spec.samples = {{Ramp(100)}};
  spec.orders = {0, 1, 2};
  spec.patterns = 3;
  // The jump stands on the last row of order 1 and names order 254, so every row before it still
  // plays. Were it ignored, order 2 would follow and the count would be 192 rows instead of 128.
  spec.notes = {{1, 63, 2, 0, 0, 0xB, 0xFE, 0}};
  const ModConversion converted = ConvertMod(BuildMod(spec));
  ASSERT_TRUE(converted.module) << converted.error;
  const score::SongTime time = score::PlayingTime(converted.module->Module());
  EXPECT_EQ(time.rows, 128);
  EXPECT_NEAR(time.seconds, 128 * 6 * 2.5 / 125, 1e-9);
}

// The pairs 440/441 and 416/415 sit on either side of the borders between 49 and its neighbours 48
// and 50. Periods beyond the range end at the outermost notes (20 gives 96, 9000 gives 1), while 0
// means no note at all and stays 0.
TEST(ModConvert, PeriodsGoToTheNearestNote) {
  const struct {
    int period, note;
  } cases[] = {
      {428, 49}, {453, 48}, {404, 50}, {856, 37}, {214, 61}, {113, 72}, {1712, 25}, {57, 84},
      {440, 49}, {441, 48}, {416, 49}, {415, 50}, {20, 96},  {9000, 1}, {0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ModPeriodNote(c.period), c.note) << "period " << c.period;
}

// Note 49 sounds as ProTracker plays its finetune row's period for it: the PAL clock over
// twice the period. Measured from the kit's output for three finetunes; the rate for others.
TEST(ModConvert, Note49SoundsAtProTrackersRate) {
  const struct {
    int nibble;
    int period;  // ProTracker's for note 49 (its C-2) at this finetune
    uint16_t rate;
    bool measure;
  } cases[] = {{0, 428, 8287, true},  {8, 453, 7830, true},    {7, 407, 8715, true},
               {1, 425, 8346, false}, {0xD, 437, 8116, false}, {0xF, 431, 8229, false}};
  // One cycle is 32 samples, so the tone heard is the playback rate divided by 32: about 259 Hz
  // for 8287 Hz. Multiplying the measured frequency by kCycle recovers the rate.
  constexpr int kCycle = 32;
  constexpr uint32_t kRate = 44100;
  for (const auto& c : cases) {
    loader = {};
    heap = {};
    heap.HeapErrorHandler = true;
    ModSpec spec;
    spec.samples = {{Sine(kCycle, 100), 64, c.nibble, 0, kCycle / 2}};
    spec.notes = {{0, 0, 0, 428, 1, 0, 0, 49}};
    const ModConversion converted = ConvertMod(BuildMod(spec));
    ASSERT_TRUE(converted.module) << converted.error;
    EXPECT_EQ(uint16_t{converted.module->Module().Instruments[0]->MiddleCRate}, c.rate) << "finetune " << c.nibble;
    // The remaining finetunes are checked by their stored rate alone, without a second of playback
    // each.
    if (!c.measure) continue;
    test::KitRun run(soundsetup::CardSoundBlaster16, kRate);
    ASSERT_FALSE(run.init_failed());
    platform::ScratchDirectory dir;
    dir.Write("PITCH.DSM", AsString(WriteModule(converted.module->Module())));
    MusicModule* module = LoadModule("PITCH.DSM", 0);
    ASSERT_NE(module, nullptr) << "module error " << loader.ModuleError;
    ASSERT_FALSE(KitPlayMusic(module));
    run.RunTo(1.0);
    KitStopMusic();
    FreeModule(module);
    run.Finish();
    // Measured between 0.1 s and 0.9 s of the one second played, which keeps the start and the
    // stop of the music out of the result.
    const double heard = test::MeasureFrequency(run.Samples(0), kRate, kRate / 10, kRate * 9 / 10) * kCycle;
    const double protracker = 7093789.2 / (2 * c.period);
    // The difference is taken in cents, 1200 to the octave, so the tolerance is the same musical
    // distance at each pitch. One cent at 8287 Hz is a little under 5 Hz.
    EXPECT_NEAR(1200 * std::log2(heard / protracker), 0, 1.0) << "finetune " << c.nibble << ": " << heard << " Hz";
  }
}

TEST(ModConvert, WarnsOfWhatPlaysDifferently) {
  ModSpec commands;
  commands.samples = {{Ramp(600), 64, 0, 0, 1, 500}};  // 1000 bytes in the header, 600 in the file
  // Only E01, EF2 and F00 are expected to warn. E61, EE2 and E42 are there to show that other E
  // commands do not, which the comparison of the whole warning list checks.
  commands.notes = {{0, 0, 0, 428, 1, 0xE, 0x01, 49}, {0, 1, 0, 0, 0, 0xE, 0xF2, 0}, {0, 2, 1, 0, 0, 0xF, 0x00, 0},
                    {0, 3, 1, 0, 0, 0xE, 0x61, 0},    {0, 4, 1, 0, 0, 0xE, 0xE2, 0}, {0, 5, 1, 0, 0, 0xE, 0x42, 0}};
  ModSpec long_sample;
  // The data is 40000 words, which still fits the header's 16-bit field. Since the loop begins at
  // 60000, below the 65535 limit, it survives the cut with its end pulled in from 80000.
  long_sample.samples = {{Ramp(80000), 64, 0, 30000, 10000}};  // loops over bytes 60000..80000
  const struct {
    const char* name;
    ModSpec spec;
    std::vector<std::string> warnings;
    uint32_t length, loop_start, loop_end;
  } cases[] = {
      {"unplayed commands and a sample cut by the file end",
       commands,
       {"command E0x (filter) is not played by the kit", "command EFx (invert loop) is not played by the kit",
        "command F00 (end of song) is not played by the kit", "sample 1: 600 of its 1000 bytes are in the file"},
       600,
       0,
       0},
      {"a sample longer than 65535 bytes",
       long_sample,
       {"sample 1: cut from 80000 to 65535 bytes"},
       65535,
       60000,
       65535},
  };
  for (const auto& c : cases) {
    const ModConversion converted = ConvertMod(BuildMod(c.spec));
    ASSERT_TRUE(converted.module) << c.name << ": " << converted.error;
    EXPECT_EQ(converted.warnings, c.warnings) << c.name;
    const ModuleInstrument& inst = *converted.module->Module().Instruments[0];
    EXPECT_EQ(uint32_t{inst.Length}, c.length) << c.name;
    EXPECT_EQ(uint32_t{inst.LoopStart}, c.loop_start) << c.name;
    EXPECT_EQ(uint32_t{inst.LoopEnd}, c.loop_end) << c.name;
  }
}

// A file that ends inside its sample data: the sample cut there plays the bytes the file
// holds and no more, a loop reaching past the cut loops up to it. Where the voice is in the
// sample at each tick (-1 silent), moved on as mixing would: 165.7 bytes a tick at period
// 428 and 44100 Hz.
TEST(ModConvert, AFileCutInItsSamplesPlaysTheBytesItHolds) {
  // A tick is 0.02 s, and 8287 * 0.02 gives the 165.7 bytes. The fifth tick would stand at 662.9:
  // past 600 the one-shot is silent, while the loop of 200 bytes brings it back to 462. The next
  // ones fold the same way, 828.7 to 428 and 994.4 to 594.
  const struct {
    const char* name;
    ModSample sample;  // 1000 bytes in the header, 600 in the file
    std::vector<int> positions;
  } cases[] = {
      {"a one-shot ends at the cut", {Ramp(600), 64, 0, 0, 1, 500}, {0, 165, 331, 497, -1, -1, -1, -1}},
      {"a loop over bytes 400..1000 loops over 400..600",
       {Ramp(600), 64, 0, 200, 300, 500},
       {0, 165, 331, 497, 462, 428, 594, 560}},
  };
  for (const auto& c : cases) {
    ModSpec spec;
    // The second sample lies wholly behind the end of the file. It must come out with length 0 and
    // not with bytes of its neighbour.
    spec.samples = {c.sample, {{}, 64, 0, 0, 1, 20}};  // 40 bytes in the header, none in the file
    spec.notes = {{0, 0, 0, 428, 1, 0, 0, 49}};
    const ModConversion converted = ConvertMod(BuildMod(spec));
    ASSERT_TRUE(converted.module) << c.name << ": " << converted.error;
    const MusicModule& module = converted.module->Module();
    const ModuleInstrument& cut = *module.Instruments[0];
    EXPECT_TRUE(std::equal(c.sample.data.begin(), c.sample.data.end(), reinterpret_cast<const int8_t*>(cut.Sample)))
        << c.name;
    EXPECT_EQ(module.Instruments[1]->Length, 0u) << c.name << ": the sample after the cut";
    Player player;
    Voices voices;
    player.Start(module, voices);
    std::vector<int> positions;
    for (size_t t = 0; t < c.positions.size(); ++t) {
      player.Tick(voices);
      // The position is fixed point with 32 fraction bits, so the shift keeps whole bytes and
      // 165.7 reads as 165. It is noted after Tick and before the voice is moved on, which makes
      // it the position at the start of the tick.
      positions.push_back(voices.Sounding(0) ? static_cast<int>(voices.voice[0].position >> 32) : -1);
      AdvanceVoice(voices.voice[0], player.TickFrames(voices.rate_hz));
    }
    EXPECT_EQ(positions, c.positions) << c.name;
  }
}

// ProTracker reads the patterns up to the highest that any of the 128 order entries names.
// An entry past the song's end naming a pattern the file lacks, in a file exactly as long as
// the song's own patterns and the samples, is not read: the samples follow those patterns.
TEST(ModConvert, PatternsPastTheSongThatTheFileLacksAreNotRead) {
  const std::vector<int8_t> first = Ramp(100), second = Ramp(60);
  // Makes a song of two orders whose table entry just behind them, position 2, names
  // `hidden_entry`, with `extra_bytes` of padding after the samples. Without padding and with 2
  // patterns the file is 1084 + 2048 + 160 = 3292 bytes.
  auto mod = [&](int patterns, int hidden_entry, int extra_bytes) {
    ModSpec spec;
    spec.samples = {{first}, {second}};
    spec.orders = {0, 1};
    spec.patterns = patterns;
    std::vector<uint8_t> bytes = BuildMod(spec);
    bytes[952 + 2] = static_cast<uint8_t>(hidden_entry);
    bytes.resize(bytes.size() + extra_bytes, 0x55);
    return bytes;
  };
  const std::string not_held =
      "order positions past the song's 2 name patterns up to 5, which the file does not "
      "hold: its 2 patterns are read";
  // The size decides how the hidden entry is taken. 3292 or 3293 bytes match the song's own two
  // patterns, so the entry is only warned of; 3302 match neither two patterns nor the 7228 bytes
  // that six would need, so the file is refused.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string error;  // empty: converted, with these warnings
    std::vector<std::string> warnings;
    int patterns;
  } cases[] = {
      {"pattern 5 past the song, the file holding 2", mod(2, 5, 0), "", {not_held}, 2},
      {"the same with a byte of padding",
       mod(2, 5, 1),
       "",
       {not_held, "the last 1 bytes of the file, after the samples, are not used"},
       2},
      {"pattern 2 past the song, which the file holds", mod(3, 2, 0), "", {}, 3},
      {"pattern 5 past the song, and a size that fits neither count",
       mod(2, 5, 10),
       "6 patterns need 7228 bytes up to the sample data, the file has 3302",
       {},
       0},
  };
  for (const auto& c : cases) {
    const ModConversion converted = ConvertMod(c.bytes);
    EXPECT_EQ(converted.error, c.error) << c.name;
    // A module must be present exactly when no error is expected; cases that are refused have
    // nothing further to compare.
    ASSERT_EQ(converted.module.has_value(), c.error.empty()) << c.name;
    if (!converted.module) continue;
    EXPECT_EQ(converted.warnings, c.warnings) << c.name;
    const MusicModule& module = converted.module->Module();
    EXPECT_EQ(std::count_if(std::begin(module.Patterns), std::end(module.Patterns),
                            [](const ModulePattern* p) { return p != nullptr; }),
              c.patterns)
        << c.name;
    const struct {
      int number;
      const std::vector<int8_t>& data;
    } samples[] = {{1, first}, {2, second}};
    for (const auto& s : samples) {
      const ModuleInstrument& inst = *module.Instruments[s.number - 1];
      // Correct sample bytes prove that the pattern count was settled correctly, since each
      // pattern too many or too few would move the start of the samples by 1024 bytes.
      ASSERT_EQ(uint32_t{inst.Length}, s.data.size()) << c.name << ", sample " << s.number;
      EXPECT_TRUE(std::equal(s.data.begin(), s.data.end(), reinterpret_cast<const int8_t*>(inst.Sample)))
          << c.name << ", sample " << s.number;
    }
  }
}

TEST(ModConvert, RefusesOtherFiles) {
  const std::vector<uint8_t> good = BuildMod(TwoPatternTune());
  // Both helpers work on copies of the good file: `with` overwrites bytes in place and keeps the
  // size, `cut` keeps only the first `size` bytes. Each case thus differs from a convertible file
  // in one respect.
  auto with = [&](size_t at, std::string bytes) {
    std::vector<uint8_t> mod = good;
    std::copy(bytes.begin(), bytes.end(), mod.begin() + static_cast<std::ptrdiff_t>(at));
    return mod;
  };
  auto cut = [&](size_t size) {
    return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
  };
  // The sizes step over the limits: 1083 is one byte short of a header, and 2208 bytes end 924
  // before the second pattern does. The entry of 128 stands at position 5, past the song's two
  // orders, and is refused all the same, while pattern 5 is refused here because position 1
  // belongs to the song.
  const struct {
    const char* name;
    std::vector<uint8_t> mod;
    std::string error;
  } cases[] = {
      {"an empty file", {}, "too short for a ProTracker module: 0 bytes, the header alone is 1084"},
      {"a header cut short", cut(1083), "too short for a ProTracker module: 1083 bytes, the header alone is 1084"},
      {"six channels", with(1080, "6CHN"),
       "not a 4-channel ProTracker module: signature \"6CHN\" at offset 1080, \"M.K.\" expected"},
      {"a Startrekker module", with(1080, "FLT4"),
       "not a 4-channel ProTracker module: signature \"FLT4\" at offset 1080, \"M.K.\" expected"},
      {"no signature", with(1080, std::string("\0\1M.", 4)),
       "not a 4-channel ProTracker module: signature \"\\x00\\x01M.\" at offset 1080, \"M.K.\" expected"},
      {"song length 0", with(950, std::string(1, '\0')), "song length 0 is not 1..128"},
      {"song length 129", with(950, "\x81"), "song length 129 is not 1..128"},
      {"an order entry of 128", with(952 + 5, "\x80"),
       "order position 5 names pattern 128; patterns are numbered 0..127"},
      {"a pattern beyond the file", with(952 + 1, "\x05"),
       "6 patterns need 7228 bytes up to the sample data, the file has " + std::to_string(good.size())},
      {"a file cut in its second pattern", cut(1084 + 1024 + 100),
       "2 patterns need 3132 bytes up to the sample data, the file has 2208"},
  };
  for (const auto& c : cases) {
    const ModConversion converted = ConvertMod(c.mod);
    EXPECT_FALSE(converted.module) << c.name;
    EXPECT_EQ(converted.error, c.error) << c.name;
  }
}

// "M.K." on a file of exactly the size of its patterns in 8 channels and its samples (give or
// take a byte of padding) is an 8-channel module only with restart byte 0 and every sample
// that has data at finetune 0 and volume 64; otherwise it is the 4-channel module it says it
// is, its samples right after its 4-channel patterns, and the bytes after them unused.
TEST(ModConvert, EightChannelsOnlyWithAllTheirMarks) {
  const std::vector<int8_t> first = Ramp(100), second = Ramp(60);
  auto mod = [&](int restart, ModSample first_sample, int extra_bytes) {
    ModSpec spec;
    // The third sample has finetune 5 and volume 0 but no data, so it must not count against the
    // marks; otherwise the first case would not be refused.
    spec.samples = {std::move(first_sample), {second}, {{}, 0, 5}};  // the third has no data
    spec.orders = {0, 1};
    spec.patterns = 2;
    spec.restart = restart;
    std::vector<uint8_t> bytes = BuildMod(spec);
    bytes.resize(bytes.size() + extra_bytes, 0x55);
    return bytes;
  };
  constexpr int kEight = 2 * 1024;  // what 8 channels add to 2 patterns
  auto refused = [](int bytes) {
    return "signature \"M.K.\", but the file's " + std::to_string(bytes) +
           " bytes are 2 patterns of 8 channels and the samples, the restart byte is 0 and every sample is at "
           "finetune 0 and volume 64: an 8-channel module, which is not converted";
  };
  // An 8-channel pattern is 2048 bytes, twice that of 4 channels. This comes to 5340, the same as
  // the 4-channel file of 3292 bytes with kEight added.
  constexpr int kEightChannelFile = 1084 + 2 * 2 * 1024 + 100 + 60;
  auto unused = [](int bytes) {
    return "the last " + std::to_string(bytes) + " bytes of the file, after the samples, are not used";
  };
  auto fits = [](const std::string& why) {
    return "the file's size fits 2 patterns of 8 channels, but " + why +
           ": converted as the 4 channels of its signature";
  };
  // The cases change one mark at a time from the refused file. With a single wrong mark the file
  // converts and a warning says which; with 2 bytes too many the size no longer fits 8 channels,
  // so only the unused bytes are reported.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string error;  // empty: converted, with these warnings
    std::vector<std::string> warnings;
  } cases[] = {
      {"the size, restart 0, finetune 0, volume 64", mod(0, {first}, kEight), refused(kEightChannelFile), {}},
      {"the same with a byte of padding", mod(0, {first}, kEight + 1), refused(kEightChannelFile + 1), {}},
      {"restart byte 127", mod(127, {first}, kEight), "", {fits("its restart byte is 127"), unused(kEight)}},
      {"a sample at volume 48", mod(0, {first, 48}, kEight), "", {fits("sample 1 has volume 48"), unused(kEight)}},
      {"a sample at finetune -1",
       mod(0, {first, 64, 0xF}, kEight),
       "",
       {fits("sample 1 has finetune -1"), unused(kEight)}},
      {"two bytes more than 8 channels", mod(0, {first}, kEight + 2), "", {unused(kEight + 2)}},
      {"a little more than 4 channels", mod(0, {first}, 10), "", {unused(10)}},
      {"exactly 4 channels", mod(0, {first}, 0), "", {}},
  };
  for (const auto& c : cases) {
    const ModConversion converted = ConvertMod(c.bytes);
    EXPECT_EQ(converted.error, c.error) << c.name;
    ASSERT_EQ(converted.module.has_value(), c.error.empty()) << c.name;
    if (!converted.module) continue;
    EXPECT_EQ(converted.warnings, c.warnings) << c.name;
    const MusicModule& module = converted.module->Module();
    EXPECT_EQ(uint16_t{module.Song.ChannelCount}, 4) << c.name;
    const struct {
      int number;
      const std::vector<int8_t>& data;
    } samples[] = {{1, first}, {2, second}};
    // The samples must be found behind the 4-channel patterns. Reading the file as 8 channels
    // would start 2048 bytes further on, in the 0x55 filling, and fail this comparison.
    for (const auto& s : samples) {
      const ModuleInstrument& inst = *module.Instruments[s.number - 1];
      ASSERT_EQ(uint32_t{inst.Length}, s.data.size()) << c.name << ", sample " << s.number;
      EXPECT_TRUE(std::equal(s.data.begin(), s.data.end(), reinterpret_cast<const int8_t*>(inst.Sample)))
          << c.name << ", sample " << s.number;
    }
  }
}

// The restart position becomes a jump at the end of the last order, where the song leaves
// it; the jump stands left of a break on that row, so the break's row counts.
TEST(ModConvert, RestartPositionBecomesAJumpFromTheLastOrder) {
  struct Want {
    int pattern, row, channel, command, parameter;
  };
  const struct {
    const char* name;
    std::vector<int> orders;
    int patterns;
    std::vector<ModNote> notes;
    int restart;
    // Differs from `orders` only where a pattern had to be copied. With orders 1, 0, 1 a jump put
    // into pattern 1 itself would already fire at the first order, so the last order is pointed at
    // the copy, pattern 2.
    std::vector<int> converted_orders;
    std::vector<Want> cells;  // every command of the converted patterns
    std::vector<std::string> warnings;
  } cases[] = {
      {"on the last row", {0, 1}, 2, {}, 1, {0, 1}, {{1, 63, 0, 0xB, 1}}, {}},
      {"on a copy of a pattern other orders play",
       {1, 0, 1},
       2,
       {{1, 5, 0, 0, 0, 0xC, 0x20, 0}},
       2,
       {1, 0, 2},
       {{1, 5, 0, 0xC, 0x20}, {2, 5, 0, 0xC, 0x20}, {2, 63, 0, 0xB, 2}},
       {}},
      {"left of a break on a channel to its right",
       {0, 1},
       2,
       {{1, 20, 2, 0, 0, 0xD, 0x10, 0}},
       1,
       {0, 1},
       {{1, 20, 0, 0xB, 1}, {1, 20, 2, 0xD, 0x10}},
       {}},
      {"in the place of a break on channel 0, which moves right",
       {0, 1},
       2,
       {{1, 20, 0, 0, 0, 0xD, 0x10, 0}},
       1,
       {0, 1},
       {{1, 20, 0, 0xB, 1}, {1, 20, 1, 0xD, 0x10}},
       {}},
      {"not at all when the last order jumps anyway",
       {0, 1},
       2,
       {{1, 9, 3, 0, 0, 0xB, 0x00, 0}},
       1,
       {0, 1},
       {{1, 9, 3, 0xB, 0}},
       {}},
      {"not when it jumps past the song, which is to order 0",
       {0, 1},
       2,
       {{1, 63, 0, 0, 0, 0xB, 0xFE, 0}},
       1,
       {0, 1},
       {{1, 63, 0, 0xB, 0xFE}},
       {}},
      {"not for a restart of 0 or past the song", {0, 1}, 2, {}, 127, {0, 1}, {}, {}},
      {"not when the row has no free command",
       {0, 1},
       2,
       {{1, 63, 0, 0, 0, 0xC, 1, 0},
        {1, 63, 1, 0, 0, 0xC, 2, 0},
        {1, 63, 2, 0, 0, 0xC, 3, 0},
        {1, 63, 3, 0, 0, 0xC, 4, 0}},
       1,
       {0, 1},
       {{1, 63, 0, 0xC, 1}, {1, 63, 1, 0xC, 2}, {1, 63, 2, 0xC, 3}, {1, 63, 3, 0xC, 4}},
       {"restart position 1 is not kept: row 63 of the last order's pattern has no free command"}},
  };
  for (const auto& c : cases) {
    ModSpec spec;
    spec.samples = {{Ramp(100)}};
    spec.orders = c.orders;
    spec.patterns = c.patterns;
    spec.notes = c.notes;
    spec.restart = c.restart;
    const ModConversion converted = ConvertMod(BuildMod(spec));
    ASSERT_TRUE(converted.module) << c.name << ": " << converted.error;
    EXPECT_EQ(converted.warnings, c.warnings) << c.name;
    const MusicModule& module = converted.module->Module();
    EXPECT_EQ(std::vector<int>(module.Song.Orders, module.Song.Orders + module.Song.OrderCount), c.converted_orders)
        << c.name;
    // Both lists hold one line of text per cell, as pattern/row/channel: command parameter in
    // decimal, so a failure shows what differs. The scan goes by pattern, row and channel, and the
    // cells of a case have to be listed in that order.
    std::vector<std::string> got, want;
    for (int p = 0; p < kModulePatterns && module.Patterns[p] != nullptr; ++p) {
      const PatternRows rows = UnpackPatternRows(*module.Patterns[p], 4);
      for (int r = 0; r < kPatternRows; ++r) {
        for (int n = 0; n < 4; ++n) {
          // Command 0 with a parameter is an arpeggio, so a cell counts as used when either value
          // is set.
          if (rows[r][n].command != 0 || rows[r][n].parameter != 0) {
            got.push_back(std::to_string(p) + "/" + std::to_string(r) + "/" + std::to_string(n) + ": " +
                          std::to_string(rows[r][n].command) + " " + std::to_string(rows[r][n].parameter));
          }
        }
      }
    }
    for (const Want& w : c.cells) {
      want.push_back(std::to_string(w.pattern) + "/" + std::to_string(w.row) + "/" + std::to_string(w.channel) + ": " +
                     std::to_string(w.command) + " " + std::to_string(w.parameter));
    }
    EXPECT_EQ(got, want) << c.name;
  }
}

// Four channels of the loudest sample at full volume, in phase, with the module's own
// stereo positions: loud, and inside the output.
TEST(ModConvert, AmplificationKeepsFourLoudChannelsFromClipping) {
  // The louder the sample, the lower the amplification: 127 * 16 = 2032 and 32 * 63 = 2016 are
  // nearly equal, so both cases are held to the same loudness bounds below.
  const struct {
    const char* name;
    int amplitude;
    uint8_t amplification;
  } cases[] = {{"full-scale samples", 127, 16}, {"samples at a quarter of full scale", 32, 63}};
  for (const auto& c : cases) {
    loader = {};
    heap = {};
    heap.HeapErrorHandler = true;
    ModSpec spec;
    spec.samples = {{Sine(32, c.amplitude), 64, 0, 0, 16}};
    // The same note on the same row in each of the four channels starts them together, so their
    // peaks add up.
    for (int n = 0; n < 4; ++n) spec.notes.push_back({0, 0, n, 428, 1, 0, 0, 49});
    const ModConversion converted = ConvertMod(BuildMod(spec));
    ASSERT_TRUE(converted.module) << c.name << ": " << converted.error;
    EXPECT_EQ(converted.module->Module().Song.Amplification, c.amplification) << c.name;

    test::KitRun run(soundsetup::CardSoundBlaster16, 22050);
    ASSERT_FALSE(run.init_failed()) << c.name;
    platform::ScratchDirectory dir;
    dir.Write("LOUD.DSM", AsString(WriteModule(converted.module->Module())));
    MusicModule* module = LoadModule("LOUD.DSM", 0);
    ASSERT_NE(module, nullptr) << c.name << ": module error " << loader.ModuleError;
    // The module's own amplification has to be handed to the mixer before playing; the levels
    // checked below depend on it.
    KitSetVoices(4, module->Song.Amplification);
    ASSERT_FALSE(KitPlayMusic(module)) << c.name;
    run.RunTo(1.0);
    KitStopMusic();
    FreeModule(module);
    run.Finish();
    for (int side = 0; side < 2; ++side) {
      const std::vector<int> samples = run.Samples(side);
      // One second at 22050 Hz should give more than 20000 samples a side. Without this an almost
      // empty output would pass the clipping check.
      ASSERT_GT(samples.size(), 20000u) << c.name;
      const auto clipped =
          std::count_if(samples.begin(), samples.end(), [](int v) { return v >= 32767 || v <= -32768; });
      EXPECT_EQ(clipped, 0) << c.name << ", side " << side;
      // The other bound: an amplification set too low would avoid clipping as well, so the peak
      // must also reach about 85 % of full scale.
      EXPECT_GT(test::Peak(samples, 0, samples.size()), 28000) << c.name << ", side " << side;
    }
  }
}

class Mod2DsmCommand : public ::testing::Test {
 protected:
  // Calls the command as a program's main would, with its name as the first argument, and returns
  // the exit code. `err` and `out` hold the text of the latest call only.
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), "mod2dsm");
    std::vector<char*> argv;
    // The pointers refer into the strings of `args`, so they are collected after the insert, which
    // moves the strings, and `args` must stay unchanged until the command returns.
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int code = RunMod2DsmCommand(static_cast<int>(argv.size()), argv.data());
    err = testing::internal::GetCapturedStderr();
    out = testing::internal::GetCapturedStdout();
    return code;
  }
  std::string Path(const char* name) const { return (dir.path() / name).string(); }
  platform::ScratchDirectory dir;
  std::string err, out;
};

TEST_F(Mod2DsmCommand, WritesTheConvertedModule) {
  const std::vector<uint8_t> mod = BuildMod(TwoPatternTune());
  dir.Write("tune.mod", AsString(mod));
  ASSERT_EQ(Run({Path("tune.mod"), Path("TUNE.DSM")}), 0) << err;
  // Binary mode keeps line-ending translation from altering the bytes on platforms that do it.
  std::ifstream in(Path("TUNE.DSM"), std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The command must write exactly what ConvertMod and WriteModule give for the same bytes, so the
  // conversion tests above hold for its output too.
  EXPECT_EQ(written, AsString(WriteModule(ConvertMod(mod).module->Module())));
  // The summary states the playing time to one decimal: kTuneSeconds is 5.32.
  EXPECT_NE(out.find("86 rows in 5.3 s"), std::string::npos) << out;
}

TEST_F(Mod2DsmCommand, RefusesWithExitCodesAndMessages) {
  std::vector<uint8_t> wrong = BuildMod(TwoPatternTune());
  std::copy_n("8CHN", 4, wrong.begin() + 1080);
  dir.Write("wrong.mod", AsString(wrong));
  const std::string kUsage =
      "molvane2-tool mod2dsm: takes a ProTracker module and the module file to write\n"
      "usage: molvane2-tool mod2dsm IN.mod OUT.DSM\n"
      "  a 4-channel ProTracker module converted into a music module file\n";
  // A wrong number of arguments gives code 2 and the usage text, even when the one file named
  // exists. A file that cannot be read or converted gives code 1 and a message naming it.
  const struct {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {"no arguments", {}, 2, kUsage},
      {"one argument", {Path("wrong.mod")}, 2, kUsage},
      {"three arguments", {"a", "b", "c"}, 2, kUsage},
      {"a missing file",
       {Path("none.mod"), Path("OUT.DSM")},
       1,
       "molvane2-tool mod2dsm: cannot read " + Path("none.mod") + "\n"},
      {"another format",
       {Path("wrong.mod"), Path("OUT.DSM")},
       1,
       "molvane2-tool mod2dsm: " + Path("wrong.mod") +
           ": not a 4-channel ProTracker module: signature \"8CHN\" at offset 1080, \"M.K.\" expected\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), c.code) << c.name;
    EXPECT_EQ(err, c.err) << c.name;
    // A refused call must not leave an output file behind. The cases share one directory, so a
    // file written by an earlier one would fail the later ones too.
    EXPECT_FALSE(std::filesystem::exists(Path("OUT.DSM"))) << c.name;
  }
}

}  // namespace
}  // namespace tools
