// The sequencer: plays a MusicModule row by row and tick by tick with the effects of the MOD
// convention (ProTracker's semantics, pitches in its period units) and tells the voices what
// to play. Channel n plays on voice n.
#pragma once

#include <cstdint>

#include "music/mixer_voices.h"
#include "music/module_format/module.h"

namespace music {

struct VoiceTable;

// Periods are kept in sixteenths of the MOD convention's period units.
constexpr int32_t kPeriodScale = 16;
// Note 49, period 428, sounds the sample at its middle-C rate.
constexpr int kMiddleCNote = 49;
constexpr int32_t kMiddleCPeriod = 428;
constexpr int kLastNote = 96;

// The period of a note 1..96 with a fine tune of -8..7 (eighths of a semitone).
int32_t NotePeriod(int note, int finetune);
// The frequency in Hz (Q16) of a period for a sample with this middle-C rate.
uint64_t PeriodFrequency(int32_t period, uint16_t middle_c_rate);

// One entry of a packed row.
struct RowEntry {
  uint8_t note = 0;        // 1..96, 0 none
  uint8_t instrument = 0;  // 1..100, 0 none
  uint8_t volume = 0xFF;   // 0..64, 0xFF none
  uint8_t command = 0;
  uint8_t parameter = 0;
};

struct Channel {
  RowEntry row;
  const ModuleInstrument* instrument = nullptr;
  uint8_t instrument_number = 0;
  uint8_t note = 0;
  int32_t period = 0;  // sixteenths; 0 = nothing playing yet
  int32_t porta_target = 0;
  uint8_t porta_speed = 0;
  uint8_t volume = 0;  // 0..64
  uint8_t pan = 128;
  int8_t finetune = 0;
  uint8_t vibrato_speed = 0, vibrato_depth = 0, vibrato_position = 0;
  uint8_t tremolo_speed = 0, tremolo_depth = 0, tremolo_position = 0;
  uint8_t offset = 0;  // sample offset memory, units of 256 bytes
  // What the voice gets this tick: the period and volume after arpeggio, vibrato, tremolo.
  int32_t out_period = 0;
  uint8_t out_volume = 0;
  uint8_t meter = 0;
};

class Player {
 public:
  // Starts at order position 0 with the header's speed, tempo and channel positions.
  void Start(const MusicModule& module, Voices& voices);
  // One player tick: at a row's first tick the row is read.
  void Tick(Voices& voices);
  // Frames until the next tick at this output rate; the fractions add up, so rows keep
  // their exact length over any time.
  uint32_t TickFrames(uint32_t rate_hz);
  void SetPan(int channel, uint8_t pan) { channels_[channel].pan = pan; }
  // Copies the channels' state into the kit's voice records.
  void Report(const Voices& voices, VoiceTable& table) const;

 private:
  bool SeekOrder(int position);
  void SeekRow(int row);
  void ReadRow(RowEntry (&entries)[kModuleChannels]);
  void NextRow();
  void StartRow(Voices& voices);
  void RowEffects(int n, Voices& voices);
  void TickEffects(int n, Voices& voices);
  void Trigger(int n, Voices& voices, uint32_t offset);
  void Output(int n, Voices& voices);
  void VolumeSlide(Channel& c, uint8_t parameter);
  void Portamento(Channel& c);
  void SlidePeriod(Channel& c, int32_t by);

  const MusicModule* module_ = nullptr;
  Channel channels_[kModuleChannels];
  int channel_count_ = 0;
  int order_count_ = 0;
  int order_ = 0;
  bool has_pattern_ = false;
  const ModulePattern* pattern_ = nullptr;
  size_t row_offset_ = 0;  // byte offset of the current row in the packed rows
  int row_ = 0;
  int tick_ = 0;
  int speed_ = 6;
  int tempo_ = 125;
  uint32_t tick_remainder_ = 0;
  bool jump_ = false;
  int jump_order_ = 0;
  bool break_ = false;
  int break_row_ = 0;
};

}  // namespace music
