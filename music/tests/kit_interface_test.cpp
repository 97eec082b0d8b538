// The kit's operations at their boundary: results, the interrupt flag, sample storage and
// conversion, card memory, and modules that are not what they should be.
#include <gtest/gtest.h>

#include <functional>

#include "music/tests/kit_test_support.h"

namespace music::test {
namespace {

// 22050 Hz is the highest rate the init table below accepts for card types 1 and 3, so this one
// rate can serve KitRun with each Sound Blaster type.
constexpr uint16_t kRate = 22050;

// Stands for a host device that cannot be opened. A card that needs the sound output must then
// fail to start, while the silent device must not notice.
class RefusingSink final : public platform::pc::SoundSink {
 public:
  bool Open(const platform::SoundFormat&, platform::pc::SoundRing&) override { return false; }
  void Close() override {}
};

// The loop runs to the end of the 64-byte sample, so a note sounds for as long as a test plays and
// its peak can be measured anywhere after the start.
InstrumentSpec Tone() {
  InstrumentSpec s;
  s.data = SineCycle(64, 100);
  s.flags = kSampleSigned | kSampleLoop;
  s.loop_end = 64;
  return s;
}

// KitInit returns true on failure. Each row runs on a fresh machine and compares that result with
// the storage kind, which must read kStorageNotInitialised exactly when the start failed.
TEST(KitInterface, InitFailsWhenTheCardCannotStart) {
  struct Case {
    const char* name;
    uint8_t card;
    uint16_t rate;
    bool refusing_sink;
    bool fails;
  };
  // The limits are tested in neighbouring pairs: card type 1 passes at 4000 and fails at 3999,
  // passes at 22050 and fails at 22051. Type 9 passes even at rate 0 because the silent device has
  // no range to keep.
  const Case cases[] = {
      {"Sound Blaster 16 at 44100", 4, 44100, false, false},
      {"Sound Blaster at rate 0", 1, 0, false, true},
      {"Gravis at 65000 Hz", 5, 65000, false, true},
      // Each card inside its range and just outside it.
      {"Sound Blaster at 3999", 1, 3999, false, true},
      {"Sound Blaster at 4000", 1, 4000, false, false},
      {"Sound Blaster at 22050", 1, 22050, false, false},
      {"Sound Blaster at 22051", 1, 22051, false, true},
      {"Sound Blaster 2.01 at 44100", 2, 44100, false, false},
      {"Sound Blaster 2.01 at 44101", 2, 44101, false, true},
      {"Sound Blaster Pro at 22050", 3, 22050, false, false},
      {"Sound Blaster Pro at 44100", 3, 44100, false, true},
      {"Sound Blaster 16 at 4999", 4, 4999, false, true},
      {"Sound Blaster 16 at 5000", 4, 5000, false, false},
      {"Sound Blaster 16 at 48000", 4, 48000, false, true},
      {"Gravis at 4000", 5, 4000, false, false},
      {"Gravis at 44101", 5, 44101, false, true},
      {"Sound Blaster Pro whose device cannot open", 3, 22050, true, true},
      {"no card with a device that cannot open", 0, 22050, true, false},
      {"card type 9 is the silent device", 9, 0, true, false},
  };
  for (const Case& c : cases) {
    platform::TestMachine t;
    // The sink has to be in place before KitInit, which is where a real card opens its output and
    // can be refused.
    if (c.refusing_sink) t.pc.sound_output.SetSink(std::make_unique<RefusingSink>());
    soundsetup::SoundCardConfig config;
    config.CardType = c.card;
    config.SampleRate = c.rate;
    EXPECT_EQ(KitInit(config), c.fails) << c.name;
    EXPECT_EQ(KitSampleStorage() == kStorageNotInitialised, c.fails) << c.name;
    // The interrupt flag has to be set again on the failing paths as well as on the good one.
    EXPECT_TRUE(t.pc.interrupt_flag) << c.name;
    // KitDone also runs after a failed KitInit here, so it has to cope with a kit that never
    // started.
    KitDone();
    EXPECT_EQ(KitSampleStorage(), kStorageNotInitialised) << c.name;
  }
}

TEST(KitInterface, InitTwiceFails) {
  KitRun run(soundsetup::CardSoundBlaster16, kRate);
  soundsetup::SoundCardConfig config;
  // The second start is refused because a card is already running. The storage kind must still be
  // that of the Sound Blaster 16, so the refusal may not disturb the running kit.
  EXPECT_TRUE(KitInit(config));
  EXPECT_EQ(KitSampleStorage(), kStorageSystemMemory) << "the first card stays";
}

TEST(KitInterface, SampleStorageByCard) {
  // The second number is the expected storage kind: 1 is kStorageSystemMemory and 2 is
  // kStorageKitOwned. The unknown type 200 gives the same kind as type 0, the silent device.
  const std::pair<uint8_t, uint8_t> cases[] = {{0, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {200, 2}};
  for (auto [card, storage] : cases) {
    KitRun run(card, kRate);
    // The braces widen the card number to int, since a uint8_t would be printed as a character.
    EXPECT_EQ(KitSampleStorage(), storage) << "card " << int{card};
  }
}

TEST(KitInterface, MainFlowOperationsEnableInterruptsOnReturn) {
  KitRun run(soundsetup::CardSoundBlaster16, kRate);
  TestModule m({.channels = 1});
  m.AddInstrument(Tone());
  m.AddPattern({{.note = 49, .instrument = 1}});
  ModuleInstrument spare{};
  // The calls share one running kit and build on each other: the music is started before its
  // volume is set and stopped last, and the spare sample is loaded before it is freed.
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"KitSetVoices", [] { KitSetVoices(4, 32); }},     {"KitSetVoicePan", [] { KitSetVoicePan(0, 164); }},
      {"KitPlayMusic", [&] { KitPlayMusic(m.get()); }},  {"KitSetMusicVolume", [] { KitSetMusicVolume(100); }},
      {"KitLoadSample", [&] { KitLoadSample(&spare); }}, {"KitFreeSample", [&] { KitFreeSample(&spare); }},
      {"KitStopMusic", [] { KitStopMusic(); }},
  };
  auto& pc = run.machine().pc;
  for (const auto& [name, call] : calls) {
    // The flag is cleared before each call, so finding it set afterwards can only be the work of
    // that call.
    pc.interrupt_flag = false;
    call();
    EXPECT_TRUE(pc.interrupt_flag) << name;
  }
  // These three must hand the flag back as they found it, so a caller that has interrupts off can
  // use them without having them switched on.
  for (const auto& [name, call] : std::initializer_list<std::pair<const char*, std::function<void()>>>{
           {"KitPoll", [] { KitPoll(); }},
           {"KitVoiceTable", [] { KitVoiceTable(); }},
           {"KitSampleStorage", [] { KitSampleStorage(); }}}) {
    pc.interrupt_flag = false;
    call();
    EXPECT_FALSE(pc.interrupt_flag) << name << " leaves the flag alone";
  }
  // The loop above ends with the flag cleared, so it is set again before the module and the run
  // are torn down.
  pc.interrupt_flag = true;
}

struct ConversionCase {
  const char* name;
  uint16_t flags;
  std::vector<uint8_t> stored;
  std::vector<uint8_t> converted;
};

TEST(KitInterface, LoadSampleConvertsInPlace) {
  // Differences are summed modulo 256 before the sign is changed. For the unsigned row 0x80, 0x01,
  // 0xFF, 0x10 the sums are 0x80, 0x81, 0x80, 0x90, and inverting the top bit gives 0x00, 0x01,
  // 0x00, 0x10.
  const ConversionCase cases[] = {
      {"unsigned bytes get the top bit inverted", 0, {0x80, 0xFF, 0x00, 0x7F}, {0x00, 0x7F, 0x80, 0xFF}},
      {"signed bytes stay", kSampleSigned, {0x80, 0xFF, 0x00, 0x7F}, {0x80, 0xFF, 0x00, 0x7F}},
      {"signed differences are summed from 0", kSampleSigned | kSampleDelta, {1, 1, 1, 0xFE}, {1, 2, 3, 1}},
      {"unsigned differences are summed, then signed",
       kSampleDelta,
       {0x80, 0x01, 0xFF, 0x10},
       {0x00, 0x01, 0x00, 0x10}},
      {"the loop flag changes nothing", kSampleLoop | kSampleSigned, {5, 6}, {5, 6}},
  };
  // Card 4 plays from the caller's memory and card 5 from a copy of the kit's own, so the two
  // cover both storage kinds.
  for (uint8_t card : {uint8_t{4}, uint8_t{5}}) {
    for (const ConversionCase& c : cases) {
      KitRun run(card, kRate);
      // KitLoadSample overwrites the block it is given, so each run works on a copy and the table
      // keeps its stored bytes.
      std::vector<uint8_t> block = c.stored;
      ModuleInstrument inst{};
      inst.Flags = c.flags;
      inst.Length = static_cast<uint32_t>(block.size());
      inst.Sample = block.data();
      ASSERT_FALSE(KitLoadSample(&inst)) << c.name;
      EXPECT_EQ(block, c.converted) << c.name << " (in place, card " << int{card} << ")";
      // After loading, inst.Sample points at the bytes the kit plays: the block itself on card 4,
      // the kit's copy on card 5. Reading through it checks the copy as well.
      const std::vector<uint8_t> used(inst.Sample, inst.Sample + inst.Length);
      EXPECT_EQ(used, c.converted) << c.name << " (what the kit plays, card " << int{card} << ")";
      EXPECT_EQ(inst.Sample == block.data(), card == 4) << c.name << ": only the Gravis keeps its own copy";
      KitFreeSample(&inst);
    }
  }
}

TEST(KitInterface, LoadSampleFailsWithoutTheKitOrAnOversizeLength) {
  std::vector<uint8_t> block(16, 0);
  ModuleInstrument inst{};
  inst.Length = 16;
  inst.Sample = block.data();
  {
    // A machine without KitInit. The inner scope ends its life before KitRun sets up the next one.
    platform::TestMachine t;
    EXPECT_TRUE(KitLoadSample(&inst)) << "not initialised";
    // Conversion of unsigned bytes would turn each 0 into 0x80, so zeros that stay zeros show that
    // the refusal came before any conversion.
    EXPECT_EQ(block, std::vector<uint8_t>(16, 0)) << "nothing converted";
  }
  KitRun run(soundsetup::CardSoundBlaster16, kRate);
  // One byte more than the 65535 that the Gravis test loads. The block holds only 16 bytes, so the
  // length must be refused before the sample is read.
  inst.Length = 65536;
  EXPECT_TRUE(KitLoadSample(&inst)) << "65536 bytes";
  EXPECT_TRUE(KitLoadSample(nullptr)) << "no record";
}

TEST(KitInterface, GravisCardMemoryRunsShort) {
  KitRun run(soundsetup::CardGravisUltraSound, 44100);
  // Each sample has its own block because loading converts it in place, and the blocks must live
  // as long as the records that point at them.
  std::vector<std::vector<uint8_t>> blocks(17, std::vector<uint8_t>(65535, 0x80));
  std::vector<ModuleInstrument> insts(17);
  for (int i = 0; i < 17; ++i) {
    insts[i] = ModuleInstrument{};
    insts[i].Length = 65535;
    insts[i].Sample = blocks[i].data();
  }
  // 16 x 65535 is 1048560 bytes, 16 short of the 1048576 in 1 MiB, so a further sample of this
  // size has no room.
  for (int i = 0; i < 16; ++i)
    EXPECT_FALSE(KitLoadSample(&insts[i])) << "sample " << i << " of 16 x 65535 bytes fits in 1 MiB";
  EXPECT_TRUE(KitLoadSample(&insts[16])) << "the 17th does not";
  // Freeing sample 3 opens a hole of just the size sample 16 needs. The kit has to use that hole
  // again, as there is no other space.
  KitFreeSample(&insts[3]);
  EXPECT_EQ(insts[3].Sample, nullptr);
  EXPECT_FALSE(KitLoadSample(&insts[16])) << "fits after one was freed";
  // Sample 3 was freed above and its pointer is null, so KitFreeSample has to accept a record that
  // holds nothing.
  for (auto& inst : insts) KitFreeSample(&inst);
}

TEST(KitInterface, PlayMusicRefusesWhilePlayingAndAfterDone) {
  KitRun run(soundsetup::CardSoundBlaster16, kRate);
  TestModule m({.channels = 1});
  m.AddInstrument(Tone());
  m.AddPattern({{.note = 49, .instrument = 1}});
  // KitPlayMusic returns true when it refuses. The refusal of a null module must leave the kit
  // idle, or the next call would fail as already playing.
  EXPECT_TRUE(KitPlayMusic(nullptr));
  EXPECT_FALSE(KitPlayMusic(m.get()));
  EXPECT_TRUE(KitPlayMusic(m.get())) << "already playing";
  KitStopMusic();
  EXPECT_FALSE(KitPlayMusic(m.get())) << "again after a stop";
  KitStopMusic();
  run.Finish();
  EXPECT_TRUE(KitPlayMusic(m.get())) << "not initialised";
}

TEST(KitInterface, StopMusicSilencesEveryVoice) {
  KitRun run(soundsetup::CardSoundBlaster16, kRate);
  TestModule m({.channels = 2});
  m.AddInstrument(Tone());
  m.AddPattern({{.channel = 0, .note = 49, .instrument = 1}, {.channel = 1, .note = 53, .instrument = 1}});
  KitPlayMusic(m.get());
  run.RunTo(0.2);
  KitStopMusic();
  EXPECT_EQ(KitVoiceTable()->Voices[0].MeterLevel, 0);
  // Frames written up to here may include the lead mixed before the stop, which still sounds.
  // Silence is therefore demanded only from this frame on.
  const size_t stopped_at = run.machine().pc.sound_output.frames_written();
  // Running on to 0.5 s gives the last check frames after the stop to look at.
  run.RunTo(0.5);
  run.Finish();
  const auto s = run.Samples(0);
  // 0.2 s at 22050 Hz is 4410 frames, so frames 1000 to 4000 lie within the time the notes were
  // playing.
  EXPECT_GT(Peak(s, 1000, 4000), 5000);
  EXPECT_EQ(Peak(s, stopped_at, s.size()), 0);
}

TEST(KitInterface, SetVoicesChoosesVoicesAndAmplification) {
  // Each call plays the same two notes on a fresh kit and returns the left and right peaks.
  // Command 8 puts channel 0 fully left and channel 1 fully right, so each peak belongs to one
  // voice.
  auto peaks = [](uint16_t voices, uint8_t amplification) {
    KitRun run(soundsetup::CardSoundBlaster16, kRate);
    TestModule m({.channels = 2});
    m.AddInstrument(Tone());
    m.AddPattern({{.channel = 0, .note = 49, .instrument = 1, .volume = 32, .command = 8, .parameter = 0},
                  {.channel = 1, .note = 49, .instrument = 1, .volume = 32, .command = 8, .parameter = 255}});
    KitSetVoices(voices, amplification);
    KitPlayMusic(m.get());
    run.RunTo(0.2);
    run.Finish();
    return std::pair{Peak(run.Samples(0), 1000, 4000), Peak(run.Samples(1), 1000, 4000)};
  };
  const auto [left, right] = peaks(2, 32);
  // Besides proving that there is sound, this keeps the ratio checks below from passing on near
  // silence.
  ASSERT_GT(left, 4000);
  EXPECT_NEAR(right, left, 2);
  EXPECT_EQ(peaks(1, 32).second, 0) << "voice 1 is not mixed when one voice is set";
  // The peak follows the amplification in proportion, with 32 as the base here: 64 gives 2 x left
  // and 8 gives left / 4. The tolerances allow for rounding in the mixer.
  EXPECT_NEAR(peaks(2, 64).first, 2 * left, 4) << "amplification 64 doubles";
  EXPECT_NEAR(peaks(2, 8).first, left / 4.0, 2) << "amplification 8 quarters";
}

// One way to damage a module. `spoil` runs on a module that is already complete and playable, so
// only the damage it does differs from case to case.
struct BrokenCase {
  const char* name;
  std::function<void(TestModule&)> spoil;
};

// Modules that are not what they should be play what they can, for as long as asked.
TEST(KitInterface, BrokenModulesNeitherHangNorReadOutside) {
  const BrokenCase cases[] = {
      {"channel count 40", [](TestModule& m) { m.get()->Song.ChannelCount = 40; }},
      {"order count 0", [](TestModule& m) { m.get()->Song.OrderCount = 0; }},
      {"order count 200", [](TestModule& m) { m.get()->Song.OrderCount = 200; }},
      {"order count 0x1FF uses its low byte", [](TestModule& m) { m.get()->Song.OrderCount = 0x1FF; }},
      {"every order entry missing",
       [](TestModule& m) {
         // Far fewer than 77 patterns are added, so no entry leads to a pattern and a search for
         // the next playable order has to give up by itself.
         for (auto& o : m.get()->Song.Orders) o = 77;
       }},
      {"speed and tempo 0",
       [](TestModule& m) {
         m.get()->Song.Speed = 0;
         m.get()->Song.Tempo = 0;
       }},
      {"pattern length below 2", [](TestModule& m) { m.get()->Patterns[0]->Length = 1; }},
      {"rows cut off inside an entry",
       [](TestModule& m) {
         m.AddRawPattern({0x80 | 0x40 | 0x10, 49, 1, 0x0A});
         // The pattern added before spoil runs is number 0, so the one added here is number 1.
         // Order 0 has to name it or it would not be the first to play.
         m.get()->Song.Orders[0] = 1;
       }},
      {"no row end at all",
       [](TestModule& m) {
         // Each 0x80 is followed by one value except the last, so the data end both without a row
         // end and in the middle of an entry.
         m.AddRawPattern({0x80, 49, 0x80, 50, 0x80});
         m.get()->Song.Orders[0] = 1;
       }},
      {"instrument 99 not loaded and 250",
       [](TestModule& m) {
         m.AddPattern({{.note = 49, .instrument = 99}, {.row = 1, .note = 49, .instrument = 250}});
         m.get()->Song.Orders[0] = 1;
       }},
      {"note 200 and volume 100",
       [](TestModule& m) {
         m.AddPattern({{.note = 200, .instrument = 1, .volume = 100}});
         m.get()->Song.Orders[0] = 1;
       }},
      {"jumps everywhere: B to itself with D to row 63 on every row",
       [](TestModule& m) {
         std::vector<Cell> cells;
         // Parameter 0 jumps to order 0, which names this same pattern, so playback comes back to
         // row 0 after each row and must still let time go on.
         for (int r = 0; r < 64; ++r) cells.push_back({.row = r, .command = 0xB, .parameter = 0});
         m.AddPattern(cells);
         m.get()->Song.Orders[0] = 1;
       }},
      {"sample offset far past the end",
       [](TestModule& m) {
         m.AddPattern({{.note = 49, .instrument = 1, .command = 9, .parameter = 0xFF}});
         m.get()->Song.Orders[0] = 1;
       }},
      {"loop end past the sample", [](TestModule& m) { m.instrument(1)->LoopEnd = 100000; }},
      {"loop start past the loop end",
       [](TestModule& m) {
         m.instrument(1)->LoopStart = 60;
         // A loop length taken as end minus start would be -50 here, a huge number if held
         // unsigned.
         m.instrument(1)->LoopEnd = 10;
       }},
      {"slides to the ends of the range",
       [](TestModule& m) {
         // Note 96 slides up and note 1 slides down by 255 a tick, and the arpeggio adds 15
         // semitones to note 96, so pitch leaves the normal range at both ends.
         m.AddPattern({{.note = 96, .instrument = 1, .command = 1, .parameter = 0xFF},
                       {.channel = 1, .note = 1, .instrument = 1, .command = 2, .parameter = 0xFF},
                       {.row = 1, .channel = 2, .note = 96, .instrument = 1, .command = 0, .parameter = 0xFF}});
         m.get()->Song.Orders[0] = 1;
       }},
  };
  for (const BrokenCase& c : cases) {
    KitRun run(soundsetup::CardSoundBlaster16, kRate);
    TestModule m({.channels = 4, .orders = {0, 0, 0}});
    m.AddInstrument(Tone());
    m.AddPattern({{.note = 49, .instrument = 1}, {.row = 10, .channel = 3, .note = 60, .instrument = 1}});
    c.spoil(m);
    // Damage in the song data is not a reason to refuse: each case must start, and the player has
    // to deal with it while running.
    EXPECT_FALSE(KitPlayMusic(m.get())) << c.name;
    EXPECT_LE(KitVoiceTable()->ChannelCount, 16) << c.name;
    // Coming back from this call is the proof that nothing hangs. The output must then hold
    // exactly 3 x 22050 = 66150 frames.
    run.RunTo(3.0);
    run.Finish();
    EXPECT_EQ(run.Samples(0).size(), size_t{kRate} * 3) << c.name;
  }
}

}  // namespace
}  // namespace music::test
