// What the kit plays, measured from its rendered sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "music/tests/kit_test_support.h"

namespace music::test {
namespace {

// Plays small synthetic modules through the kit on a virtual run and judges the result by
// measuring the rendered samples: frequency, onset positions, peak levels, frame-to-frame steps or
// raw bytes. Each render sets up its own KitRun first, then builds a TestModule and hands it to
// KitPlayMusic. RunTo then advances to a given time in seconds and Finish ends the run before any
// output is read. Expected values come from two conversions: 8363 sample bytes a second for note
// 49, and 882 output frames a tick at tempo 125 and 44100 Hz.
constexpr uint16_t kRate = 44100;

// A 64-sample sine cycle, looped: at the middle-C rate of 8363 Hz it sounds 8363/64 Hz.
InstrumentSpec LoopedSine() {
  InstrumentSpec s;
  s.data = SineCycle(64, 100);
  s.flags = kSampleSigned | kSampleLoop;
  s.loop_start = 0;
  // The loop spans exactly one whole cycle, so the wrap from byte 63 to byte 0 continues the sine.
  // A shorter loop would change the measured pitch and add a jump that the click test would count.
  s.loop_end = 64;
  return s;
}

// The expected hz is the playback byte rate divided by the 64 bytes of a cycle. Note 52 scales the
// rate by the period ratio 428/360, which gives 130.67 x 1.1889 = 155.35 Hz.
struct PitchCase {
  const char* name;
  int note;
  uint16_t middle_c_rate;
  double hz;
};

TEST(KitSound, NotePitchMeasuredFromTheOutput) {
  const PitchCase cases[] = {
      {"note 49 at middle C", 49, 8363, 8363.0 / 64},
      {"note 61 an octave up", 61, 8363, 8363.0 * 2 / 64},
      {"note 37 an octave down", 37, 8363, 8363.0 / 2 / 64},
      {"note 52 three semitones up (period 360)", 52, 8363, 8363.0 * 428 / 360 / 64},
      {"note 85 three octaves up", 85, 8363, 8363.0 * 8 / 64},
      {"note 49 with rate 16726", 49, 16726, 16726.0 / 64},
  };
  for (const PitchCase& c : cases) {
    KitRun run(soundsetup::CardSoundBlaster16, kRate);
    InstrumentSpec spec = LoopedSine();
    spec.middle_c_rate = c.middle_c_rate;
    TestModule m({.channels = 1});
    const int inst = m.AddInstrument(spec);
    m.AddPattern({{.row = 0, .note = c.note, .instrument = inst}});
    ASSERT_FALSE(KitPlayMusic(m.get())) << c.name;
    run.RunTo(1.0);
    run.Finish();
    const std::vector<int> left = run.Samples(0);
    // The window skips the first 2000 frames, where the note is still starting, and ends inside
    // the 44100 frames that one second renders.
    const double hz = MeasureFrequency(left, kRate, 2000, 44000);
    // Cents make the tolerance relative, so one limit fits every octave: 1 cent is about 0.08 Hz
    // at 130.67 Hz and eight times that three octaves up.
    const double cents = 1200 * std::log2(hz / c.hz);
    EXPECT_NEAR(cents, 0, 1.0) << c.name << ": measured " << hz << " Hz, expected " << c.hz;
  }
}

// Frames at which a short pulse starts sounding.
std::vector<size_t> Onsets(const std::vector<int>& s) {
  std::vector<size_t> onsets;
  for (size_t i = 1; i < s.size(); ++i) {
    // An onset is a rise through 1000, so the signal must fall to 1000 or below before another can
    // count. Notes that follow each other without a gap would merge into one onset. The scan
    // starts at frame 1 because it needs a predecessor.
    if (s[i] > 1000 && s[i - 1] <= 1000) onsets.push_back(i);
  }
  return onsets;
}

struct TimingCase {
  const char* name;
  int speed;
  int tempo;
};

// A short pulse on every row: the distance between onsets is the row length.
TEST(KitSound, RowTimingFromSpeedAndTempo) {
  const TimingCase cases[] = {{"speed 6 tempo 125", 6, 125},
                              {"speed 3 tempo 150", 3, 150},
                              {"speed 4 tempo 97", 4, 97}};
  for (const TimingCase& c : cases) {
    KitRun run(soundsetup::CardSoundBlaster16, kRate);
    TestModule m({.speed = c.speed, .tempo = c.tempo, .channels = 1});
    InstrumentSpec pulse;
    // 40 bytes at 8363 Hz last about 211 frames, far less than the shortest row here (2205 frames
    // at speed 3, tempo 150), so each pulse ends before the next begins.
    pulse.data = Constant(40, 100);
    const int inst = m.AddInstrument(pulse);
    std::vector<Cell> cells;
    for (int row = 0; row < 64; ++row) cells.push_back({.row = row, .note = 49, .instrument = inst});
    m.AddPattern(cells);
    KitPlayMusic(m.get());
    run.RunTo(2.0);
    run.Finish();
    const std::vector<size_t> onsets = Onsets(run.Samples(0));
    // Two seconds hold about 17 rows even in the slowest case, 5292 frames a row. The check also
    // protects the onsets[0] reads below.
    ASSERT_GE(onsets.size(), 10u) << c.name;
    // tempo * 2 / 5 ticks per second, `speed` ticks per row.
    const double row_frames = c.speed * kRate * 5.0 / (c.tempo * 2);
    for (size_t k = 1; k < onsets.size(); ++k) {
      // Distances are taken from the first onset, not the previous one, so rounding may not pile
      // up. Speed 4 at tempo 97 gives 4546.39 frames a row, and row 18 must still land within one
      // frame of 18 times that.
      EXPECT_NEAR(static_cast<double>(onsets[k] - onsets[0]), k * row_frames, 1.0) << c.name << " row " << k;
    }
    // The loop above measures only relative distances, so a late start of the whole song would
    // pass it. This bounds the start itself.
    EXPECT_NEAR(static_cast<double>(onsets[0]), 0.0, 200.0) << c.name;
  }
}

// Every row has a note: where each one starts in the output shows the route through the
// rows and each row's length, to the sample (882 frames a tick at tempo 125).
TEST(KitSound, PatternLoopsAndDelaysStartEachRowOnItsSample) {
  constexpr size_t kRowFrames = 3 * 882;
  KitRun run(soundsetup::CardSoundBlaster16, kRate);
  // Channel 0 carries the notes and the break, channel 1 the loop and delay commands without
  // notes. A cell holds one command, so row 4 needs both channels to combine its break with its
  // delay.
  TestModule m({.speed = 3, .channels = 2, .orders = {0, 1}});
  InstrumentSpec pulse;
  pulse.data = Constant(40, 100);
  m.AddInstrument(pulse);
  std::vector<Cell> first, second;
  for (int row = 0; row < 8; ++row) {
    first.push_back(
        {.row = row, .note = 49, .instrument = 1, .command = row == 4 ? 0xD : -1, .parameter = row == 4 ? 2 : 0});
    second.push_back({.row = row, .note = 49, .instrument = 1});
  }
  // Rows 1 and 2 three times; row 3 three rows long; row 4 two rows long, then a break to
  // row 2 of the next order, which ProTracker makes row 3.
  first.push_back({.row = 1, .channel = 1, .command = 0xE, .parameter = 0x60});
  first.push_back({.row = 2, .channel = 1, .command = 0xE, .parameter = 0x62});
  first.push_back({.row = 3, .channel = 1, .command = 0xE, .parameter = 0xE2});
  first.push_back({.row = 4, .channel = 1, .command = 0xE, .parameter = 0xE1});
  m.AddPattern(first);
  m.AddPattern(second);
  KitPlayMusic(m.get());
  // 0.9 s is 39690 frames, exactly 15 rows of 2646, so the run covers the last expected start, at
  // row 14.
  run.RunTo(0.9);
  run.Finish();
  const std::vector<size_t> onsets = Onsets(run.Samples(0));
  // Row starts in rows: order 0 rows 0, 1, 2, 1, 2, 1, 2, 3 (x3), 4 (x2), order 1 rows 3, 4, 5.
  const std::vector<size_t> rows = {0, 1, 2, 3, 4, 5, 6, 7, 10, 12, 13, 14};
  ASSERT_GE(onsets.size(), rows.size());
  for (size_t k = 0; k < rows.size(); ++k) {
    // Equality is possible because a tick here is a whole number of frames. The ninth start (k =
    // 8) must be at 10 x 2646 = 26460. The gaps at 8, 9 and 11 also show that a delayed row gets
    // longer without starting its note again.
    EXPECT_EQ(onsets[k] - onsets[0], rows[k] * kRowFrames) << "row start " << k;
  }
}

TEST(KitSound, RetriggerAndDelayStartTheNoteOnTheirTicks) {
  struct Case {
    const char* name;
    int command;
    int parameter;
    std::vector<int> ticks;  // ticks of row 0 at which the pulse starts
  };
  // Row 0 has ticks 0 to 5. E93 therefore gives only 0 and 3, since tick 6 already belongs to the
  // next row.
  const Case cases[] = {
      {"E92 retriggers every 2 ticks", 0xE, 0x92, {0, 2, 4}},
      {"E93 retriggers every 3 ticks", 0xE, 0x93, {0, 3}},
      {"ED4 delays the note to tick 4", 0xE, 0xD4, {4}},
      {"no command plays once", -1, 0, {0}},
  };
  for (const Case& c : cases) {
    KitRun run(soundsetup::CardSoundBlaster16, kRate);
    TestModule m({.channels = 1});
    InstrumentSpec pulse;
    pulse.data = Constant(40, 100);
    m.AddInstrument(pulse);
    m.AddPattern({{.note = 49, .instrument = 1, .command = c.command, .parameter = c.parameter}});
    KitPlayMusic(m.get());
    run.RunTo(0.12);  // row 0 is 6 ticks of 882 frames
    run.Finish();
    std::vector<int> ticks;
    // Division rounds down to the tick, so the few frames a pulse needs to pass the threshold do
    // not matter. The pulse lasts about 211 frames, so the level drops again well before a
    // retrigger two ticks (1764 frames) later.
    for (size_t at : Onsets(run.Samples(0))) ticks.push_back(static_cast<int>(at / 882));
    EXPECT_EQ(ticks, c.ticks) << c.name;
  }
}

// Command 9 starts the sample at parameter x 256 bytes: a one-shot then sounds that much
// shorter.
TEST(KitSound, SampleOffsetShortensAOneShot) {
  struct Case {
    const char* name;
    int parameter;
    int bytes_played;
  };
  // Offset 2 skips 512 of the 2048 bytes and leaves 1536. Offset 9 points to byte 2304, beyond the
  // end, and must give silence, not a note from the start.
  const Case cases[] = {{"offset 0", 0, 2048},
                        {"offset 2 x 256", 2, 1536},
                        {"offset 7 x 256", 7, 256},
                        {"offset past the end", 9, 0}};
  for (const Case& c : cases) {
    KitRun run(soundsetup::CardSoundBlaster16, kRate);
    TestModule m({.channels = 1});
    InstrumentSpec tone;
    tone.data = Constant(2048, 100);
    m.AddInstrument(tone);
    m.AddPattern({{.note = 49, .instrument = 1, .command = 9, .parameter = c.parameter}});
    KitPlayMusic(m.get());
    run.RunTo(0.5);
    run.Finish();
    const auto s = run.Samples(0);
    size_t sounding = 0;
    // The sample data is one constant level, so every frame in which it sounds counts, with no
    // zero crossings to miss. 1536 bytes should give about 8100 frames; the tolerance of 8 leaves
    // room for the edges.
    for (int v : s) sounding += v > 1000 ? 1 : 0;
    // 8363 sample bytes a second at 44100 frames a second.
    EXPECT_NEAR(static_cast<double>(sounding), c.bytes_played * 44100.0 / 8363, 8) << c.name;
  }
}

struct SlideCase {
  const char* name;
  std::vector<Cell> cells;
  int volume_after_row;  // volume on the row's last tick
};

// The level of a steady looped tone in the row's last tick, against volume 64.
TEST(KitSound, VolumeSlideEndVolume) {
  // Slides act on ticks 1 to 5 and not on tick 0, so A04 ends at 64 - 5 x 4 = 44 and A20 at 32 + 5
  // x 2 = 42. The fine slides EA5 and EB5 act once: 20 + 5 = 25 and 20 - 5 = 15.
  const SlideCase cases[] = {
      {"A04 from 64 slides down 4 on five ticks",
       {{.note = 49, .instrument = 1, .command = 0xA, .parameter = 0x04}},
       44},
      {"A20 from volume 32 slides up",
       {{.note = 49, .instrument = 1, .volume = 32, .command = 0xA, .parameter = 0x20}},
       42},
      {"A0F from 30 stops at 0", {{.note = 49, .instrument = 1, .volume = 30, .command = 0xA, .parameter = 0x0F}}, 0},
      {"AF0 from 60 stops at 64", {{.note = 49, .instrument = 1, .volume = 60, .command = 0xA, .parameter = 0xF0}}, 64},
      {"C10 sets 16", {{.note = 49, .instrument = 1, .command = 0xC, .parameter = 0x10}}, 16},
      {"C7F is held at 64", {{.note = 49, .instrument = 1, .volume = 8, .command = 0xC, .parameter = 0x7F}}, 64},
      {"EA5 fine slide up once", {{.note = 49, .instrument = 1, .volume = 20, .command = 0xE, .parameter = 0xA5}}, 25},
      {"EB5 fine slide down once",
       {{.note = 49, .instrument = 1, .volume = 20, .command = 0xE, .parameter = 0xB5}},
       15},
      {"volume byte 100 is held at 64", {{.note = 49, .instrument = 1, .volume = 100}}, 64},
  };
  // Gives the peak level during tick 5. The window starts 200 frames into the tick to let the last
  // volume change settle and stops 10 frames before row 1. Its 672 frames hold nearly two cycles
  // of about 337 frames, so a crest is always inside.
  auto level = [](const std::vector<Cell>& cells) {
    KitRun run(soundsetup::CardSoundBlaster16, kRate);
    TestModule m({.channels = 1});
    m.AddInstrument(LoopedSine());
    m.AddPattern(cells);
    KitPlayMusic(m.get());
    run.RunTo(0.2);
    run.Finish();
    // Row 0 is ticks 0..5 of 882 frames; tick 5 starts at frame 4410.
    return Peak(run.Samples(0), 4410 + 200, 5292 - 10);
  };
  // Volume 64 through the same path is the yardstick, so the expected levels do not depend on the
  // kit's overall gain.
  const int full = level({{.note = 49, .instrument = 1}});
  ASSERT_GT(full, 5000);
  for (const SlideCase& c : cases) {
    const int peak = level(c.cells);
    // The tolerance is half a volume step plus 2. With full above 5000 a step is at least 78, so a
    // volume that is off by one fails.
    EXPECT_NEAR(peak, full * c.volume_after_row / 64.0, full / 64.0 * 0.5 + 2) << c.name;
  }
}

TEST(KitSound, LoopingSampleKeepsSoundingAndOneShotStops) {
  struct Case {
    const char* name;
    uint16_t flags;
    bool sounds_after_a_second;
  };
  const Case cases[] = {{"looping", kSampleSigned | kSampleLoop, true}, {"one-shot", kSampleSigned, false}};
  for (const Case& c : cases) {
    KitRun run(soundsetup::CardSoundBlaster16, kRate);
    TestModule m({.channels = 1});
    InstrumentSpec spec;
    // Twenty cycles are 1280 bytes, about 6750 frames or 0.15 s. The one-shot is thus long over by
    // the late window at frame 40000.
    for (int i = 0; i < 20; ++i) {
      const auto cycle = SineCycle(64, 100);
      spec.data.insert(spec.data.end(), cycle.begin(), cycle.end());
    }
    spec.flags = c.flags;
    // Both cases set the same loop points, so only the flag decides whether they are used. Bytes
    // 640 to 1280 are ten whole cycles, which keeps the pitch unchanged across the wrap.
    spec.loop_start = 640;
    spec.loop_end = 1280;
    const int inst = m.AddInstrument(spec);
    m.AddPattern({{.note = 49, .instrument = inst}});
    KitPlayMusic(m.get());
    run.RunTo(1.2);
    run.Finish();
    const std::vector<int> s = run.Samples(0);
    EXPECT_GT(Peak(s, 100, 4000), 5000) << c.name << " starts";
    const int late = Peak(s, 40000, 52000);
    if (c.sounds_after_a_second) {
      EXPECT_GT(late, 5000) << c.name;
      EXPECT_NEAR(MeasureFrequency(s, kRate, 40000, 52000), 8363.0 / 64, 0.2) << c.name;
    } else {
      EXPECT_EQ(late, 0) << c.name;
    }
  }
}

TEST(KitSound, MusicVolumeScalesTheOutput) {
  auto peak_at = [](int volume) {
    KitRun run(soundsetup::CardSoundBlaster16, kRate);
    TestModule m({.channels = 1});
    m.AddInstrument(LoopedSine());
    m.AddPattern({{.note = 49, .instrument = 1}});
    KitSetMusicVolume(static_cast<uint8_t>(volume));
    KitPlayMusic(m.get());
    run.RunTo(0.3);
    run.Finish();
    return Peak(run.Samples(0), 2000, 12000);
  };
  const int loud = peak_at(255);
  ASSERT_GT(loud, 5000);
  EXPECT_EQ(peak_at(0), 0) << "volume 0 is silence";
  // The 1% tolerance accepts scaling by 128/255 (0.502) as well as by 128/256 (0.5).
  EXPECT_NEAR(peak_at(128), loud * 128.0 / 255, loud * 0.01) << "volume 128 is half of 256";
}

// Starts, cuts and jumps of the volume are ramped: no step between two output frames is
// larger than the tone's own steepest step.
TEST(KitSound, StartsCutsAndVolumeJumpsDoNotClick) {
  struct Case {
    const char* name;
    std::vector<Cell> cells;
    int music_volume_at_row_2;  // -1: unchanged
  };
  const Case cases[] = {
      {"note start at the sine's peak (offset)", {{.note = 49, .instrument = 1, .command = 9, .parameter = 0}}, -1},
      {"EC3 cuts the note", {{.note = 49, .instrument = 1, .command = 0xE, .parameter = 0xC3}}, -1},
      {"C00 then C40 on the next row",
       {{.note = 49, .instrument = 1},
        {.row = 1, .command = 0xC, .parameter = 0},
        {.row = 2, .command = 0xC, .parameter = 0x40}},
       -1},
      {"a new note on a sounding voice",
       {{.note = 49, .instrument = 1}, {.row = 1, .note = 49, .instrument = 1, .command = 9, .parameter = 0}},
       -1},
      {"music volume 255 to 0", {{.note = 49, .instrument = 1}}, 0},
  };
  for (const Case& c : cases) {
    KitRun run(soundsetup::CardSoundBlaster16, kRate);
    TestModule m({.channels = 1});
    InstrumentSpec spec = LoopedSine();
    // Start the cycle at its peak so that a hard start or stop would jump by the full height.
    std::rotate(spec.data.begin(), spec.data.begin() + 16, spec.data.end());
    m.AddInstrument(spec);
    m.AddPattern(c.cells);
    KitPlayMusic(m.get());
    run.RunTo(0.25);
    // A row lasts 0.12 s here, so 0.25 s falls just after row 2 begins, while the looped tone is
    // sounding.
    if (c.music_volume_at_row_2 >= 0) KitSetMusicVolume(static_cast<uint8_t>(c.music_volume_at_row_2));
    run.RunTo(0.6);
    run.Finish();
    const std::vector<int> s = run.Samples(0);
    // The first frame counts as a step up from silence; otherwise a hard start at frame 0 would go
    // unseen.
    int largest_step = std::abs(s[0]);
    for (size_t i = 1; i < s.size(); ++i) largest_step = std::max(largest_step, std::abs(s[i] - s[i - 1]));
    const int peak = Peak(s, 0, s.size());
    ASSERT_GT(peak, 5000) << c.name;
    // The sine's steepest step: 2 pi f / rate of its height.
    const int sine_step = static_cast<int>(2 * M_PI * peak * (8363.0 / 64) / kRate) + 1;
    // The limit is twice the sine's steepest step. For a peak of 10000 that step is 187 and the
    // limit 374, while an unramped cut at the crest would jump by about 10000.
    EXPECT_LE(largest_step, 2 * sine_step) << c.name << " (peak " << peak << ")";
  }
}

struct CardCase {
  const char* name;
  uint8_t card;
  uint8_t channels;
  uint8_t bits;
};

// The 8-bit cards give the 16-bit mix quantised to unsigned bytes.
TEST(KitSound, CardsGiveTheirOwnFormat) {
  const CardCase cases[] = {
      {"Sound Blaster", soundsetup::CardSoundBlaster, 1, 8},
      {"Sound Blaster 2.01", soundsetup::CardSoundBlaster201, 1, 8},
      {"Sound Blaster Pro", soundsetup::CardSoundBlasterPro, 2, 8},
      {"Sound Blaster 16", soundsetup::CardSoundBlaster16, 2, 16},
      {"Gravis UltraSound", soundsetup::CardGravisUltraSound, 2, 16},
  };
  // Finish runs while the module still exists. The module is gone once the lambda returns, and the
  // caller reads only what the returned run has recorded.
  auto render = [](uint8_t card, uint16_t rate) {
    auto run = std::make_unique<KitRun>(card, rate);
    TestModule m({.channels = 2});
    m.AddInstrument(LoopedSine());
    // The two voices differ in pitch and lean to opposite sides, so left and right differ and a
    // card that swapped them would not match the reference.
    m.AddPattern({{.channel = 0, .note = 49, .instrument = 1, .command = 8, .parameter = 0x20},
                  {.channel = 1, .note = 56, .instrument = 1, .command = 8, .parameter = 0xE0}});
    KitPlayMusic(m.get());
    run->RunTo(0.25);
    run->Finish();
    return run;
  };
  const auto reference = render(soundsetup::CardSoundBlaster16, 22050);
  for (const CardCase& c : cases) {
    const auto run = render(c.card, 22050);
    EXPECT_EQ(run->format().channels, c.channels) << c.name;
    EXPECT_EQ(run->format().bits, c.bits) << c.name;
    EXPECT_EQ(run->format().rate_hz, 22050u) << c.name;
    // The integer division drops the half frame: 22050 / 4 is 5512 frames. Sound Blaster Pro must
    // then give 5512 x 2 x 8 / 8 = 11024 bytes and Sound Blaster 16 twice that.
    EXPECT_EQ(run->bytes().size(), size_t{22050} / 4 * c.channels * c.bits / 8) << c.name;
    if (c.channels == 2) {
      for (int side = 0; side < 2; ++side) {
        const auto got = run->Samples(side);
        const auto want = reference->Samples(side);
        ASSERT_EQ(got.size(), want.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
          // The shift rounds down, also below zero: 300 becomes 256 and -1 becomes -256. Dividing
          // by 256 would round negative samples towards zero and miss the expected byte by one
          // level.
          const int quantised = c.bits == 8 ? (want[i] >> 8) * 256 : want[i];
          ASSERT_EQ(got[i], quantised) << c.name << " side " << side << " frame " << i;
        }
      }
    } else {
      // A mono card has no single side of the stereo reference to compare with. Instead its levels
      // must be multiples of 256, as 8-bit output gives, and more than 20 of them must occur, so
      // silence does not pass.
      const auto got = run->Samples(0);
      std::set<int> levels(got.begin(), got.end());
      EXPECT_GT(levels.size(), 20u) << c.name;
      for (int v : levels) EXPECT_EQ(v % 256, 0) << c.name;
    }
  }
}

TEST(KitSound, StereoPositionSplitsTheVoice) {
  struct Case {
    const char* name;
    int pan;
    double left_share;
  };
  // The left share falls linearly with the parameter: 0x40 is 64 of 256, which leaves 0.75. 0xFF
  // leaves at most 1/256 on the left, within the tolerance of 0.01.
  const Case cases[] = {{"left", 0x00, 1.0}, {"right", 0xFF, 0.0}, {"centre", 0x80, 0.5}, {"quarter", 0x40, 0.75}};
  for (const Case& c : cases) {
    KitRun run(soundsetup::CardSoundBlaster16, kRate);
    TestModule m({.channels = 1});
    m.AddInstrument(LoopedSine());
    m.AddPattern({{.note = 49, .instrument = 1, .command = 8, .parameter = c.pan}});
    KitPlayMusic(m.get());
    run.RunTo(0.2);
    run.Finish();
    const int left = Peak(run.Samples(0), 2000, 8000);
    const int right = Peak(run.Samples(1), 2000, 8000);
    // Besides proving that the voice sounds, this keeps the division below from having a zero
    // divisor.
    ASSERT_GT(left + right, 5000) << c.name;
    EXPECT_NEAR(static_cast<double>(left) / (left + right), c.left_share, 0.01) << c.name;
  }
}

// Both renders happen in one process with a new run and module each, so anything the first leaves
// behind that affects the sound shows as a difference. Commands 3 and 4 are used because they
// carry pitch state from tick to tick.
TEST(KitSound, RendersAreBitExactRunToRun) {
  auto render = [] {
    KitRun run(soundsetup::CardSoundBlaster16, kRate);
    TestModule m({.channels = 2});
    m.AddInstrument(LoopedSine());
    m.AddPattern({{.channel = 0, .note = 49, .instrument = 1, .command = 4, .parameter = 0x48},
                  {.channel = 1, .note = 50, .instrument = 1, .command = 3, .parameter = 0x02},
                  {.row = 1, .channel = 1, .note = 60, .command = 3, .parameter = 0x04}});
    KitPlayMusic(m.get());
    run.RunTo(0.5);
    run.Finish();
    return run.bytes();
  };
  EXPECT_EQ(render(), render());
}

}  // namespace
}  // namespace music::test
