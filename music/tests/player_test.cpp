// The sequencer on its own, without the kit: a tiny module built here, one effect per case,
// and what the player gives channel 0 tick by tick (period, volume, row position, the
// sample's start) against ProTracker's documented behaviour.
#include "music/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "music/module_format/module_writer.h"

namespace music {
namespace {

// Instruments of the test module: the kit's own (a rate of 8363), ProTracker's at finetune
// 0 and -8 (as the converter writes them), a slot without sample data, a long one-shot, and
// a short one-shot at ProTracker's rate (800 bytes: at period 428 it ends in the fifth tick).
// The module is marked as converted from ProTracker unless a case says it is native.
enum Instrument : uint8_t { kKit = 1, kProTracker = 2, kProTrackerLow = 3, kEmpty = 4, kLong = 5, kShort = 6 };

// One cell to place in the song. `pattern` comes last with a default because nearly all cases use
// pattern 0, so a case can stop after the cell.
struct At {
  int row;
  int channel;
  PatternCell cell;
  int pattern = 0;
};

// The third field is the cell's volume, and 0xFF there means that the cell gives none: `Note(49,
// kProTracker)` is expected to sound at the instrument's own 64. A case that needs a volume writes
// the cell out in braces, as `{49, kProTracker, 40, 0xE, 0xA2}` does for volume 40.
PatternCell Note(int note, int instrument, int command = 0, int parameter = 0) {
  return {static_cast<uint8_t>(note), static_cast<uint8_t>(instrument), 0xFF, static_cast<uint8_t>(command),
          static_cast<uint8_t>(parameter)};
}
// Note 0 and instrument 0 mean none, so the effect acts on whatever the channel is already
// playing.
PatternCell Command(int command, int parameter) { return Note(0, 0, command, parameter); }

ModuleBuilder BuildSong(int speed, const std::vector<uint8_t>& orders, const std::vector<At>& cells, bool converted) {
  ModuleBuilder builder;
  SongHeader& song = builder.Song();
  if (converted) std::copy(std::begin(kProTrackerOrigin), std::end(kProTrackerOrigin), song.Origin);
  song.ChannelCount = 4;
  song.Speed = static_cast<uint8_t>(speed);
  song.Tempo = 125;
  song.OrderCount = static_cast<uint16_t>(orders.size());
  std::copy(orders.begin(), orders.end(), song.Orders);
  std::vector<int8_t> cycle(64);
  for (int i = 0; i < 64; ++i) cycle[i] = static_cast<int8_t>(std::lround(100 * std::sin(i * M_PI / 32)));
  auto add = [&](uint16_t rate, uint8_t volume, std::vector<int8_t> data, bool loops) {
    ModuleInstrument record{};
    record.Flags = static_cast<uint16_t>(kSampleSigned | (loops ? kSampleLoop : 0));
    record.Volume = volume;
    record.LoopEnd = loops ? static_cast<uint32_t>(data.size()) : 0;
    record.MiddleCRate = rate;
    builder.AddInstrument(record, std::move(data));
  };
  add(8363, 64, cycle, true);
  add(ProTrackerRate(0), 64, cycle, true);
  add(ProTrackerRate(-8), 32, cycle, true);
  add(ProTrackerRate(0), 40, {}, false);
  add(8363, 64, std::vector<int8_t>(4096, 50), false);
  add(ProTrackerRate(0), 64, std::vector<int8_t>(800, -50), false);
  int patterns = *std::max_element(orders.begin(), orders.end()) + 1;
  for (const At& a : cells) patterns = std::max(patterns, a.pattern + 1);
  std::vector<PatternRows> rows(patterns, PatternRows{});
  for (const At& a : cells) rows[a.pattern][a.row][a.channel] = a.cell;
  for (const PatternRows& r : rows) builder.AddPattern(PackPatternRows(r, 4));
  return builder;
}

struct Snapshot {
  int position;  // order * 100 + row that the tick played
  int period;    // the voice's period after the tick
  int volume;
  int rate;    // the middle-C rate of the sample sounding, 0 none
  int start;   // the voice's place in its sample (where it started, unless the voice runs); -1 silent
  int sample;  // the instrument whose sample data the voice plays, 0 silent
};

// The instrument whose sample data a voice plays, 0 when it is silent.
int VoiceInstrument(const MusicModule& module, const Voices& voices) {
  if (!voices.Sounding(0)) return 0;
  for (int i = 0; i < kModuleInstruments; ++i) {
    const ModuleInstrument* inst = module.Instruments[i];
    if (inst != nullptr && reinterpret_cast<const int8_t*>(inst->Sample) == voices.voice[0].sample.data) return i + 1;
  }
  return -1;
}

// The ticks as the player plays them; where `runs`, each tick's frames at 44100 Hz move the
// voices on, as mixing them would.
std::vector<Snapshot> Play(const MusicModule& module, int ticks, bool runs = false) {
  Player player;
  Voices voices;
  player.Start(module, voices);
  std::vector<Snapshot> seen;
  for (int t = 0; t < ticks; ++t) {
    const int position = player.Order() * 100 + player.Row();
    player.Tick(voices);
    const Channel& c = player.channel(0);
    seen.push_back({position, c.out_period / kPeriodScale, c.out_volume, c.sounding ? c.sounding->MiddleCRate : 0,
                    voices.Sounding(0) ? static_cast<int>(voices.voice[0].position >> 32) : -1,
                    VoiceInstrument(module, voices)});
    const uint32_t frames = player.TickFrames(voices.rate_hz);
    if (runs) AdvanceVoice(voices.voice[0], frames);
  }
  return seen;
}

struct TickCase {
  const char* name;
  std::vector<At> cells;
  std::vector<int> expected;  // one value a tick
  int speed = 6;
  std::vector<uint8_t> orders = {0};
  bool converted = true;
  bool runs = false;  // the voice moves on through its sample tick by tick
};

void CheckTicks(const TickCase& c, int Snapshot::*field) {
  const ModuleBuilder song = BuildSong(c.speed, c.orders, c.cells, c.converted);
  std::vector<int> got;
  for (const Snapshot& s : Play(song.Module(), static_cast<int>(c.expected.size()), c.runs)) got.push_back(s.*field);
  EXPECT_EQ(got, c.expected) << c.name;
}

// Slides leave a row's first tick alone: 1xx with 8 gives 127, 119, then 111, which is held at 113
// for a ProTracker instrument. Arpeggio 37 cycles through +0, +3 and +7 semitones. From note 70
// that asks for notes 73 and 77, past the last note, 72, so they read entries 0 and 4 of the next
// finetune's row: 850 and 674.
TEST(Player, ProTrackerPitchEffects) {
  // In the glissando case the period slides 404, 414, 424, 428, but 404 is heard until 428 is
  // reached. Vibrato 84 moves 8 places a tick through a wave of 64, so the ramp adds 0, 2, 4, 6
  // and then, in its second half, takes 7 away: 421. With E44 the new note carries on from place
  // 40, hence 423 where a restarted wave would give 433.
  const TickCase cases[] = {
      {"1xx stops at ProTracker's period 113", {{0, 0, Note(70, kProTracker, 0x1, 8)}}, {127, 119, 113, 113, 113, 113}},
      {"the kit's own instrument slides on past 113", {{0, 0, Note(70, kKit, 0x1, 8)}}, {127, 119, 111, 103, 95, 87}},
      {"2xx stops at 856", {{0, 0, Note(38, kProTracker, 0x2, 0x20)}}, {808, 840, 856, 856, 856, 856}},
      {"E1x stops at 113 too", {{0, 0, Note(72, kProTracker, 0xE, 0x1F)}}, {113, 113}},
      {"arpeggio past the table's top reads on into finetune 1's row",
       {{0, 0, Note(70, kProTracker, 0x0, 0x37)}},
       {127, 850, 674, 127, 850, 674}},
      {"the kit's own arpeggio goes on up its eight octaves",
       {{0, 0, Note(70, kKit, 0x0, 0x37)}},
       {127, 107, 85, 127, 107, 85}},
      {"a finetune -8 sample plays its own row", {{0, 0, Note(49, kProTrackerLow)}}, {453, 453}},
      {"E5F replaces the sample's finetune -8 by -1", {{0, 0, Note(49, kProTrackerLow, 0xE, 0x5F)}}, {431, 431}},
      {"E5x without a note holds for the next note",
       {{0, 0, Note(49, kProTrackerLow)}, {1, 0, Command(0xE, 0x57)}, {2, 0, Note(49, 0)}},
       {453, 453, 407},
       1},
      {"3xx on a finetune -8 sample moves in that row's periods to its note",
       {{0, 0, Note(49, kProTrackerLow)}, {1, 0, Note(51, 0, 0x3, 0x20)}},
       {453, 453, 453, 453, 421, 404},
       3},
      {"E31 glissando: the slide is heard in semitones",
       {{0, 0, Note(50, kProTracker, 0xE, 0x31)}, {1, 0, Note(49, 0, 0x3, 0x0A)}},
       {404, 404, 404, 404, 404, 404, 404, 404, 404, 428, 428, 428}},
      {"E41 ramp vibrato",
       {{0, 0, Note(49, kProTracker, 0xE, 0x41)}, {1, 0, Command(0x4, 0x84)}},
       {428, 428, 428, 428, 428, 428, 428, 428, 430, 432, 434, 421}},
      {"E42 square vibrato",
       {{0, 0, Note(49, kProTracker, 0xE, 0x42)}, {1, 0, Command(0x4, 0x84)}},
       {428, 428, 428, 428, 428, 428, 428, 435, 435, 435, 435, 421}},
      {"a new note starts the vibrato's wave again",
       {{0, 0, Note(49, kProTracker, 0x4, 0x84)}, {1, 0, Note(49, 0, 0x4, 0x00)}},
       {428, 428, 433, 435, 433, 428, 428, 428, 433}},
      {"E44 keeps its place over a new note",
       {{0, 0, Note(49, kProTracker, 0xE, 0x44)}, {1, 0, Command(0x4, 0x84)}, {2, 0, Note(49, 0, 0x4, 0x00)}},
       {428, 428, 428, 428, 428, 428, 428, 428, 433, 435, 433, 428, 428, 423}},
  };
  for (const TickCase& c : cases) CheckTicks(c, &Snapshot::period);
}

// An instrument at ProTracker's rate in a module that was not converted from ProTracker is
// the kit's own: its slides slide, its arpeggio and finetune are the kit's.
TEST(Player, ProTrackerRulesOnlyForConvertedModules) {
  const TickCase cases[] = {
      {"converted: note 84 with 101 jumps up to period 113",
       {{0, 0, Note(84, kProTracker, 0x1, 1)}},
       {56, 113, 113, 113, 113, 113}},
      {"native 8287 Hz: note 84 with 101 slides on from period 56",
       {{0, 0, Note(84, kProTracker, 0x1, 1)}},
       {56, 55, 54, 53, 52, 51},
       6,
       {0},
       false},
      {"converted: note 30 with 220 stops at 856", {{0, 0, Note(30, kProTracker, 0x2, 0x20)}}, {1280, 856, 856, 856}},
      {"native 8287 Hz: note 30 with 220 slides on down from 1280",
       {{0, 0, Note(30, kProTracker, 0x2, 0x20)}},
       {1280, 1312, 1344, 1376},
       6,
       {0},
       false},
      {"native 8287 Hz: E1F on note 72 goes below 113",
       {{0, 0, Note(72, kProTracker, 0xE, 0x1F)}},
       {98, 98},
       6,
       {0},
       false},
      {"native 8287 Hz: the arpeggio goes on up the kit's octaves",
       {{0, 0, Note(70, kProTracker, 0x0, 0x37)}},
       {127, 107, 85, 127, 107, 85},
       6,
       {0},
       false},
      {"native 7830 Hz (ProTracker's finetune -8 rate): note 49 is the kit's period 428",
       {{0, 0, Note(49, kProTrackerLow)}},
       {428, 428},
       6,
       {0},
       false},
  };
  for (const TickCase& c : cases) CheckTicks(c, &Snapshot::period);
}

// Tremolo 88 swings around the cell's volume of 32: the ramp adds 0, 8, 16 and 24, then takes 31
// away, leaving 1. In the delay case, EE2 on channel 1 repeats the row for channel 0 too, so EA2
// adds 2 three times: 40 becomes 42, 44 and 46.
TEST(Player, VolumeEffectsAndInstruments) {
  const TickCase cases[] = {
      {"E71 ramp tremolo",
       {{0, 0, Note(49, kProTracker, 0xE, 0x71)}, {1, 0, {0, 0, 32, 0x7, 0x88}}},
       {64, 64, 64, 64, 64, 64, 32, 32, 40, 48, 56, 1}},
      {"an instrument without a note sets its volume at once",
       {{0, 0, Note(49, kProTracker)}, {1, 0, Note(0, kProTrackerLow)}},
       {64, 32},
       1},
      {"fine volume slides apply again on each repeat of a delayed row",
       {{0, 0, {49, kProTracker, 40, 0xE, 0xA2}}, {0, 1, Command(0xE, 0xE2)}},
       {42, 42, 44, 44, 46, 46, 46},
       2},
  };
  for (const TickCase& c : cases) CheckTicks(c, &Snapshot::volume);
}

TEST(Player, InstrumentNumbersChangeTheSampleAtTheNextNote) {
  const TickCase cases[] = {
      {"native: an instrument number alone: the old sample plays on, the new one from the next note",
       {{0, 0, Note(49, kProTracker)}, {1, 0, Note(0, kProTrackerLow)}, {2, 0, Note(49, 0)}},
       {ProTrackerRate(0), ProTrackerRate(0), ProTrackerRate(-8)},
       1,
       {0},
       false},
      {"an empty slot silences the channel",
       {{0, 0, Note(49, kProTracker)}, {1, 0, Note(0, kEmpty)}},
       {ProTrackerRate(0), 0},
       1},
  };
  for (const TickCase& c : cases) CheckTicks(c, &Snapshot::rate);
}

// ProTracker writes the named sample's loop to the sound chip at every row, and the chip
// takes it at the end of what it plays: the sample sounding plays on to the end of its loop
// (a one-shot's end), then the new sample's loop plays, or nothing after a one-shot. Which
// sample the voice plays, tick by tick, as the voice runs (165.7 bytes a tick at period 428).
TEST(Player, ProTrackerInstrumentAloneTakesOverAtTheLoopEnd) {
  TickCase cases[] = {
      {"a one-shot plays to its end in the fifth tick, then the new sample's loop",
       {{0, 0, Note(49, kShort)}, {1, 0, Note(0, kProTracker)}},
       {kShort, kShort, kShort, kShort, kShort, kProTracker, kProTracker},
       1},
      {"a loop plays to its end, then the new sample's loop",
       {{0, 0, Note(49, kProTracker)}, {1, 0, Note(0, kProTrackerLow)}},
       {kProTracker, kProTracker, kProTrackerLow, kProTrackerLow},
       1},
      {"a new one-shot ends the sound at the old loop's end",
       {{0, 0, Note(49, kProTracker)}, {1, 0, Note(0, kShort)}},
       {kProTracker, kProTracker, 0, 0},
       1},
      {"on a channel whose one-shot has ended the new loop starts at once",
       {{0, 0, Note(49, kShort)}, {6, 0, Note(0, kProTracker)}},
       {kShort, kShort, kShort, kShort, kShort, 0, kProTracker},
       1},
      {"native: the old sample plays on until the next note",
       {{0, 0, Note(49, kProTracker)}, {1, 0, Note(0, kProTrackerLow)}, {4, 0, Note(49, 0)}},
       {kProTracker, kProTracker, kProTracker, kProTracker, kProTrackerLow},
       1,
       {0},
       false},
      {"native: a one-shot that has ended stays silent",
       {{0, 0, Note(49, kShort)}, {6, 0, Note(0, kProTracker)}},
       {kShort, kShort, kShort, kShort, kShort, 0, 0},
       1,
       {0},
       false},
  };
  for (TickCase& c : cases) {
    c.runs = true;
    CheckTicks(c, &Snapshot::sample);
  }
}

// ProTracker's 9xx on a row without a note moves the channel's sample start at once, so the
// notes after it without an instrument number start there; a native module's keeps only the
// parameter for the next 9xx.
TEST(Player, SampleOffsetWithoutANote) {
  const std::vector<At> rows = {{0, 0, Note(49, kLong)},        {1, 0, Command(0x9, 0x04)}, {2, 0, Note(49, 0)},
                                {3, 0, Note(49, 0, 0x9, 0x02)}, {4, 0, Command(0x9, 0)},    {5, 0, Note(49, 0)},
                                {6, 0, Note(49, kLong)}};
  const TickCase cases[] = {
      {"converted: each 9xx moves the start, the instrument number resets it",
       rows,
       {0, 0, 1024, 1536, 1536, 2048, 0},
       1},
      {"native: only 9xx with a note moves the start", rows, {0, 0, 0, 512, 512, 512, 0}, 1, {0}, false},
  };
  for (const TickCase& c : cases) CheckTicks(c, &Snapshot::start);
}

// Offsets count in steps of 256 samples. 904 starts at 1024, and the next note without an
// instrument reuses that. 902 then adds 512 to it, giving 1536. An instrument number clears the
// offset, so the note starts at 0, and 900 repeats the last parameter, 2, for 512.
TEST(Player, SampleOffsetCarriesIntoNotesWithoutAnInstrument) {
  CheckTicks({"9xx, then notes without and with an instrument number",
              {{0, 0, Note(49, kLong, 0x9, 0x04)},
               {1, 0, Note(49, 0)},
               {2, 0, Note(49, 0, 0x9, 0x02)},
               {3, 0, Note(49, kLong)},
               {4, 0, Note(49, 0, 0x9, 0)}},
              {1024, 1024, 1536, 0, 512},
              1},
             &Snapshot::start);
}

// The first tick of a repeat is not a fresh row start for tick effects: at speed 3 the slide goes
// 428, 426, 424 and straight on to 422. Fine slides are the reverse, acting only on the first tick
// of each pass.
TEST(Player, PatternDelayKeepsTickEffectsRunning) {
  const TickCase cases[] = {
      {"1xx runs on through the repeats",
       {{0, 0, Note(49, kProTracker, 0x1, 2)}, {0, 1, Command(0xE, 0xE1)}},
       {428, 426, 424, 422, 420, 418, 418},
       3},
      {"E1x applies again on each repeat",
       {{0, 0, Note(49, kProTracker, 0xE, 0x12)}, {0, 1, Command(0xE, 0xE2)}},
       {426, 426, 424, 424, 422, 422, 422},
       2},
      {"3xx runs on",
       {{0, 0, Note(49, kProTracker)}, {1, 0, Note(37, 0, 0x3, 0x10)}, {1, 1, Command(0xE, 0xE1)}},
       {428, 428, 428, 444, 460, 476},
       2},
  };
  for (const TickCase& c : cases) CheckTicks(c, &Snapshot::period);
}

// Expected values are order * 100 + row, so 106 is order 1, row 6. In the endless case, row 1 uses
// up the count that row 2 has just set, so row 2 always finds it at zero and loops again. Where B
// and D share a row, channels are taken left to right and B resets the target row to 0, so only a
// D to its right keeps its row.
TEST(Player, LoopsDelaysBreaksAndJumpsVisitTheRightRows) {
  const TickCase cases[] = {
      {"E60 on row 1 and E62 on row 2 play rows 1 and 2 three times",
       {{1, 0, Command(0xE, 0x60)}, {2, 0, Command(0xE, 0x62)}},
       {0, 1, 2, 1, 2, 1, 2, 3},
       1},
      {"a finished loop plays again when the song comes round",
       {{0, 0, Command(0xE, 0x61)}, {1, 0, Command(0xD, 0)}},
       {0, 0, 1, 0, 0, 1},
       1},
      {"two loops on one channel share its counter: ProTracker's endless loop",
       {{0, 0, Command(0xE, 0x60)}, {1, 0, Command(0xE, 0x61)}, {2, 0, Command(0xE, 0x61)}},
       {0, 1, 0, 1, 2, 0, 1, 2, 0, 1, 2},
       1},
      {"EE2 plays the row three times as long", {{0, 0, Command(0xE, 0xE2)}}, {0, 0, 0, 0, 0, 0, 1, 1}, 2},
      {"EEx on two channels: the later one counts",
       {{0, 0, Command(0xE, 0xE3)}, {0, 1, Command(0xE, 0xE1)}},
       {0, 0, 0, 0, 1},
       2},
      {"EE1 with D05 goes on one row later, at row 6",
       {{0, 0, Command(0xE, 0xE1)}, {0, 1, Command(0xD, 0x05)}},
       {0, 0, 0, 0, 106, 106, 107},
       2,
       {0, 0}},
      {"B01 right of D05 breaks to row 0",
       {{0, 0, Command(0xD, 0x05)}, {0, 1, Command(0xB, 1)}},
       {0, 100, 101},
       1,
       {0, 1}},
      {"D05 right of B01 keeps row 5", {{0, 0, Command(0xB, 1)}, {0, 1, Command(0xD, 0x05)}}, {0, 105, 106}, 1, {0, 1}},
  };
  for (const TickCase& c : cases) CheckTicks(c, &Snapshot::position);
}

// Order 0 breaks at once into order 1, whose row 0 holds the case's commands (pattern 1).
TEST(Player, JumpsPastTheSongGoBackToOrderZero) {
  auto from_order_1 = [](std::vector<PatternCell> commands) {
    std::vector<At> cells = {{0, 0, Command(0xD, 0)}};
    for (size_t n = 0; n < commands.size(); ++n) cells.push_back({0, static_cast<int>(n), commands[n], 1});
    return cells;
  };
  const TickCase cases[] = {
      {"converted: BFE goes back to order 0", from_order_1({Command(0xB, 0xFE)}), {0, 100, 0, 100}, 1, {0, 1, 2}},
      {"native: B of 128 or more has no effect",
       from_order_1({Command(0xB, 0xFE)}),
       {0, 100, 101, 102},
       1,
       {0, 1, 2},
       false},
      {"converted: B82 takes the low 7 bits, order 2",
       from_order_1({Command(0xB, 0x82)}),
       {0, 100, 200, 201},
       1,
       {0, 1, 2, 0}},
      {"B2E past a song of 3 orders goes back to order 0",
       from_order_1({Command(0xB, 0x2E)}),
       {0, 100, 0, 100},
       1,
       {0, 1, 2},
       false},
      {"converted: BFE with D10 to its right goes to row 10 of order 0",
       from_order_1({Command(0xB, 0xFE), Command(0xD, 0x10)}),
       {0, 100, 10, 11},
       1,
       {0, 1, 2}},
      {"D05 on the last order goes to row 5 of order 0",
       from_order_1({Command(0xD, 0x05)}),
       {0, 100, 5, 6},
       1,
       {0, 1},
       false},
      {"converted: a jump into an order entry of 255 plays the next order",
       from_order_1({Command(0xB, 2)}),
       {0, 100, 300, 301},
       1,
       {0, 1, 255, 2}},
  };
  for (const TickCase& c : cases) CheckTicks(c, &Snapshot::position);
}

TEST(Player, ProTrackerTables) {
  // Note 49 at each finetune sounds at the PAL clock over twice its row's period.
  const struct { int finetune, period; } rows[] = {{0, 428}, {1, 425}, {7, 407}, {-8, 453}, {-5, 444}, {-1, 431}};
  for (const auto& r : rows) {
    EXPECT_EQ(ProTrackerPeriod(kMiddleCNote, r.finetune), r.period * kPeriodScale) << r.finetune;
    EXPECT_EQ(ProTrackerRate(r.finetune), std::lround(7093789.2 / (2 * r.period))) << r.finetune;
    EXPECT_EQ(ProTrackerFinetune(ProTrackerRate(r.finetune)), r.finetune) << r.finetune;
  }
  // The kit's rate must not pass for a ProTracker one, or its instruments would get the period
  // limits. Period 424 gives 8365 and 425 gives 8346, so no whole period lands on 8363.
  EXPECT_EQ(ProTrackerFinetune(8363), std::nullopt);
  // Every row lies within 1.5 periods of the equal-tempered scale through 428, moved by its
  // eighths of a semitone, and falls from note to note.
  for (int f = -8; f < 8; ++f) {
    for (int note = kProTrackerFirstNote; note < kProTrackerFirstNote + kProTrackerNotes; ++note) {
      // A finetune step is an eighth of a semitone, 1/96 of an octave, and raises the pitch, so it
      // shortens the period. For note 49 at finetune -8 the factor is 2^(8/96), about 1.0595,
      // giving 453.4 against the table's 453.
      const double exact = kMiddleCPeriod * kPeriodScale * std::exp2((kMiddleCNote - note) / 12.0 - f / 96.0);
      EXPECT_NEAR(ProTrackerPeriod(note, f), exact, 1.5 * kPeriodScale) << "finetune " << f << " note " << note;
      // The row's first note has no lower neighbour to compare with.
      if (note > kProTrackerFirstNote) {
        EXPECT_LT(ProTrackerPeriod(note, f), ProTrackerPeriod(note - 1, f)) << "finetune " << f << " note " << note;
      }
    }
  }
}

}  // namespace
}  // namespace music
