// The sequencer: plays a MusicModule row by row and tick by tick with the effects of the MOD
// convention (ProTracker's semantics, pitches in its period units) and tells the voices what
// to play. Channel n plays on voice n. In a module converted from ProTracker (marked so in its
// song header) an instrument whose middle-C rate is ProTracker's rate for one of its
// finetunes plays by ProTracker's period table, limits and quirks, every order jump counts,
// an instrument number without a note takes over at the end of the sounding loop and a 9xx
// without a note moves where later notes start; every other instrument by the kit's
// eight-octave table.
#pragma once

#include <cstdint>
#include <optional>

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
// ProTracker's period table spans notes 37..72 (its C-1..B-3), periods 856..113 at finetune 0.
constexpr int kProTrackerFirstNote = 37;
constexpr int kProTrackerNotes = 36;
constexpr int32_t kProTrackerMinPeriod = 113;
constexpr int32_t kProTrackerMaxPeriod = 856;

// The effects of the MOD convention: the command byte, and for command E the parameter's
// high nibble as well (E0..EF).
enum class Effect : uint8_t {
  kArpeggio = 0x00,
  kSlideUp = 0x01,
  kSlideDown = 0x02,
  kTonePortamento = 0x03,
  kVibrato = 0x04,
  kPortamentoVolumeSlide = 0x05,
  kVibratoVolumeSlide = 0x06,
  kTremolo = 0x07,
  kPan = 0x08,
  kSampleOffset = 0x09,
  kVolumeSlide = 0x0A,
  kOrderJump = 0x0B,
  kSetVolume = 0x0C,
  kPatternBreak = 0x0D,
  kSpeed = 0x0F,
  kFilter = 0xE0,
  kFineSlideUp = 0xE1,
  kFineSlideDown = 0xE2,
  kGlissando = 0xE3,
  kVibratoWaveform = 0xE4,
  kFinetune = 0xE5,
  kPatternLoop = 0xE6,
  kTremoloWaveform = 0xE7,
  kExtended8 = 0xE8,
  kRetrigger = 0xE9,
  kFineVolumeUp = 0xEA,
  kFineVolumeDown = 0xEB,
  kNoteCut = 0xEC,
  kNoteDelay = 0xED,
  kPatternDelay = 0xEE,
  kInvertLoop = 0xEF,
};
constexpr uint8_t kExtendedCommand = 0x0E;

// The effect of a command and its parameter.
constexpr Effect EffectOf(uint8_t command, uint8_t parameter) {
  return static_cast<Effect>(command == kExtendedCommand ? 0xE0 | parameter >> 4 : command & 0x0F);
}

// The period of a note 1..96 with a fine tune of -8..7 (eighths of a semitone), in the kit's table.
int32_t NotePeriod(int note, int finetune);
// The period of a note in ProTracker's table row of a finetune -8..7; notes outside its three
// octaves are whole octaves of the row.
int32_t ProTrackerPeriod(int note, int finetune);
// ProTracker's rate for note 49 at a finetune: its row's period for that note at the PAL clock.
uint16_t ProTrackerRate(int finetune);
// The finetune of a middle-C rate that is ProTracker's rate for it, or none.
std::optional<int> ProTrackerFinetune(uint16_t middle_c_rate);
// Whether the song header marks a module converted from ProTracker.
bool FromProTracker(const SongHeader& song);
// The frequency in Hz (Q16) of a period for a sample with this middle-C rate, played at that
// rate at `reference` (428 for the kit's instruments, their row's period of note 49 for
// ProTracker's).
uint64_t PeriodFrequency(int32_t period, uint16_t middle_c_rate, int32_t reference);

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
  const ModuleInstrument* instrument = nullptr;  // named last: the next note plays it
  const ModuleInstrument* sounding = nullptr;    // what the voice plays
  uint8_t instrument_number = 0;
  uint8_t note = 0;
  bool protracker = false;  // the instrument named last plays by ProTracker's rules
  // The period (sixteenths) at which the sounding sample plays at its middle-C rate.
  int32_t reference = kMiddleCPeriod * kPeriodScale;
  int32_t period = 0;  // sixteenths; 0 = nothing playing yet
  int32_t porta_target = 0;
  uint8_t porta_speed = 0;
  bool glissando = false;
  uint8_t volume = 0;  // 0..64
  uint8_t pan = 128;
  int8_t finetune = 0;
  uint8_t vibrato_speed = 0, vibrato_depth = 0, vibrato_position = 0, vibrato_wave = 0;
  uint8_t tremolo_speed = 0, tremolo_depth = 0, tremolo_position = 0, tremolo_wave = 0;
  uint8_t offset = 0;      // sample offset memory, units of 256 bytes
  uint32_t start = 0;      // where the next note starts in the sample, bytes
  uint8_t loop_row = 0;    // pattern loop start
  uint8_t loop_count = 0;  // pattern loop repeats left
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

  // How the player came to the row it plays.
  enum class Arrival : uint8_t { kNextRow, kPatternLoop, kOrderChange };
  // Where the next tick plays: whether there is a pattern at all, its order position and row,
  // and whether it reads that row anew (not a later tick, not a pattern delay's repeat).
  bool HasPattern() const { return has_pattern_; }
  int Order() const { return order_; }
  int Row() const { return row_; }
  bool ReadsRow() const { return tick_ == 0 && !repeating_; }
  Arrival arrival() const { return arrival_; }
  int Tempo() const { return tempo_; }
  const Channel& channel(int n) const { return channels_[n]; }

 private:
  bool SeekOrder(int position);
  void SeekRow(int row);
  void ReadRow(RowEntry (&entries)[kModuleChannels]);
  void NextRow();
  void StartRow(Voices& voices);
  bool SelectInstrument(int n, Voices& voices);
  void RowEffects(int n, Voices& voices);
  void RowNote(int n, Effect effect, Voices& voices);
  void PlayNote(int n, int32_t period, Voices& voices);
  void RowEffect(int n, Effect effect, Voices& voices);
  void SampleOffset(Channel& c) const;
  void OrderJump(uint8_t parameter);
  void PatternBreak(uint8_t parameter);
  void SetSpeed(uint8_t parameter);
  void PatternLoop(Channel& c);
  void PatternDelay(uint8_t rows);
  void NoteCut(Channel& c) const;
  void TickEffects(int n, Voices& voices);
  int32_t Arpeggio(const Channel& c) const;
  void Retrigger(int n, Voices& voices);
  void NoteDelay(int n, Voices& voices);
  void Trigger(int n, Voices& voices);
  VoiceSample TakeSample(Channel& c) const;
  void Output(int n, Voices& voices);
  int32_t ChannelNotePeriod(const Channel& c, int note) const;
  int32_t ArpeggioPeriod(const Channel& c, int semitones) const;
  int32_t GlissandoPeriod(const Channel& c) const;
  std::optional<int> SampleFinetune(const ModuleInstrument& instrument) const;

  const MusicModule* module_ = nullptr;
  bool protracker_song_ = false;  // converted from ProTracker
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
  bool loop_ = false;  // E6x: the row after this one is the loop's start
  int loop_row_ = 0;
  Arrival arrival_ = Arrival::kOrderChange;
  int delay_rows_ = 0;      // EEx: repeats of the row still to play
  bool delayed_ = false;    // the row now playing had a pattern delay
  bool repeating_ = false;  // the ticks now playing are a repeat of the row
};

}  // namespace music
