/*
 * Keeps what each voice plays and how far it has got. Start, Stop and StopAll pass the old sound
 * through Release into the tail slot of the same index, while Queue lets it run and stores a
 * successor that AdvanceVoice swaps in at the sample's end. Positions are 32.32 fixed point, so
 * frame numbers are shifted by 32 before use.
 */
#include "music/mixer_voices.h"

namespace music {

uint64_t StepFor(uint64_t frequency_q16, uint32_t rate_hz) {
  // Q16 shifted by 16 more bits gives 32.32: 22050 Hz at a rate of 44100 gives 0.5, or 0x80000000.
  return rate_hz == 0 ? 0 : (frequency_q16 << 16) / rate_hz;
}

void Voices::Release(int v) {
  Voice& from = voice[v];
  if (from.active && (from.gain[0] != 0 || from.gain[1] != 0)) {
    release[v] = from;
    // Otherwise the tail could go on into the queued sample.
    release[v].next = VoiceSample{};
    release[v].fading = true;
    release[v].ramp_frames = 0;
  }
  from.active = false;
}

void Voices::Start(int v, const VoiceSample& sample, uint32_t offset) {
  // Must come first: it copies the sample, position and gains that are overwritten below.
  Release(v);
  Voice& to = voice[v];
  to.sample = sample;
  to.next = VoiceSample{};
  to.gain[0] = to.gain[1] = 0;
  to.target[0] = to.target[1] = 0;
  to.ramp_frames = 0;
  to.fading = false;
  if (sample.data == nullptr || sample.length == 0) return;
  if (offset >= sample.length) {
    if (!sample.loops) return;
    offset = sample.loop_start;
  }
  to.position = uint64_t{offset} << 32;
  to.active = true;
}

void Voices::Queue(int v, const VoiceSample& sample) {
  if (voice[v].active) {
    voice[v].next = sample;
  } else if (sample.loops) {
    Start(v, sample, sample.loop_start);
  }
}

void Voices::Stop(int v) { Release(v); }

void Voices::StopAll() {
  for (int v = 0; v < kVoices; ++v) Release(v);
}

void Voices::Forget(const int8_t* data) {
  for (int v = 0; v < kVoices; ++v) {
    // Not through Release, whose tail would still point at the data.
    if (voice[v].sample.data == data) voice[v].active = false;
    if (voice[v].next.data == data) voice[v].next = VoiceSample{};
    if (release[v].sample.data == data) release[v].active = false;
  }
}

uint32_t SampleEnd(const VoiceSample& sample) { return sample.loops ? sample.loop_end : sample.length; }

void AdvanceVoice(Voice& voice, uint64_t frames) {
  if (!voice.active) return;
  voice.position += voice.step * frames;
  uint64_t end = uint64_t{SampleEnd(voice.sample)} << 32;
  if (voice.position < end) return;
  if (voice.next.data != nullptr) {
    // The queued sample goes on from its loop's start with what ran past the end.
    const uint64_t past = voice.position - end;
    voice.sample = voice.next;
    voice.next = VoiceSample{};
    voice.position = (uint64_t{voice.sample.loop_start} << 32) + past;
    end = uint64_t{SampleEnd(voice.sample)} << 32;
    if (voice.sample.loops && voice.position < end) return;
  }
  if (!voice.sample.loops) {
    voice.active = false;
    return;
  }
  const uint64_t start = uint64_t{voice.sample.loop_start} << 32;
  // The remainder wraps several passes at once: in a loop of frames 100..150, position 270 becomes
  // 100 + 170 % 50 = 120.
  voice.position = start + (voice.position - start) % (end - start);
}

}  // namespace music
