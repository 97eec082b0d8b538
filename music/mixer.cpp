#include "music/mixer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

namespace music {

namespace {

// A gain change is spread over about 2 ms.
constexpr uint32_t kRampsPerSecond = 500;

// The compilers' vector types: four lanes (SSE2, WebAssembly SIMD, or plain scalar code on a
// target without SIMD) or eight (AVX2). The helpers that take them are always inlined into
// the kernels, so no call passes or returns a vector wider than the target's registers.
#pragma GCC diagnostic ignored "-Wpsabi"
template <size_t lanes>
struct Lanes;
template <>
struct Lanes<4> {
  using Floats = float __attribute__((vector_size(16)));
  using Ints = int32_t __attribute__((vector_size(16)));
  using Words = uint32_t __attribute__((vector_size(16)));
};
template <>
struct Lanes<8> {
  using Floats = float __attribute__((vector_size(32)));
  using Ints = int32_t __attribute__((vector_size(32)));
  using Words = uint32_t __attribute__((vector_size(32)));
};

// The output goes four frames at a time.
constexpr size_t kStoreLanes = 4;
using Floats = Lanes<kStoreLanes>::Floats;
using Words = Lanes<kStoreLanes>::Words;
using Halves = uint16_t __attribute__((vector_size(kStoreLanes * sizeof(uint16_t))));
using Bytes = uint8_t __attribute__((vector_size(kStoreLanes * sizeof(uint8_t))));

// The four samples around a position are read as one word, the first in its low byte.
static_assert(std::endian::native == std::endian::little);

// A Q20 gain times twice a sample gives output units: Q20 unity is 2^20, a sample unit 256.
constexpr float kGainScale = 1.0f / 8192;
// The top 24 bits of a 32.32 position's fraction, as a fraction of one.
constexpr float kFractionScale = 1.0f / (1 << 24);
// 1.5 x 2^23: the sum of it and a float below 2^22 rounds to the nearest whole number.
constexpr float kRounder = 12582912.0f;

float ToFloats(int32_t v) { return static_cast<float>(v); }
template <typename Ints>
[[gnu::always_inline]] inline auto ToFloats(const Ints& v) {
  using Floats = typename Lanes<sizeof(Ints) / sizeof(int32_t)>::Floats;
  return __builtin_convertvector(v, Floats);
}

// A vector of f(0), f(1) ... f(lanes - 1), called in that order.
template <typename Vector, typename F, size_t... lane>
[[gnu::always_inline]] inline Vector Generate(F f, std::index_sequence<lane...>) {
  return Vector{f(lane)...};
}

float Fraction(uint64_t position) {
  return ToFloats(static_cast<int32_t>(static_cast<uint32_t>(position) >> 8)) * kFractionScale;
}

// Four-point (Catmull-Rom) interpolation at x in [0, 1) between s0 and s1, with the samples
// either side: a little more work than a straight line, much less of its dull, aliased top
// end. Twice the value, so that the cubic's coefficients are whole numbers, worked out
// exactly in integers. One frame (int32_t, float) or a block (Ints, Floats), with the same
// operations in the same order, so that a frame sounds the same whichever way it is mixed.
template <typename Int, typename Float>
[[gnu::always_inline]] inline Float TwiceCatmullRom(const Int& before, const Int& s0, const Int& s1, const Int& s2,
                                                    const Float& x) {
  const Int c1 = s1 - before;
  const Int c3 = 3 * (s0 - s1) + s2 - before;
  const Int c2 = 2 * (before - s0) + c1 - c3;
  return ((ToFloats(c3) * x + ToFloats(c2)) * x + ToFloats(c1)) * x + ToFloats(2 * s0);
}

// Frames from the voice's position on, at most `frames`, whose four samples all lie inside
// the data before its end: they need no checks and wrap nowhere.
size_t InsideFrames(const Voice& voice, size_t frames) {
  const uint32_t end = SampleEnd(voice.sample);
  if (end < 3) return 0;
  const uint64_t first = uint64_t{1} << 32;
  const uint64_t limit = uint64_t{end - 2} << 32;
  if (voice.position < first || voice.position >= limit) return 0;
  if (voice.step == 0) return frames;
  return static_cast<size_t>(std::min<uint64_t>(frames, (limit - voice.position - 1) / voice.step + 1));
}

// One frame anywhere in the sample: at its start the first sample stands in for the one
// before; past the end come the loop's start again (the queued sample's, when there is one),
// or silence after a one-shot.
void MixEdgeFrame(Voice& voice, float* const* acc, int channels, size_t at, const int32_t* delta) {
  const VoiceSample& sample = voice.sample;
  const uint32_t end = SampleEnd(sample);
  const VoiceSample& after = voice.next.data != nullptr ? voice.next : sample;
  auto next = [&](uint32_t index) -> int32_t {
    if (index < end) return sample.data[index];
    const uint32_t after_end = SampleEnd(after);
    return after.loops ? after.data[after.loop_start + (index - end) % (after_end - after.loop_start)] : 0;
  };
  const auto index = static_cast<uint32_t>(voice.position >> 32);
  const int32_t s0 = sample.data[index];
  const int32_t before = index > 0 ? sample.data[index - 1] : s0;
  const float value = TwiceCatmullRom(before, s0, next(index + 1), next(index + 2), Fraction(voice.position));
  for (int side = 0; side < 2; ++side) voice.gain[side] += delta[side];
  for (int side = 0; side < channels; ++side) {
    acc[side][at] += value * (static_cast<float>(voice.gain[side]) * kGainScale);
  }
}

// `frames` (a multiple of `lanes`) frames that InsideFrames allows, `lanes` at a time, the
// gains moving on by `delta` a frame.
template <size_t lanes, int channels>
[[gnu::always_inline]] inline void MixInsideFrames(Voice& voice, float* const* acc, size_t at, size_t frames,
                                                   const int32_t* delta) {
  using Floats = typename Lanes<lanes>::Floats;
  using Ints = typename Lanes<lanes>::Ints;
  using Words = typename Lanes<lanes>::Words;
  constexpr auto kIndices = std::make_index_sequence<lanes>{};
  const int8_t* data = voice.sample.data;
  uint64_t position = voice.position;
  const uint64_t step = voice.step;
  const auto lane_step = Generate<Words>([&](size_t lane) { return static_cast<uint32_t>(lane * step); }, kIndices);
  Words fraction = lane_step + static_cast<uint32_t>(position);
  const auto fraction_step = static_cast<uint32_t>(step * lanes);
  const auto frame_number = Generate<Floats>([](size_t lane) { return static_cast<float>(lane + 1); }, kIndices);
  Floats gain[2];
  Floats gain_step[2];
  for (int side = 0; side < 2; ++side) {
    gain[side] = (static_cast<float>(voice.gain[side]) + static_cast<float>(delta[side]) * frame_number) * kGainScale;
    gain_step[side] = Floats{} + static_cast<float>(delta[side] * static_cast<int32_t>(lanes)) * kGainScale;
    voice.gain[side] += delta[side] * static_cast<int32_t>(frames);
  }
  float* const out[2] = {acc[0] + at, acc[1] + at};
  auto word = [&](size_t) {
    uint32_t w;
    std::memcpy(&w, data + (position >> 32) - 1, sizeof w);
    position += step;
    return w;
  };
  for (size_t i = 0; i < frames; i += lanes) {
    const auto words = reinterpret_cast<Ints>(Generate<Words>(word, kIndices));
    const Floats x = ToFloats(reinterpret_cast<Ints>(fraction >> 8)) * kFractionScale;
    const Floats value = TwiceCatmullRom(words << 24 >> 24, words << 16 >> 24, words << 8 >> 24, words >> 24, x);
    for (int side = 0; side < channels; ++side) {
      Floats sum;
      std::memcpy(&sum, out[side] + i, sizeof sum);
      sum += value * gain[side];
      std::memcpy(out[side] + i, &sum, sizeof sum);
      gain[side] += gain_step[side];
    }
    fraction += fraction_step;
  }
}

using Mix = void (*)(Voice& voice, float* const* acc, size_t at, size_t frames, const int32_t* delta);

template <int channels>
void MixFourFrames(Voice& voice, float* const* acc, size_t at, size_t frames, const int32_t* delta) {
  MixInsideFrames<4, channels>(voice, acc, at, frames, delta);
}

// A vector kernel for mono and stereo, and the frames it takes at a time.
struct Kernel {
  size_t lanes;
  Mix mix[2];
};

constexpr Kernel kFourFrames{4, {MixFourFrames<1>, MixFourFrames<2>}};

#if defined(__x86_64__) || defined(__i386__)
template <int channels>
__attribute__((target("avx2"))) void MixEightFrames(Voice& voice, float* const* acc, size_t at, size_t frames,
                                                    const int32_t* delta) {
  MixInsideFrames<8, channels>(voice, acc, at, frames, delta);
}

constexpr Kernel kEightFrames{8, {MixEightFrames<1>, MixEightFrames<2>}};
#endif

// The kernels, widest first: eight frames at a time where the processor has AVX2, then four
// for the rest of a run. Every frame comes out the same whichever kernel mixes it.
std::span<const Kernel> ChosenKernels() {
#if defined(__x86_64__) || defined(__i386__)
  static constexpr Kernel kWide[] = {kEightFrames, kFourFrames};
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return kWide;
#endif
  static constexpr Kernel kPlain[] = {kFourFrames};
  return kPlain;
}

// Four frames of one side's mix clipped to 16 bits and rounded to the nearest whole number:
// after adding 1.5 x 2^23 a float steps by ones, so the rounded value is in the low 16 bits
// of its bit pattern.
Words RoundedBits(const float* mix) {
  Floats v;
  std::memcpy(&v, mix, sizeof v);
  v = v < -32768.0f ? -32768.0f : v;
  v = v > 32767.0f ? 32767.0f : v;
  return reinterpret_cast<Words>(v + kRounder);
}

// The mix as the card's frames, four at a time: 16-bit signed little-endian samples, or their
// high bytes offset by 128 (8-bit unsigned), the left side first. The planes hold whole
// blocks of four frames.
template <int channels, int bits>
void Store(const float* const* acc, size_t frames, uint8_t* out) {
  using Frames =
      std::conditional_t<channels * bits == 32, Words, std::conditional_t<channels * bits == 16, Halves, Bytes>>;
  constexpr size_t kFrameBytes = channels * bits / 8;
  for (size_t i = 0; i < frames; i += kStoreLanes) {
    Words frame{};
    for (int side = 0; side < channels; ++side) {
      const Words rounded = RoundedBits(acc[side] + i);
      const Words sample = bits == 8 ? (rounded >> 8 & 0xFF) ^ 0x80 : rounded & 0xFFFF;
      frame |= sample << (side * bits);
    }
    const auto lanes = __builtin_convertvector(frame, Frames);
    if (frames - i >= kStoreLanes) {
      std::memcpy(out + i * kFrameBytes, &lanes, sizeof lanes);
    } else {
      std::memcpy(out + i * kFrameBytes, &lanes, (frames - i) * kFrameBytes);
    }
  }
}

}  // namespace

void Mixer::Configure(uint32_t rate_hz, int channels, int bits) {
  channels_ = channels;
  bits_ = bits;
  ramp_frames_ = std::max<uint32_t>(16, rate_hz / kRampsPerSecond);
}

// Target gains in Q12 (4096 = unity) shifted to Q20: volume/64 * music volume/256 *
// amplification/32 * the side's share of the stereo position.
void Mixer::Retarget(Voice& voice) const {
  const int64_t level = voice.fading ? 0 : int64_t{voice.volume} * music_volume_ * amplification_;
  int32_t target[2];
  if (channels_ == 1) {
    target[0] = target[1] = static_cast<int32_t>((level * 256 * 4096) >> 27);
  } else {
    const int64_t right = (int64_t{voice.pan} * 256 + 127) / 255;
    target[0] = static_cast<int32_t>((level * (256 - right) * 4096) >> 27);
    target[1] = static_cast<int32_t>((level * right * 4096) >> 27);
  }
  const int32_t goal[2] = {target[0] << 8, target[1] << 8};
  if (goal[0] == voice.target[0] && goal[1] == voice.target[1]) return;
  for (int side = 0; side < 2; ++side) {
    voice.target[side] = goal[side];
    voice.delta[side] = (goal[side] - voice.gain[side]) / static_cast<int32_t>(ramp_frames_);
  }
  voice.ramp_frames = ramp_frames_;
}

// The frames go in spans of one gain slope: the running ramp but its last frame, which lands
// on the target, then the steady gain. Within a span, runs of frames that read inside the
// sample go through the widest vector kernel they fill; the frames at its edges one by one.
void Mixer::MixVoice(Voice& voice, float* const* acc, size_t frames) const {
  const std::span<const Kernel> kernels = ChosenKernels();
  size_t at = 0;
  while (at < frames) {
    if (voice.ramp_frames == 1) {
      voice.gain[0] = voice.target[0];
      voice.gain[1] = voice.target[1];
      voice.ramp_frames = 0;
    }
    const bool ramping = voice.ramp_frames > 0;
    const size_t span = ramping ? std::min<size_t>(frames - at, voice.ramp_frames - 1) : frames - at;
    const int32_t delta[2] = {ramping ? voice.delta[0] : 0, ramping ? voice.delta[1] : 0};
    for (size_t done = 0; done < span;) {
      const size_t inside = InsideFrames(voice, span - done);
      const auto kernel =
          std::find_if(kernels.begin(), kernels.end(), [&](const Kernel& k) { return inside >= k.lanes; });
      size_t run;
      if (kernel != kernels.end()) {
        run = inside / kernel->lanes * kernel->lanes;
        kernel->mix[channels_ - 1](voice, acc, at + done, run, delta);
      } else {
        run = 1;
        MixEdgeFrame(voice, acc, channels_, at + done, delta);
      }
      AdvanceVoice(voice, run);
      if (!voice.active) return;
      done += run;
    }
    if (ramping) voice.ramp_frames -= static_cast<uint32_t>(span);
    at += span;
  }
}

void Mixer::RenderVoice(Voice& voice, float* const* acc, size_t frames) const {
  if (!voice.active) return;
  Retarget(voice);
  const bool silent = voice.ramp_frames == 0 && voice.gain[0] == 0 && voice.gain[1] == 0;
  if (silent) {
    if (voice.fading) voice.active = false;
    AdvanceVoice(voice, frames);
    return;
  }
  MixVoice(voice, acc, frames);
  if (voice.fading && voice.ramp_frames == 0) voice.active = false;
}

void Mixer::Render(Voices& voices, size_t frames, uint8_t* out) {
  const size_t plane = (frames + kStoreLanes - 1) / kStoreLanes * kStoreLanes;
  acc_.assign(plane * channels_, 0.0f);
  float* const sides[2] = {acc_.data(), acc_.data() + (channels_ == 2 ? plane : 0)};
  for (int v = 0; v < voice_count_; ++v) {
    RenderVoice(voices.release[v], sides, frames);
    RenderVoice(voices.voice[v], sides, frames);
  }
  // Voices not mixed still move on, so that they are in step when they are mixed again.
  for (int v = voice_count_; v < kVoices; ++v) {
    AdvanceVoice(voices.voice[v], frames);
    voices.release[v].active = false;
  }
  if (bits_ == 8) {
    (channels_ == 2 ? Store<2, 8> : Store<1, 8>)(sides, frames, out);
  } else {
    (channels_ == 2 ? Store<2, 16> : Store<1, 16>)(sides, frames, out);
  }
}

void Mixer::Skip(Voices& voices, size_t frames) {
  for (int v = 0; v < kVoices; ++v) {
    AdvanceVoice(voices.voice[v], frames);
    voices.release[v].active = false;
  }
}

}  // namespace music
