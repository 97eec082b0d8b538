// The mixer: renders the voices into the card's format. Each voice is resampled with
// four-point interpolation from its 32.32 position, scaled by its volume, stereo position,
// the output amplification and the music volume, summed in single-precision floats a block
// of frames at a time, then rounded to the nearest and clipped to the output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "music/mixer_voices.h"

namespace music {

class Mixer {
 public:
  // The output: rate, 1 or 2 channels, 8-bit unsigned or 16-bit signed samples.
  void Configure(uint32_t rate_hz, int channels, int bits);
  // Voices 0 .. count - 1 are heard.
  void SetVoiceCount(int count) { voice_count_ = count < 0 ? 0 : (count > kVoices ? kVoices : count); }
  // Output gain amplification / 32; 0 is taken as 32 (unity).
  void SetAmplification(uint8_t amplification) { amplification_ = amplification == 0 ? 32 : amplification; }
  // Music voices scaled by volume / 256.
  void SetMusicVolume(uint8_t volume) { music_volume_ = volume; }
  uint8_t music_volume() const { return static_cast<uint8_t>(music_volume_); }

  size_t frame_bytes() const { return static_cast<size_t>(channels_) * (bits_ / 8); }

  // Mixes `frames` frames into `out` (frames * frame_bytes() bytes).
  void Render(Voices& voices, size_t frames, uint8_t* out);
  // The same time passing without any sound made (the silent device).
  void Skip(Voices& voices, size_t frames);

 private:
  void Retarget(Voice& voice) const;
  // Adds the voice into the output sides' planes of `frames` frames.
  void MixVoice(Voice& voice, float* const* acc, size_t frames) const;
  // A voice's frames when it is active: mixed into acc, or only moved on while it is silent.
  void RenderVoice(Voice& voice, float* const* acc, size_t frames) const;

  int channels_ = 2;
  int bits_ = 16;
  int voice_count_ = kVoices;
  uint32_t amplification_ = 32;
  uint32_t music_volume_ = 255;
  uint32_t ramp_frames_ = 88;
  std::vector<float> acc_;  // the mix, one plane of frames per output side
};

}  // namespace music
