// The voices: what each of the 16 voices plays (sample, fixed-point position and step,
// volume, stereo position) and the short gain ramps that keep starts, cuts and volume jumps
// from clicking. A voice that is cut or restarted hands its old sound to a release slot that
// fades it out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace music {

constexpr int kVoices = 16;

// Signed 8-bit sample data as the kit keeps it after conversion.
struct VoiceSample {
  const int8_t* data = nullptr;
  uint32_t length = 0;      // frames
  uint32_t loop_start = 0;  // frames
  uint32_t loop_end = 0;    // frames; loops only when loop_end > loop_start
  bool loops = false;
};

struct Voice {
  VoiceSample sample;
  VoiceSample next;  // takes over at the end of the sample's loop (or its end); none without data
  bool active = false;
  uint64_t position = 0;  // sample frames, 32.32 fixed point
  uint64_t step = 0;      // frames per output frame, 32.32
  uint8_t volume = 0;     // 0..64
  uint8_t pan = 128;      // 0 left .. 255 right
  // Gains in Q20 (Q12 gain << 8), ramped towards the targets the mixer sets.
  int32_t gain[2] = {0, 0};
  int32_t target[2] = {0, 0};
  int32_t delta[2] = {0, 0};
  uint32_t ramp_frames = 0;  // frames left in the running ramp
  bool fading = false;       // a release slot: goes silent when its ramp ends
};

// Where a sample ends: at its loop's end, or a one-shot's last frame.
uint32_t SampleEnd(const VoiceSample& sample);

// The 32.32 step for a frequency in Hz (Q16) at an output rate.
uint64_t StepFor(uint64_t frequency_q16, uint32_t rate_hz);

struct Voices {
  uint32_t rate_hz = 44100;  // the output rate the steps are made for
  Voice voice[kVoices];
  Voice release[kVoices];  // fading tails of cut or restarted voices

  // Starts the sample from `offset` frames (an offset past the end starts a loop at its
  // start, and plays nothing for a one-shot sample).
  void Start(int v, const VoiceSample& sample, uint32_t offset);
  // Hands the voice a sample that takes over, from its loop's start, where the sample now
  // playing reaches the end of its loop or, one-shot, its end; a sample without a loop ends
  // the sound there. A voice that has already ended starts the new loop at once.
  void Queue(int v, const VoiceSample& sample);
  // Stops the voice with a short fade.
  void Stop(int v);
  // Stops at once every voice and tail that plays from `data` (the data is going away).
  void Forget(const int8_t* data);
  void StopAll();
  // The pitch as a frequency in Hz (Q16) at the output rate.
  void SetFrequency(int v, uint64_t frequency_q16) { voice[v].step = StepFor(frequency_q16, rate_hz); }
  void SetVolume(int v, uint8_t volume) { voice[v].volume = volume > 64 ? 64 : volume; }
  void SetPan(int v, uint8_t pan) { voice[v].pan = pan; }
  bool Sounding(int v) const { return voice[v].active; }

 private:
  void Release(int v);
};

// Moves a voice on by `frames` without producing sound: loops wrap, one-shots end, a queued
// sample takes over.
void AdvanceVoice(Voice& voice, uint64_t frames);

}  // namespace music
