// Mixing throughput: seconds of music mixed per CPU second, for a 4-channel module through
// the whole kit (player, voices, mixer, card output) on a machine in virtual time.
#include <benchmark/benchmark.h>

#include "music/tests/kit_test_support.h"

namespace music::test {
namespace {

// 12.5 ms of virtual time between polls, so 80 steps make up a second exactly.
constexpr platform::TimeNs kPollNs = platform::kNsPerSecond / 80;

void MixFourChannels(benchmark::State& state, uint8_t card, uint16_t rate) {
  platform::TestMachine t;
  // The kit's state is global: it is reset here and again at the end so that no run inherits
  // another's.
  kit = KitState{};
  soundsetup::SoundCardConfig config;
  config.CardType = card;
  config.SampleRate = rate;
  if (KitInit(config)) {
    state.SkipWithError("KitInit failed");
    return;
  }
  {
    // This block keeps the module alive until KitStopMusic has run, and destroys it before
    // KitDone.
    TestModule m({.speed = 6, .tempo = 125, .channels = 4});
    InstrumentSpec tone;
    for (int i = 0; i < 64; ++i) {
      const auto cycle = SineCycle(50, 90);
      tone.data.insert(tone.data.end(), cycle.begin(), cycle.end());
    }
    tone.flags = kSampleSigned | kSampleLoop;
    tone.loop_start = 0;
    // The loop spans all 64 copies of the cycle, so a note keeps sounding until something else
    // ends it.
    tone.loop_end = static_cast<uint32_t>(tone.data.size());
    m.AddInstrument(tone);
    std::vector<Cell> cells;
    for (int row = 0; row < 64; row += 4) {
      for (int ch = 0; ch < 4; ++ch) {
        // Sixteen rows of four notes, each between 37 and 72: row 28 on channel 1 gives 37 + 35 =
        // 72. Channels 1 and 2 carry commands of their own, so the mix includes more than plain
        // notes.
        cells.push_back({.row = row,
                         .channel = ch,
                         .note = 37 + (row + ch * 7) % 36,
                         .instrument = 1,
                         .command = ch == 1 ? 4 : (ch == 2 ? 0xA : 0),
                         .parameter = ch == 1 ? 0x46 : (ch == 2 ? 0x01 : 0x37)});
      }
    }
    m.AddPattern(cells);
    KitSetVoices(4, 32);
    KitPlayMusic(m.get());
    double seconds = 0;
    // Setup stays outside the timed loop. Each iteration plays one further second, going on from
    // where the last one stopped.
    for (auto _ : state) {
      const platform::TimeNs end = t.clock.Now() + platform::kNsPerSecond;
      while (t.clock.Now() < end) {
        t.clock.WaitUntil(t.clock.Now() + kPollNs);
        KitPoll();
      }
      seconds += 1;
    }
    // kIsRate divides by CPU time: 50 seconds mixed in 0.5 CPU seconds reports 100.
    state.counters["music_s_per_cpu_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    KitStopMusic();
  }
  KitDone();
  kit = KitState{};
}

void BM_Mix44100Stereo16(benchmark::State& state) { MixFourChannels(state, soundsetup::CardSoundBlaster16, 44100); }
void BM_Mix22050Mono8(benchmark::State& state) { MixFourChannels(state, soundsetup::CardSoundBlaster, 22050); }

// An iteration is one second of music, so the time shown is the milliseconds needed to mix it.
BENCHMARK(BM_Mix44100Stereo16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix22050Mono8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace music::test
