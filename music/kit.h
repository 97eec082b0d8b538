// The sound kit: drives the chosen sound card, mixes up to 16 voices and plays a
// MusicModule. Operations that can fail return true on failure. Every operation but
// KitPoll, KitVoiceTable and KitSampleStorage runs with the interrupt flag cleared and
// sets it again on return; KitPoll and KitVoiceTable are called from interrupt handlers.
#pragma once

#include <cstdint>
#include <vector>

#include "music/card.h"
#include "music/mixer.h"
#include "music/mixer_voices.h"
#include "music/module_format/module.h"
#include "music/player.h"
#include "soundsetup/sound_card_config.h"

namespace music {

constexpr int kKitVoices = 16;

// The kit's playing state of one voice, as other code may read it.
struct VoiceStatus {
  uint8_t MeterLevel;  // 0..64: the voice's volume when a row gives it an instrument,
                       // then 2 lower (not below 0) on each tick between rows
  uint8_t Volume;      // current volume 0..64
  uint8_t Pan;         // stereo position 0 (left) .. 255 (right)
  uint8_t Instrument;  // last instrument number 1..100, 0 = none yet
  uint8_t Note;        // last note 1..96, 0 = none yet
  uint8_t Playing;     // 1 while the voice sounds a sample
  uint16_t Period;     // current period in MOD period units, 0 = none
};

// What KitVoiceTable points at: the channel count of the playing module, then 16 voices.
struct VoiceTable {
  uint16_t ChannelCount;
  VoiceStatus Voices[kKitVoices];
};

// KitSampleStorage answers.
constexpr uint8_t kStorageNotInitialised = 0;
constexpr uint8_t kStorageSystemMemory = 1;  // the loaded sample data must stay in memory
constexpr uint8_t kStorageKitOwned = 2;      // the kit keeps its own copy

// Starts the card the configuration names (CardType above 5 is the silent device).
// Fails when already initialised or the card cannot be started.
bool KitInit(const soundsetup::SoundCardConfig& config);
// Releases the card; nothing unless initialised.
void KitDone();
// Converts the instrument's sample in place (delta, sign) and takes it over. Fails when
// not initialised or card memory is short.
bool KitLoadSample(ModuleInstrument* instrument);
// 0 = not initialised, 1 = sample data stays in system memory, 2 = the kit owns a copy.
uint8_t KitSampleStorage();
// Releases what KitLoadSample took.
void KitFreeSample(ModuleInstrument* instrument);
// Number of voices to mix and the output amplification.
void KitSetVoices(uint16_t voices, uint8_t amplification);
// Stereo position of one voice, 0 (left) .. 255 (right).
void KitSetVoicePan(uint16_t voice, uint8_t position);
// Starts the song at order position 0 with the module's channel positions. Fails when not
// initialised or already playing. The kit reads the module until KitStopMusic.
bool KitPlayMusic(MusicModule* module);
// All voices silent; nothing unless playing.
void KitStopMusic();
// Music voices scaled by volume / 256; 255 after KitInit.
void KitSetMusicVolume(uint8_t volume);
// Advances mixing and the song; called regularly (timer and VU interrupt handlers).
void KitPoll();
// The channel count word followed by the 16 voice records.
const VoiceTable* KitVoiceTable();

// The kit's state: the card, its sample memory, and the three layers that make the sound
// (the player's sequencer, the voices, the mixer).
struct KitState {
  bool initialised = false;
  bool playing = false;
  CardInfo card;
  CardMemory memory;
  Voices voices;
  Mixer mixer;
  Player player;
  VoiceTable table{};
  uint32_t frames_to_tick = 0;  // frames left before the player's next tick
  int64_t start_ns = 0;         // when the card started
  uint64_t silent_frames = 0;   // frames the silent device has counted since then
  std::vector<uint8_t> buffer;
};
extern KitState kit;

}  // namespace music
