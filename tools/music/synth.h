// The instrument synthesiser: makes an 8-bit signed sample from a short recipe (an
// oscillator and/or noise, an envelope, a falling pitch sweep, a loop of whole cycles).
#pragma once

#include <cstdint>
#include <vector>

namespace tools::score {

enum class Wave { None, Sine, Triangle, Saw, Square, Pulse };

struct SynthRecipe {
  Wave wave = Wave::Sine;
  int cycle = 32;           // samples per oscillator period, 2..4096; 32 at 8363 Hz is middle C
  double noise = 0;         // share of white noise 0..1 (the oscillator gets the rest)
  double color = 0;         // low-pass on the noise, 0 (bright) .. 0.99 (dark)
  double attack_ms = 0;     // linear rise from 0 to full
  double decay_ms = 0;      // exponential fall towards the sustain level; 0 = none
  double sustain = 1;       // level 0..1 the decay falls to
  double length_ms = 500;   // sample length
  double sweep = 1;         // the pitch starts this many times higher and falls to 1 ..
  double sweep_ms = 0;      // .. with this time constant
  int loop_cycles = 0;      // 0 = one-shot; else the last whole cycles loop
  int chorus = 0;           // 0 = none; else a second oscillator of chorus + 1 cycles per
                            // chorus cycles of the first (loop_cycles a multiple of it)
  uint16_t rate_hz = 8363;  // middle-C rate: the times above are at this rate
  uint32_t seed = 1;        // of the noise
};

struct SynthSample {
  std::vector<int8_t> data;  // at most 65535 bytes, peak near +-120
  bool loops = false;
  uint32_t loop_start = 0;  // byte offsets; loop_end = data.size() when it loops
  uint32_t loop_end = 0;
};

// Longest sample the module format holds.
constexpr uint32_t kMaxSampleBytes = 65535;

// The same recipe always gives the same bytes.
SynthSample Synthesize(const SynthRecipe& recipe);

}  // namespace tools::score
