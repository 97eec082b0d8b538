// The instrument synthesiser: the same recipe gives the same bytes, in range, at the pitch
// and length asked for, with loops that meet their start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tools/music/synth.h"

namespace tools::score {
namespace {

SynthRecipe Recipe(Wave wave, double length_ms) {
  SynthRecipe r;
  r.wave = wave;
  r.length_ms = length_ms;
  return r;
}

// Rising zero crossings in [from, to).
int RisingCrossings(const std::vector<int8_t>& d, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i) n += (d[i - 1] < 0 && d[i] >= 0) ? 1 : 0;
  return n;
}

TEST(Synthesize, SamplesAreDeterministicAndWithinRange) {
  SynthRecipe kick = Recipe(Wave::Sine, 250);
  kick.cycle = 320;
  kick.rate_hz = 16726;
  kick.sweep = 6;
  kick.sweep_ms = 20;
  kick.decay_ms = 80;
  SynthRecipe hat = Recipe(Wave::None, 60);
  hat.noise = 1;
  hat.decay_ms = 15;
  hat.rate_hz = 22050;
  SynthRecipe snare = Recipe(Wave::Triangle, 200);
  snare.noise = 0.7;
  snare.color = 0.5;
  snare.cycle = 90;
  SynthRecipe pad = Recipe(Wave::Saw, 600);
  pad.attack_ms = 100;
  pad.loop_cycles = 64;
  pad.chorus = 64;
  pad.sustain = 0.7;
  pad.decay_ms = 100;
  const struct {
    const char* name;
    SynthRecipe recipe;
    size_t bytes;
  } cases[] = {
      {"kick", kick, 4182},
      {"hat", hat, 1323},
      {"snare", snare, 1673},
      {"pad", pad, 5024},  // 600 ms rounded up to whole 32-sample cycles
      {"square", Recipe(Wave::Square, 100), 836},
      {"pulse", Recipe(Wave::Pulse, 100), 836},
  };
  for (const auto& c : cases) {
    const SynthSample a = Synthesize(c.recipe);
    const SynthSample b = Synthesize(c.recipe);
    EXPECT_EQ(a.data, b.data) << c.name;
    EXPECT_EQ(a.data.size(), c.bytes) << c.name;
    int peak = 0;
    for (int8_t v : a.data) peak = std::max(peak, std::abs(int{v}));
    EXPECT_GE(peak, 110) << c.name << ": the sample uses the 8 bits";
    EXPECT_LE(peak, 127) << c.name;
    EXPECT_EQ(std::count(a.data.begin(), a.data.end(), -128), 0) << c.name << ": the range is symmetric";
  }
}

TEST(Synthesize, NoiseDependsOnItsSeed) {
  SynthRecipe r = Recipe(Wave::None, 50);
  r.noise = 1;
  SynthRecipe other = r;
  other.seed = 2;
  EXPECT_NE(Synthesize(r).data, Synthesize(other).data);
}

TEST(Synthesize, ACycleOf32SamplesRepeats32SamplesApart) {
  const SynthSample s = Synthesize(Recipe(Wave::Sine, 1000));
  ASSERT_EQ(s.data.size(), 8363u);
  // 8363 / 32 = 261 cycles: middle C at the middle-C rate.
  EXPECT_NEAR(RisingCrossings(s.data, 0, s.data.size()), 261, 1);
}

TEST(Synthesize, ASweepStartsHighAndFallsToTheCycle) {
  SynthRecipe r = Recipe(Wave::Sine, 500);
  r.cycle = 100;
  r.sweep = 4;
  r.sweep_ms = 60;
  const SynthSample s = Synthesize(r);
  constexpr size_t kWindow = 400;  // 4 cycles once the sweep is over
  const int start = RisingCrossings(s.data, 0, kWindow);
  const int end = RisingCrossings(s.data, s.data.size() - kWindow - 20, s.data.size() - 20);
  EXPECT_GT(start, 2 * end) << "start " << start << " end " << end;
  EXPECT_NEAR(end, 4, 1);
}

TEST(Synthesize, ALoopIsWholeCyclesAndMeetsItsStart) {
  SynthRecipe r = Recipe(Wave::Saw, 300);
  r.loop_cycles = 16;
  r.chorus = 8;
  r.attack_ms = 20;
  r.decay_ms = 30;
  r.sustain = 0.6;
  const SynthSample s = Synthesize(r);
  ASSERT_TRUE(s.loops);
  EXPECT_EQ(s.loop_end, s.data.size());
  EXPECT_EQ(s.loop_end - s.loop_start, 16u * 32u);
  EXPECT_EQ(s.loop_start % 32, 0u);
  // Going round, the last byte is followed by the loop's first as closely as any two
  // neighbours inside the loop.
  int largest_step = 0;
  for (uint32_t i = s.loop_start + 1; i < s.loop_end; ++i)
    largest_step = std::max(largest_step, std::abs(s.data[i] - s.data[i - 1]));
  EXPECT_LE(std::abs(s.data[s.loop_start] - s.data[s.loop_end - 1]), largest_step);
}

TEST(Synthesize, AOneShotEndsInSilence) {
  SynthRecipe r = Recipe(Wave::Square, 100);
  const SynthSample s = Synthesize(r);
  EXPECT_FALSE(s.loops);
  EXPECT_EQ(s.data.back(), 0);
}

}  // namespace
}  // namespace tools::score
