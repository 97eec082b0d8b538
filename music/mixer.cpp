#include "music/mixer.h"

#include <algorithm>

namespace music {

namespace {
// A gain change is spread over about 2 ms.
constexpr uint32_t kRampsPerSecond = 500;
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

// Four-point (Catmull-Rom) interpolation between the sample at the position and the next:
// a little more work than a straight line, much less of its dull, aliased top end.
void Mixer::MixVoice(Voice& voice, int32_t* acc, size_t frames) const {
  const int8_t* data = voice.sample.data;
  const bool loops = voice.sample.loops;
  const uint32_t end = loops ? voice.sample.loop_end : voice.sample.length;
  const uint32_t loop_start = voice.sample.loop_start;
  const uint32_t loop_length = loops ? end - loop_start : 1;
  const uint64_t end_position = uint64_t{end} << 32;
  const uint64_t loop_start_position = uint64_t{loop_start} << 32;
  // A sample past the end: the loop's start again, or silence after a one-shot.
  auto after_end = [&](uint32_t index) -> int64_t {
    return loops ? data[loop_start + (index - end) % loop_length] : 0;
  };
  const int stride = channels_;
  for (size_t i = 0; i < frames; ++i) {
    if (voice.ramp_frames > 0) {
      voice.gain[0] += voice.delta[0];
      voice.gain[1] += voice.delta[1];
      if (--voice.ramp_frames == 0) {
        voice.gain[0] = voice.target[0];
        voice.gain[1] = voice.target[1];
      }
    }
    const auto index = static_cast<uint32_t>(voice.position >> 32);
    const int64_t s0 = data[index];
    const int64_t before = index > 0 ? data[index - 1] : s0;
    const int64_t s1 = index + 1 < end ? data[index + 1] : after_end(index + 1);
    const int64_t s2 = index + 2 < end ? data[index + 2] : after_end(index + 2);
    const int64_t x = static_cast<int64_t>((voice.position >> 16) & 0xFFFF);
    const int64_t a = (3 * (s0 - s1) + s2 - before) << 8;
    const int64_t b = (2 * before - 5 * s0 + 4 * s1 - s2) << 8;
    const int64_t c = (s1 - before) << 8;
    const auto s = static_cast<int32_t>((s0 << 8) + ((x * (c + ((x * (b + ((x * a) >> 16))) >> 16))) >> 17));
    acc[i * stride] += (s * (voice.gain[0] >> 8)) >> 12;
    if (stride == 2) acc[i * stride + 1] += (s * (voice.gain[1] >> 8)) >> 12;
    voice.position += voice.step;
    if (voice.position >= end_position) {
      if (!loops) {
        voice.active = false;
        return;
      }
      voice.position = loop_start_position + (voice.position - loop_start_position) % (end_position - loop_start_position);
    }
  }
}

void Mixer::Render(Voices& voices, size_t frames, uint8_t* out) {
  acc_.assign(frames * channels_, 0);
  for (int v = 0; v < voice_count_; ++v) {
    for (Voice* voice : {&voices.release[v], &voices.voice[v]}) {
      if (!voice->active) continue;
      Retarget(*voice);
      const bool silent = voice->ramp_frames == 0 && voice->gain[0] == 0 && voice->gain[1] == 0;
      if (silent) {
        if (voice->fading) voice->active = false;
        AdvanceVoice(*voice, frames);
        continue;
      }
      MixVoice(*voice, acc_.data(), frames);
      if (voice->fading && voice->ramp_frames == 0) voice->active = false;
    }
  }
  // Voices not mixed still move on, so that they are in step when they are mixed again.
  for (int v = voice_count_; v < kVoices; ++v) {
    AdvanceVoice(voices.voice[v], frames);
    voices.release[v].active = false;
  }
  const size_t samples = frames * channels_;
  if (bits_ == 8) {
    for (size_t i = 0; i < samples; ++i) {
      const int32_t v = std::clamp(acc_[i], -32768, 32767);
      out[i] = static_cast<uint8_t>((v >> 8) + 128);
    }
  } else {
    for (size_t i = 0; i < samples; ++i) {
      const auto v = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(acc_[i], -32768, 32767)));
      out[2 * i] = v & 0xFF;
      out[2 * i + 1] = v >> 8;
    }
  }
}

void Mixer::Skip(Voices& voices, size_t frames) {
  for (int v = 0; v < kVoices; ++v) {
    AdvanceVoice(voices.voice[v], frames);
    voices.release[v].active = false;
  }
}

}  // namespace music
