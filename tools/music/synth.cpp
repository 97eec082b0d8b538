#include "tools/music/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tools::score {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kPeak = 120;  // leaves the mixer's interpolation a little headroom
constexpr double kEndFadeMs = 2;

// One period of the wave at phase 0..1, built from the harmonics below `limit` times the
// fundamental, so that a short cycle does not fold its overtones back as noise.
double Oscillator(Wave wave, double phase, double limit) {
  const int harmonics = std::max(1, static_cast<int>(limit));
  double sum = 0;
  switch (wave) {
    case Wave::None: return 0;
    case Wave::Sine: return std::sin(kTwoPi * phase);
    case Wave::Triangle:
      for (int k = 1; k <= harmonics; k += 2)
        sum += ((k / 2) % 2 ? -1.0 : 1.0) * std::sin(kTwoPi * k * phase) / (k * k);
      return sum * 8 / (std::numbers::pi * std::numbers::pi);
    case Wave::Saw:
      for (int k = 1; k <= harmonics; ++k) sum += std::sin(kTwoPi * k * phase) / k;
      return sum * 2 / std::numbers::pi;
    case Wave::Square:
      for (int k = 1; k <= harmonics; k += 2) sum += std::sin(kTwoPi * k * phase) / k;
      return sum * 4 / std::numbers::pi;
    case Wave::Pulse:  // a quarter-width pulse: a thinner, nasal square
      for (int k = 1; k <= harmonics; ++k)
        sum += std::sin(std::numbers::pi * k * 0.25) * std::cos(kTwoPi * k * phase) / k;
      return sum * 2 / std::numbers::pi;
  }
  return 0;
}

// A 32-bit linear congruential generator: the same noise on every host.
struct Noise {
  uint32_t state;
  double Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / (1u << 23) - 1.0;
  }
};

}  // namespace

SynthSample Synthesize(const SynthRecipe& r) {
  SynthSample out;
  const double per_ms = r.rate_hz / 1000.0;
  const int cycle = std::clamp(r.cycle, 2, 4096);
  auto frames = static_cast<uint32_t>(std::lround(std::max(0.0, r.length_ms) * per_ms));
  uint32_t loop_frames = 0;
  if (r.loop_cycles > 0) {
    loop_frames = static_cast<uint32_t>(r.loop_cycles * cycle);
    // The loop starts on a whole cycle, so its end meets its start in phase.
    frames = std::max(frames, loop_frames);
    frames = (frames + cycle - 1) / cycle * cycle;
    while (frames > kMaxSampleBytes) frames -= cycle;
    loop_frames = std::min(loop_frames, frames);
  }
  frames = std::min(frames, kMaxSampleBytes);
  if (frames == 0) return out;
  const uint32_t loop_start = frames - loop_frames;

  std::vector<double> wave(frames);
  Noise noise{r.seed == 0 ? 1u : r.seed};
  double filtered = 0;
  double phase = 0, chorus_phase = 0;
  const double attack = r.attack_ms * per_ms;
  const double decay = r.decay_ms * per_ms;
  const double sweep_tau = r.sweep_ms * per_ms;
  const double color = std::clamp(r.color, 0.0, 0.99);
  for (uint32_t i = 0; i < frames; ++i) {
    const double multiple = sweep_tau > 0 ? 1 + (r.sweep - 1) * std::exp(-static_cast<double>(i) / sweep_tau) : 1;
    const double step = multiple / cycle;
    double tone = Oscillator(r.wave, phase, 0.5 / step);
    if (r.chorus > 0) {
      const double chorus_step = step * (r.chorus + 1) / r.chorus;
      tone = 0.5 * (tone + Oscillator(r.wave, chorus_phase, 0.5 / chorus_step));
      chorus_phase = std::fmod(chorus_phase + chorus_step, 1.0);
    }
    phase = std::fmod(phase + step, 1.0);
    filtered = color * filtered + (1 - color) * noise.Next();
    // Darker noise is quieter; bring it back up so `noise` stays the share of the mix.
    const double hiss = filtered * std::sqrt((1 + color) / (1 - color));
    double level = 1;
    if (i < attack) level = i / attack;
    else if (decay > 0) level = r.sustain + (1 - r.sustain) * std::exp(-(i - attack) / decay);
    if (loop_frames > 0 && i >= loop_start) level = r.sustain;
    wave[i] = level * ((1 - r.noise) * tone + r.noise * hiss);
  }
  if (loop_frames == 0) {
    // A one-shot ends in silence, not with a click.
    const auto fade = std::min<uint32_t>(frames, static_cast<uint32_t>(kEndFadeMs * per_ms) + 1);
    for (uint32_t k = 0; k < fade; ++k) wave[frames - 1 - k] *= static_cast<double>(k) / fade;
  }
  double peak = 0;
  for (double v : wave) peak = std::max(peak, std::abs(v));
  const double scale = peak > 0 ? kPeak / peak : 0;
  out.data.resize(frames);
  for (uint32_t i = 0; i < frames; ++i) {
    out.data[i] = static_cast<int8_t>(std::clamp<long>(std::lround(wave[i] * scale), -127, 127));
  }
  if (loop_frames > 0) {
    out.loops = true;
    out.loop_start = loop_start;
    out.loop_end = frames;
  }
  return out;
}

}  // namespace tools::score
