#include "music/player.h"

#include <algorithm>
#include <cmath>

#include "music/kit.h"

namespace music {

namespace {

// The MOD convention's periods of three octaves, notes 37..72 here (period 428 is note 49).
constexpr int16_t kPeriods[36] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  //
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  //
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,
};
constexpr int kFirstTableNote = 37;

// The convention's vibrato and tremolo sine, half a wave.
constexpr uint8_t kSine[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                               224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                               212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// 2^(-f/96) in Q16 for fine tunes f = -8..7.
struct FinetuneTable {
  uint32_t q16[16];
  FinetuneTable() {
    for (int f = -8; f < 8; ++f) q16[f + 8] = static_cast<uint32_t>(std::lround(65536.0 * std::exp2(-f / 96.0)));
  }
};
const FinetuneTable kFinetune;

const int32_t kMinPeriod = NotePeriod(kLastNote, 7);
const int32_t kMaxPeriod = NotePeriod(1, -8);

uint8_t ClampVolume(int volume) { return static_cast<uint8_t>(std::clamp(volume, 0, 64)); }

}  // namespace

int32_t NotePeriod(int note, int finetune) {
  note = std::clamp(note, 1, kLastNote);
  const int i = note - kFirstTableNote;
  int32_t period;
  if (i < 0) {
    const int octaves = (-i + 11) / 12;
    period = (kPeriods[i + 12 * octaves] * kPeriodScale) << octaves;
  } else if (i < 36) {
    period = kPeriods[i] * kPeriodScale;
  } else {
    const int octaves = (i - 24) / 12;
    period = (kPeriods[24 + (i - 24) % 12] * kPeriodScale) >> octaves;
  }
  if (finetune != 0) {
    period = static_cast<int32_t>((int64_t{period} * kFinetune.q16[std::clamp(finetune, -8, 7) + 8] + 32768) >> 16);
  }
  return period;
}

uint64_t PeriodFrequency(int32_t period, uint16_t middle_c_rate) {
  if (period <= 0) return 0;
  const uint64_t rate = middle_c_rate == 0 ? 8363 : middle_c_rate;
  return ((rate * kMiddleCPeriod * kPeriodScale) << 16) / static_cast<uint64_t>(period);
}

void Player::Start(const MusicModule& module, Voices& voices) {
  module_ = &module;
  const SongHeader& song = module.Song;
  channel_count_ = std::min<int>(song.ChannelCount, kModuleChannels);
  order_count_ = std::min<int>(song.OrderCount & 0xFF, kModuleOrders);
  speed_ = song.Speed == 0 ? 6 : song.Speed;
  tempo_ = song.Tempo == 0 ? 125 : song.Tempo;
  for (int n = 0; n < kModuleChannels; ++n) {
    channels_[n] = Channel{};
    channels_[n].pan = song.ChannelPan[n];
  }
  voices.StopAll();
  tick_ = 0;
  row_ = 0;
  tick_remainder_ = 0;
  jump_ = break_ = false;
  if (SeekOrder(0)) SeekRow(0);
}

bool Player::SeekOrder(int position) {
  has_pattern_ = false;
  for (int n = 0; n < order_count_; ++n) {
    const int p = (position + n) % order_count_;
    const uint8_t entry = module_->Song.Orders[p];
    if (entry >= kModulePatterns) continue;
    const ModulePattern* pattern = module_->Patterns[entry];
    if (pattern == nullptr || pattern->Length < 2) continue;
    order_ = p;
    pattern_ = pattern;
    has_pattern_ = true;
    return true;
  }
  return false;
}

// Reads the row at row_offset_ into `entries` (when given) and moves row_offset_ to the next
// row. Reading stops at the block's end: a field cut off there is dropped.
void Player::ReadRow(RowEntry (&entries)[kModuleChannels]) {
  for (RowEntry& e : entries) e = RowEntry{};
  if (!has_pattern_) return;
  const uint8_t* data = pattern_->Rows();
  const size_t size = pattern_->RowBytes();
  size_t at = row_offset_;
  while (at < size) {
    const uint8_t control = data[at++];
    if (control == 0) break;
    const size_t fields = ((control & kEntryNote) ? 1 : 0) + ((control & kEntryInstrument) ? 1 : 0) +
                          ((control & kEntryVolume) ? 1 : 0) + ((control & kEntryCommand) ? 2 : 0);
    if (at + fields > size) {
      at = size;
      break;
    }
    RowEntry e;
    if (control & kEntryNote) e.note = data[at++];
    if (control & kEntryInstrument) e.instrument = data[at++];
    if (control & kEntryVolume) e.volume = data[at++];
    if (control & kEntryCommand) {
      e.command = data[at++];
      e.parameter = data[at++];
    }
    if (e.note > kLastNote) e.note = 0;
    if (e.instrument > kModuleInstruments) e.instrument = 0;
    if (e.volume >= 128) e.volume = 0xFF;
    else if (e.volume > 64) e.volume = 64;
    const int channel = control & kEntryChannelMask;
    if (channel < channel_count_) entries[channel] = e;
  }
  row_offset_ = at;
}

void Player::SeekRow(int row) {
  row_offset_ = 0;
  RowEntry skipped[kModuleChannels];
  for (int r = 0; r < row; ++r) ReadRow(skipped);
}

void Player::NextRow() {
  ++row_;
  if (!jump_ && !break_ && row_ < kPatternRows) return;
  int target = jump_ ? jump_order_ : order_ + 1;
  const int row = break_ ? break_row_ : 0;
  jump_ = break_ = false;
  if (target >= order_count_) target = 0;
  if (SeekOrder(target)) SeekRow(row);
  row_ = row;
}

void Player::Tick(Voices& voices) {
  if (tick_ == 0) {
    StartRow(voices);
  } else {
    for (int n = 0; n < channel_count_; ++n) TickEffects(n, voices);
  }
  for (int n = 0; n < channel_count_; ++n) {
    Channel& c = channels_[n];
    if (tick_ != 0) c.meter = c.meter > 2 ? c.meter - 2 : 0;
    Output(n, voices);
  }
  if (++tick_ >= speed_) {
    tick_ = 0;
    NextRow();
  }
}

uint32_t Player::TickFrames(uint32_t rate_hz) {
  const uint64_t numerator = uint64_t{rate_hz} * 5 + tick_remainder_;
  const uint64_t denominator = uint64_t{static_cast<uint32_t>(tempo_)} * 2;
  tick_remainder_ = static_cast<uint32_t>(numerator % denominator);
  return static_cast<uint32_t>(numerator / denominator);
}

void Player::StartRow(Voices& voices) {
  RowEntry entries[kModuleChannels];
  ReadRow(entries);
  for (int n = 0; n < channel_count_; ++n) {
    channels_[n].row = entries[n];
    RowEffects(n, voices);
  }
}

void Player::Trigger(int n, Voices& voices, uint32_t offset) {
  const ModuleInstrument* inst = channels_[n].instrument;
  if (inst == nullptr || inst->Sample == nullptr || inst->Length == 0) {
    voices.Stop(n);
    return;
  }
  VoiceSample sample;
  sample.data = reinterpret_cast<const int8_t*>(inst->Sample);
  sample.length = std::min<uint32_t>(inst->Length, 0xFFFF);
  const uint32_t loop_end = std::min(inst->LoopEnd, sample.length);
  sample.loops = (inst->Flags & kSampleLoop) && inst->LoopStart < loop_end;
  sample.loop_start = sample.loops ? inst->LoopStart : 0;
  sample.loop_end = sample.loops ? loop_end : 0;
  voices.Start(n, sample, offset);
}

// The row's first tick: instrument, note, volume and the effects that act at once.
void Player::RowEffects(int n, Voices& voices) {
  Channel& c = channels_[n];
  const RowEntry& r = c.row;
  const uint8_t p = r.parameter;
  const uint8_t hi = p >> 4;
  const uint8_t lo = p & 0x0F;
  bool gave_instrument = false;
  if (r.instrument != 0) {
    if (const ModuleInstrument* inst = module_->Instruments[r.instrument - 1]) {
      c.instrument = inst;
      c.instrument_number = r.instrument;
      c.volume = ClampVolume(inst->Volume);
      c.finetune = 0;
      gave_instrument = true;
    }
  }
  const bool portamento = r.command == 0x3 || r.command == 0x5;
  const bool delayed = r.command == 0xE && hi == 0xD && lo != 0;
  if (r.note != 0) {
    if (r.command == 0xE && hi == 0x5) c.finetune = static_cast<int8_t>(lo < 8 ? lo : lo - 16);
    const int32_t period = NotePeriod(r.note, c.finetune);
    if (portamento) {
      c.porta_target = period;
    } else {
      c.note = r.note;
      if (!delayed) {
        c.period = period;
        c.vibrato_position = c.tremolo_position = 0;
        uint32_t offset = 0;
        if (r.command == 0x9) {
          if (p != 0) c.offset = p;
          offset = uint32_t{c.offset} * 256;
        }
        Trigger(n, voices, offset);
      }
    }
  }
  if (r.volume != 0xFF) c.volume = r.volume;
  switch (r.command) {
    case 0x3:
      if (p != 0) c.porta_speed = p;
      break;
    case 0x4:
      if (hi != 0) c.vibrato_speed = hi;
      if (lo != 0) c.vibrato_depth = lo;
      break;
    case 0x7:
      if (hi != 0) c.tremolo_speed = hi;
      if (lo != 0) c.tremolo_depth = lo;
      break;
    case 0x8:
      c.pan = p;
      break;
    case 0x9:
      if (p != 0) c.offset = p;
      break;
    case 0xB:
      if (p < kModuleOrders) {
        jump_ = true;
        jump_order_ = p;
      }
      break;
    case 0xC:
      c.volume = ClampVolume(p);
      break;
    case 0xD:
      break_ = true;
      break_row_ = hi * 10 + lo;
      if (break_row_ >= kPatternRows) break_row_ = 0;
      break;
    case 0xE:
      switch (hi) {
        case 0x1: SlidePeriod(c, -lo * kPeriodScale); break;
        case 0x2: SlidePeriod(c, lo * kPeriodScale); break;
        case 0x9:
          if (lo != 0 && r.note == 0) Trigger(n, voices, 0);
          break;
        case 0xA: c.volume = ClampVolume(c.volume + lo); break;
        case 0xB: c.volume = ClampVolume(c.volume - lo); break;
        case 0xC:
          if (lo == 0) c.volume = 0;
          break;
        default: break;
      }
      break;
    case 0xF:
      if (p >= 1 && p <= 31) speed_ = p;
      else if (p >= 32) tempo_ = p;
      break;
    default:
      break;
  }
  if (gave_instrument) c.meter = c.volume;
  c.out_period = c.period;
  c.out_volume = c.volume;
}

// Every tick but the row's first.
void Player::TickEffects(int n, Voices& voices) {
  Channel& c = channels_[n];
  const uint8_t p = c.row.parameter;
  const uint8_t hi = p >> 4;
  const uint8_t lo = p & 0x0F;
  int32_t arpeggio_period = 0;
  int32_t vibrato = 0;
  int tremolo = 0;
  switch (c.row.command) {
    case 0x0:
      if (p != 0 && c.period > 0) {
        const int semitones = tick_ % 3 == 1 ? hi : (tick_ % 3 == 2 ? lo : 0);
        if (semitones != 0) {
          int note = 1;
          while (note < kLastNote && NotePeriod(note, c.finetune) > c.period) ++note;
          arpeggio_period = NotePeriod(note + semitones, c.finetune);
        }
      }
      break;
    case 0x1: SlidePeriod(c, -p * kPeriodScale); break;
    case 0x2: SlidePeriod(c, p * kPeriodScale); break;
    case 0x3: Portamento(c); break;
    case 0x5:
      Portamento(c);
      VolumeSlide(c, p);
      break;
    case 0x6: VolumeSlide(c, p); break;
    case 0xA: VolumeSlide(c, p); break;
    case 0xE:
      if (hi == 0x9 && lo != 0 && tick_ % lo == 0) Trigger(n, voices, 0);
      if (hi == 0xC && tick_ == lo) c.volume = 0;
      if (hi == 0xD && tick_ == lo && c.row.note != 0) {
        c.period = NotePeriod(c.row.note, c.finetune);
        c.vibrato_position = c.tremolo_position = 0;
        Trigger(n, voices, 0);
      }
      break;
    default:
      break;
  }
  if (c.row.command == 0x4 || c.row.command == 0x6) {
    const int32_t delta = ((kSine[(c.vibrato_position >> 2) & 31] * c.vibrato_depth) >> 7) * kPeriodScale;
    vibrato = (c.vibrato_position & 0x80) ? -delta : delta;
    c.vibrato_position = static_cast<uint8_t>(c.vibrato_position + c.vibrato_speed * 4);
  }
  if (c.row.command == 0x7) {
    const int delta = (kSine[(c.tremolo_position >> 2) & 31] * c.tremolo_depth) >> 6;
    tremolo = (c.tremolo_position & 0x80) ? -delta : delta;
    c.tremolo_position = static_cast<uint8_t>(c.tremolo_position + c.tremolo_speed * 4);
  }
  c.out_period = arpeggio_period != 0 ? arpeggio_period : std::max<int32_t>(c.period + vibrato, c.period > 0 ? 1 : 0);
  c.out_volume = ClampVolume(c.volume + tremolo);
}

void Player::VolumeSlide(Channel& c, uint8_t parameter) {
  const int up = parameter >> 4;
  const int down = parameter & 0x0F;
  c.volume = ClampVolume(up != 0 ? c.volume + up : c.volume - down);
}

void Player::Portamento(Channel& c) {
  if (c.porta_target == 0 || c.period == 0) return;
  const int32_t speed = c.porta_speed * kPeriodScale;
  if (c.period < c.porta_target) c.period = std::min(c.period + speed, c.porta_target);
  else if (c.period > c.porta_target) c.period = std::max(c.period - speed, c.porta_target);
  if (c.period == c.porta_target) c.porta_target = 0;
}

void Player::SlidePeriod(Channel& c, int32_t by) {
  if (c.period == 0) return;
  c.period = std::clamp(c.period + by, kMinPeriod, kMaxPeriod);
}

void Player::Output(int n, Voices& voices) {
  const Channel& c = channels_[n];
  if (c.instrument != nullptr && c.out_period > 0) {
    voices.SetFrequency(n, PeriodFrequency(c.out_period, c.instrument->MiddleCRate));
  }
  voices.SetVolume(n, c.out_volume);
  voices.SetPan(n, c.pan);
}

void Player::Report(const Voices& voices, VoiceTable& table) const {
  table.ChannelCount = static_cast<uint16_t>(channel_count_);
  for (int n = 0; n < kKitVoices; ++n) {
    const Channel& c = channels_[n];
    VoiceStatus& s = table.Voices[n];
    s.MeterLevel = c.meter;
    s.Volume = c.out_volume;
    s.Pan = c.pan;
    s.Instrument = c.instrument_number;
    s.Note = c.note;
    s.Playing = voices.Sounding(n) ? 1 : 0;
    s.Period = static_cast<uint16_t>(std::min<int32_t>(c.out_period / kPeriodScale, 0xFFFF));
  }
}

}  // namespace music
