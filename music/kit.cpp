/*
 * Runs the sound kit around one global state, shared by main-flow calls and the interrupt-driven
 * KitPoll. KitInit sets up the card, voices and mixer, samples are loaded, and KitPlayMusic arms
 * the player. Each poll then asks FramesDue how much is needed, and Produce alternates player
 * ticks with mixing, sending the result to the card. The silent device follows the same path but
 * only advances the voices.
 */
#include "music/kit.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "platform/runtime/program_image.h"

namespace music {

KitState kit;
namespace {
[[maybe_unused]] const bool kit_in_image = platform::ModuleState(kit);
}  // namespace

namespace {

constexpr size_t kChunkFrames = 512;

// The operations called from the main flow run with interrupts disabled and enable them on
// return.
class MainFlowCall {
 public:
  // The destructor enables interrupts unconditionally, so these guards must not nest: an inner one
  // would open the outer call to interrupts. That is why KitDone and KitStopMusic share the
  // unguarded StopMusic.
  MainFlowCall() { platform::DisableInterrupts(); }
  ~MainFlowCall() { platform::EnableInterrupts(); }
  MainFlowCall(const MainFlowCall&) = delete;
  MainFlowCall& operator=(const MainFlowCall&) = delete;
};

// Undoes the stored differences, then makes unsigned bytes signed.
void ConvertSample(uint8_t* data, size_t length, uint16_t flags) {
  if (flags & kSampleDelta) {
    uint8_t value = 0;
    // The sum wraps at 256: stored 10, 5, 250 become 10, 15, 9.
    for (size_t i = 0; i < length; ++i) data[i] = value = static_cast<uint8_t>(value + data[i]);
  }
  if (!(flags & kSampleSigned)) {
    for (size_t i = 0; i < length; ++i) data[i] ^= 0x80;
  }
}

// Renders `frames` frames, running the player's tick at each tick boundary.
void Produce(size_t frames) {
  const uint32_t rate = kit.card.format.rate_hz;
  while (frames > 0) {
    // Chunks never cross a tick. With 1000 frames due and 882 left to the tick, the loop mixes 512
    // and 370, ticks, then mixes 118. TickFrames must be above zero, or the loop would not
    // advance.
    if (kit.playing && kit.frames_to_tick == 0) {
      kit.player.Tick(kit.voices);
      kit.player.Report(kit.voices, kit.table);
      kit.frames_to_tick = kit.player.TickFrames(rate);
    }
    size_t n = std::min(frames, kChunkFrames);
    if (kit.playing) n = std::min<size_t>(n, kit.frames_to_tick);
    if (kit.card.silent) {
      kit.mixer.Skip(kit.voices, n);
    } else {
      kit.buffer.resize(n * kit.mixer.frame_bytes());
      kit.mixer.Render(kit.voices, n, kit.buffer.data());
      platform::sound_card::Write(kit.buffer.data(), n);
    }
    frames -= n;
    if (kit.playing) kit.frames_to_tick -= static_cast<uint32_t>(n);
  }
}

// Frames the card needs now: the output's wish, or for the silent device the frames of the
// time that has passed.
size_t FramesDue() {
  if (!kit.card.silent) return platform::sound_card::FramesWanted();
  const platform::TimeNs elapsed = std::max<platform::TimeNs>(0, platform::MachineTime() - kit.start_ns);
  // Counting from the start keeps rounding from adding up: at 22050 Hz, polls at 10 and 20 ms
  // yield 220 and 221 frames. The 128-bit product avoids an overflow that 64 bits would reach
  // after some 58 hours at 44100 Hz.
  const auto target =
      static_cast<uint64_t>(static_cast<__int128>(elapsed) * kit.card.format.rate_hz / platform::kNsPerSecond);
  const uint64_t due = target > kit.silent_frames ? target - kit.silent_frames : 0;
  kit.silent_frames = std::max(kit.silent_frames, target);
  return static_cast<size_t>(due);
}

// Clearing `playing` first keeps Produce from ticking the song again. The frames mixed for the
// fades outlast the mixer's gain ramp: 126 against 88 at 44100 Hz.
void StopMusic() {
  if (!kit.playing) return;
  kit.playing = false;
  kit.voices.StopAll();
  // The fades are mixed now, so no voice reads sample data after the music has stopped.
  if (!kit.card.silent) Produce(kit.card.format.rate_hz / 400 + 16);
  for (Voice& tail : kit.voices.release) tail.active = false;
  kit.table = VoiceTable{};
}

}  // namespace

// Failures return before the kit is changed, so a refused call leaves its state as it was.
bool KitInit(const soundsetup::SoundCardConfig& config) {
  MainFlowCall call;
  if (kit.initialised) return true;
  const CardInfo card = DescribeCard(config);
  if (!card.silent) {
    if (!CardRateSupported(config)) return true;
    if (!platform::sound_card::Open(card.format)) return true;
  }
  kit.card = card;
  if (card.storage == kStorageKitOwned) kit.memory.Reset(card.memory_bytes);
  kit.voices = Voices{};
  kit.voices.rate_hz = card.format.rate_hz;
  kit.mixer = Mixer{};
  kit.mixer.Configure(card.format.rate_hz, card.format.channels, card.format.bits);
  kit.table = VoiceTable{};
  kit.playing = false;
  kit.frames_to_tick = 0;
  kit.start_ns = platform::MachineTime();
  kit.silent_frames = 0;
  kit.initialised = true;
  return false;
}

void KitDone() {
  MainFlowCall call;
  if (!kit.initialised) return;
  StopMusic();
  if (!kit.card.silent) {
    // Tops up the card with what it still wants before closing; sample memory goes only after this
    // last mixing.
    Produce(FramesDue());
    platform::sound_card::Close();
  }
  kit.memory.Release();
  kit.initialised = false;
}

// Memory is reserved before the conversion, so a shortage leaves the sample data untouched. An
// empty sample succeeds without taking any memory.
bool KitLoadSample(ModuleInstrument* instrument) {
  MainFlowCall call;
  if (!kit.initialised || instrument == nullptr || instrument->Length > 0xFFFF) return true;
  if (instrument->Length == 0 || instrument->Sample == nullptr) return false;
  uint8_t* copy = nullptr;
  if (kit.card.storage == kStorageKitOwned) {
    copy = kit.memory.Allocate(instrument->Length);
    if (copy == nullptr) return true;
  }
  ConvertSample(instrument->Sample, instrument->Length, instrument->Flags);
  if (copy != nullptr) {
    std::memcpy(copy, instrument->Sample, instrument->Length);
    // The instrument now points at the kit's copy, so the caller needs its own pointer to the
    // original buffer.
    instrument->Sample = copy;
  }
  return false;
}

uint8_t KitSampleStorage() { return kit.initialised ? kit.card.storage : kStorageNotInitialised; }

void KitFreeSample(ModuleInstrument* instrument) {
  MainFlowCall call;
  if (!kit.initialised || instrument == nullptr || instrument->Sample == nullptr) return;
  // Voices must drop the sample before its block can be handed out again.
  kit.voices.Forget(reinterpret_cast<const int8_t*>(instrument->Sample));
  if (kit.card.storage == kStorageKitOwned && kit.memory.Owns(instrument->Sample)) {
    kit.memory.Free(instrument->Sample);
    instrument->Sample = nullptr;
  }
}

void KitSetVoices(uint16_t voices, uint8_t amplification) {
  MainFlowCall call;
  kit.mixer.SetVoiceCount(std::min<int>(voices, kKitVoices));
  kit.mixer.SetAmplification(amplification);
}

void KitSetVoicePan(uint16_t voice, uint8_t position) {
  MainFlowCall call;
  if (voice >= kKitVoices) return;
  kit.player.SetPan(voice, position);
  kit.voices.SetPan(voice, position);
  // Readers of the table see the new position without waiting for the next tick's report.
  kit.table.Voices[voice].Pan = position;
}

bool KitPlayMusic(MusicModule* module) {
  MainFlowCall call;
  if (!kit.initialised || kit.playing || module == nullptr) return true;
  kit.player.Start(*module, kit.voices);
  kit.player.Report(kit.voices, kit.table);
  // Zero makes the next Produce run the first tick before mixing any frame.
  kit.frames_to_tick = 0;
  kit.playing = true;
  return false;
}

void KitStopMusic() {
  MainFlowCall call;
  StopMusic();
}

void KitSetMusicVolume(uint8_t volume) {
  MainFlowCall call;
  kit.mixer.SetMusicVolume(volume);
}

// Takes no MainFlowCall, whose destructor would enable interrupts inside the calling handler.
void KitPoll() {
  if (!kit.initialised) return;
  Produce(FramesDue());
}

const VoiceTable* KitVoiceTable() { return &kit.table; }

}  // namespace music
