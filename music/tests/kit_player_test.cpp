// The player's state tick by tick, read from the kit's voice table while the silent device
// keeps time (it mixes nothing and plays exactly up to the clock's present).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "music/tests/kit_test_support.h"

namespace music::test {
namespace {

constexpr uint16_t kRate = 44100;
// A tick lasts 2.5 / tempo seconds: 44100 x 2.5 / 125 = 882 frames, or 20 ms.
constexpr int kTickFrames = 882;  // tempo 125 at 44100 Hz

InstrumentSpec Tone(uint8_t volume = 64) {
  InstrumentSpec s;
  s.data = SineCycle(64, 100);
  s.flags = kSampleSigned | kSampleLoop;
  s.loop_end = 64;
  s.volume = volume;
  return s;
}

// The voice's record after each of the first `ticks` ticks.
std::vector<VoiceStatus> TickByTick(KitRun& run, int voice, int ticks) {
  std::vector<VoiceStatus> seen;
  for (int k = 0; k < ticks; ++k) {
    // One frame past the start of tick k, so that tick has been carried out and the next is still
    // 881 frames away. The step is fixed, so the song must keep tempo 125.
    const int64_t frame = int64_t{k} * kTickFrames + 1;
    // Rounds up, because rounding down would stop just before the frame. For k = 1, frame 883
    // gives 20022675.7 ns and so 20022676.
    const auto at = kit.start_ns + (frame * platform::kNsPerSecond + kRate - 1) / kRate;
    run.machine().clock.WaitUntil(at);
    // Waiting only moves the clock. The poll lets the player catch up with it before the record is
    // copied.
    KitPoll();
    seen.push_back(KitVoiceTable()->Voices[voice]);
  }
  return seen;
}

// Joining the values into one text makes a failed check print the whole course of the field and
// not just the first difference.
template <typename Field>
std::string Show(const std::vector<VoiceStatus>& seen, Field field) {
  std::string s;
  for (const VoiceStatus& v : seen) s += std::to_string(field(v)) + " ";
  return s;
}

struct TickCase {
  const char* name;
  std::vector<Cell> cells;
  // One value for each tick from the start of the song. The number of values also sets how long
  // the case runs.
  std::vector<int> expected;
};

// Plays the cells on the silent device and compares one field of voice 0 tick by tick. Rows last 6
// ticks unless a command changes that, so the seventh expected value belongs to tick 0 of row 1.
void CheckTicks(const TickCase& c, int (*field)(const VoiceStatus&), uint8_t instrument_volume = 64) {
  KitRun run(soundsetup::CardNone, kRate);
  TestModule m({.channels = 2});
  m.AddInstrument(Tone(instrument_volume));
  m.AddPattern(c.cells);
  // A failed ASSERT leaves only this function, so the caller goes on with its next case.
  ASSERT_FALSE(KitPlayMusic(m.get())) << c.name;
  const auto seen = TickByTick(run, 0, static_cast<int>(c.expected.size()));
  std::string want;
  // The trailing space matches the one that Show adds, or equal sequences would compare as
  // different.
  for (int v : c.expected) want += std::to_string(v) + " ";
  EXPECT_EQ(Show(seen, field), want) << c.name;
}

// These readers give fields of different types one signature, the plain function pointer that
// CheckTicks takes.
int PeriodOf(const VoiceStatus& v) { return v.Period; }
int VolumeOf(const VoiceStatus& v) { return v.Volume; }
int MeterOf(const VoiceStatus& v) { return v.MeterLevel; }
int PlayingOf(const VoiceStatus& v) { return v.Playing; }

TEST(KitPlayer, PitchEffectsInPeriodUnits) {
  // A lower period is a higher pitch: note 49 has 428, and note 61, an octave up, has 214. Running
  // slides skip tick 0. In the third case 64 is taken off per tick, 428, 364, 300, 236, and the
  // next step would give 172 but stops at 214. The vibrato's place in the sine carries over into
  // the next row, so its second row begins with the negative half.
  const TickCase cases[] = {
      {"1 slides the period down by 2 on ticks 1..5",
       {{.note = 49, .instrument = 1, .command = 1, .parameter = 2}},
       {428, 426, 424, 422, 420, 418, 418}},
      {"2 slides the period up by 3",
       {{.note = 49, .instrument = 1, .command = 2, .parameter = 3}},
       {428, 431, 434, 437, 440, 443, 443}},
      {"3 slides to the row's note and stops there",
       {{.note = 49, .instrument = 1}, {.row = 1, .note = 61, .command = 3, .parameter = 0x40}},
       {428, 428, 428, 428, 428, 428, 428, 364, 300, 236, 214, 214}},
      {"3 with 0 keeps the previous speed",
       {{.note = 49, .instrument = 1},
        {.row = 1, .note = 37, .command = 3, .parameter = 0x10},
        {.row = 2, .command = 3, .parameter = 0}},
       {428, 428, 428, 428, 428, 428, 428, 444, 460, 476, 492, 508, 508, 524, 540, 556, 572, 588}},
      {"0 arpeggio over the note, +3 and +7 semitones",
       {{.note = 49, .instrument = 1, .command = 0, .parameter = 0x37}},
       {428, 360, 285, 428, 360, 285}},
      {"4 vibrato speed 8 depth 4 on the convention's sine",
       {{.note = 49, .instrument = 1, .command = 4, .parameter = 0x84}},
       {428, 428, 433, 435, 433, 428, 428}},
      {"4 with 0 nibbles keeps speed and depth",
       {{.note = 49, .instrument = 1, .command = 4, .parameter = 0x84}, {.row = 1, .command = 4, .parameter = 0x00}},
       {428, 428, 433, 435, 433, 428, 428, 423, 421, 423, 428, 433}},
      {"E1 fine slide up once", {{.note = 49, .instrument = 1, .command = 0xE, .parameter = 0x13}}, {425, 425, 425}},
      {"E2 fine slide down once", {{.note = 49, .instrument = 1, .command = 0xE, .parameter = 0x25}}, {433, 433, 433}},
      {"E5 fine tune -8 lowers the note's pitch an eighth of a tone",
       {{.note = 49, .instrument = 1, .command = 0xE, .parameter = 0x58}},
       {453, 453}},
      {"F03 makes the next row start at tick 3",
       {{.note = 49, .instrument = 1, .command = 0xF, .parameter = 3}, {.row = 1, .note = 61}},
       {428, 428, 428, 214, 214}},
  };
  for (const TickCase& c : cases) CheckTicks(c, PeriodOf);
}

TEST(KitPlayer, VolumeEffects) {
  // Volume stays within 0 to 64, which is why the upward slide of the 0x30 case shows 64
  // throughout. The tremolo swings from 32 by 22, 31 and 22, giving 54, 63 and 54. An instrument
  // number alone brings back that instrument's volume, here 64.
  const TickCase cases[] = {
      {"EC3 cuts the note at tick 3",
       {{.note = 49, .instrument = 1, .command = 0xE, .parameter = 0xC3}},
       {64, 64, 64, 0, 0, 0}},
      {"7 tremolo speed 8 depth 8 around 32",
       {{.note = 49, .instrument = 1, .volume = 32, .command = 7, .parameter = 0x88}},
       {32, 32, 54, 63, 54, 32}},
      {"5 slides the volume with the running slide to note",
       {{.note = 49, .instrument = 1, .command = 3, .parameter = 1},
        {.row = 1, .note = 37, .command = 5, .parameter = 0x02}},
       {64, 64, 64, 64, 64, 64, 64, 62, 60, 58, 56, 54}},
      {"6 slides the volume with the running vibrato",
       {{.note = 49, .instrument = 1, .command = 4, .parameter = 0x11}, {.row = 1, .command = 6, .parameter = 0x30}},
       {64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64}},
      {"an instrument without a note sets its volume again",
       {{.note = 49, .instrument = 1, .volume = 10}, {.row = 1, .instrument = 1}},
       {10, 10, 10, 10, 10, 10, 64}},
  };
  for (const TickCase& c : cases) CheckTicks(c, VolumeOf);
}

TEST(KitPlayer, NoteDelayStartsTheSampleLater) {
  CheckTicks({"ED2 starts the note at tick 2",
              {{.note = 49, .instrument = 1, .command = 0xE, .parameter = 0xD2}},
              {0, 0, 1, 1, 1}},
             PlayingOf);
  // The row has only ticks 0 to 5, so tick 9 is not reached. The seventh value lies in the next
  // row and shows that the delay does not carry over.
  CheckTicks({"ED9 beyond the row never starts it",
              {{.note = 49, .instrument = 1, .command = 0xE, .parameter = 0xD9}},
              {0, 0, 0, 0, 0, 0, 0}},
             PlayingOf);
}

TEST(KitPlayer, MeterRisesToTheVolumeAndFallsByTwoPerTick) {
  // The meter falls on ticks 1 to 5 and rests on tick 0, hence the two 30s where the rows meet.
  // The note on row 1 has no instrument number and so does not raise it.
  CheckTicks({"instrument volume 40, two rows",
              {{.note = 49, .instrument = 1}, {.row = 1, .note = 50}},
              {40, 38, 36, 34, 32, 30, 30, 28, 26, 24, 22, 20}},
             MeterOf, 40);
  // The instrument's volume is 40, but the row's own volume of 20 takes its place before the meter
  // is set.
  CheckTicks({"the row's volume byte counts", {{.note = 49, .instrument = 1, .volume = 20}}, {20, 18, 16, 14, 12, 10}},
             MeterOf, 40);
  // The fall stops at 0. On row 1 the instrument number alone lifts the meter to the instrument's
  // volume of 40.
  CheckTicks({"a new instrument raises it again",
              {{.note = 49, .instrument = 1, .volume = 6}, {.row = 1, .instrument = 1}},
              {6, 4, 2, 0, 0, 0, 40, 38}},
             MeterOf, 40);
  // Even a note with volume 64 leaves the meter at 0 when the row names no instrument.
  CheckTicks({"a row without an instrument leaves it falling",
              {{.note = 49, .instrument = 1, .volume = 4}, {.row = 1, .note = 49, .volume = 64}},
              {4, 2, 0, 0, 0, 0, 0, 0}},
             MeterOf, 40);
}

TEST(KitPlayer, SilentDeviceMakesNoSoundButMovesTheMeters) {
  for (uint8_t card : {uint8_t{0}, uint8_t{6}, uint8_t{255}}) {
    // Rate 0 is accepted because these card numbers all lead to the silent device.
    KitRun run(card, 0);
    ASSERT_FALSE(run.init_failed()) << "card " << int{card};
    EXPECT_EQ(KitSampleStorage(), kStorageKitOwned);
    TestModule m({.channels = 1});
    m.AddInstrument(Tone(50));
    m.AddPattern({{.note = 49, .instrument = 1}});
    KitPlayMusic(m.get());
    // 1 ms is enough for tick 0, which sets the meter, and too short for tick 1 at 20 ms.
    run.RunTo(0.001);
    EXPECT_EQ(KitVoiceTable()->ChannelCount, 1);
    EXPECT_EQ(KitVoiceTable()->Voices[0].MeterLevel, 50) << "card " << int{card};
    // 0.1 s is still within the first row of 120 ms, so no new row can have raised the meter
    // again.
    run.RunTo(0.1);
    EXPECT_LT(KitVoiceTable()->Voices[0].MeterLevel, 50) << "card " << int{card};
    run.Finish();
    EXPECT_TRUE(run.bytes().empty()) << "card " << int{card};
  }
}

// Adds cells for a second channel to a pattern from `rows`, whose own extras only change cells it
// has already made.
std::vector<Cell> Join(std::vector<Cell> a, const std::vector<Cell>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct FlowCase {
  const char* name;
  std::vector<int> orders;
  std::vector<std::vector<Cell>> patterns;
  // Its length also sets how many rows are played, so a case ends with its last listed note.
  std::vector<int> notes;  // the note at the start of each row played
};

// Each row played has a note of its own; the notes at successive row starts show the route.
TEST(KitPlayer, OrderJumpsAndPatternBreaksVisitTheRightRows) {
  // Row r carries note first_note + r, so a note tells both pattern and row: with rows(30, 8),
  // note 35 is row 5. An extra puts its command on the cell of the same row and has no effect if
  // that row was not made.
  auto rows = [](int first_note, int count, const std::vector<Cell>& extra = {}) {
    std::vector<Cell> cells;
    for (int r = 0; r < count; ++r) cells.push_back({.row = r, .note = first_note + r, .instrument = 1});
    for (const Cell& e : extra) {
      for (Cell& c : cells) {
        if (c.row == e.row) {
          c.command = e.command;
          c.parameter = e.parameter;
        }
      }
    }
    return cells;
  };
  // The parameter of D is read as two decimal digits: 0x12 is row 12, seen as note 20 + 12 = 32,
  // and 0x70 is row 70, which is too high and becomes 0. When B and D share a row, B picks the
  // order and D the row, so order 2 at row 3 gives note 53.
  const FlowCase cases[] = {
      {"B02 on row 1 goes to order 2, row 0",
       {0, 1, 2},
       {rows(10, 4, {{.row = 1, .command = 0xB, .parameter = 2}}), rows(30, 4), rows(50, 4)},
       {10, 11, 50, 51, 52}},
      {"D05 goes to the next order position at row 5",
       {0, 1},
       {rows(10, 4, {{.row = 0, .command = 0xD, .parameter = 0x05}}), rows(30, 8)},
       {10, 35, 36, 37}},
      {"D12 counts in decimal: row 12",
       {0, 1},
       {rows(1, 2, {{.row = 0, .command = 0xD, .parameter = 0x12}}), rows(20, 16)},
       {1, 32, 33}},
      {"B and D together (D on channel 1): order 2 at row 3",
       {0, 1, 2},
       {Join(rows(10, 4, {{.row = 0, .command = 0xB, .parameter = 2}}),
             {{.row = 0, .channel = 1, .command = 0xD, .parameter = 3}}),
        rows(30, 4), rows(50, 8)},
       {10, 53, 54}},
      {"after the last order the song starts again at order 0",
       {0, 1},
       {rows(10, 2, {{.row = 1, .command = 0xD, .parameter = 0}}),
        rows(30, 2, {{.row = 1, .command = 0xD, .parameter = 0}})},
       {10, 11, 30, 31, 10, 11}},
      {"order entries of 128 and more and missing patterns are passed over",
       {0, 200, 9, 1},
       {rows(10, 1, {{.row = 0, .command = 0xD, .parameter = 0}}), rows(30, 2)},
       {10, 30, 31}},
      {"B beyond the order count goes to order 0",
       {0, 1},
       {rows(10, 2), rows(30, 2, {{.row = 1, .command = 0xB, .parameter = 9}})},
       {10, 11}},
      {"B with a parameter of 128 or more does nothing",
       {0, 1},
       {rows(10, 3, {{.row = 0, .command = 0xB, .parameter = 0x80}}), rows(30, 2)},
       {10, 11, 12}},
      {"D with row 64 or more starts at row 0",
       {0, 1},
       {rows(10, 1, {{.row = 0, .command = 0xD, .parameter = 0x70}}), rows(30, 2)},
       {10, 30, 31}},
  };
  for (const FlowCase& c : cases) {
    KitRun run(soundsetup::CardNone, kRate);
    TestModule m({.speed = 1, .channels = 2, .orders = c.orders});
    m.AddInstrument(Tone());
    // Patterns are numbered from 0 in the order they are added, and these are the numbers that the
    // case's order list uses.
    for (const auto& p : c.patterns) m.AddPattern(p);
    KitPlayMusic(m.get());
    // At speed 1 every tick is a row.
    std::vector<int> notes;
    // Only voice 0 is read, so a command placed on channel 1 shows through the route it causes and
    // not through a note of its own.
    for (const VoiceStatus& v : TickByTick(run, 0, static_cast<int>(c.notes.size()))) notes.push_back(v.Note);
    EXPECT_EQ(notes, c.notes) << c.name;
  }
}

}  // namespace
}  // namespace music::test
