#include "music/player.h"

#include <algorithm>
#include <cmath>

#include "music/kit.h"

namespace music {

namespace {

// ProTracker's period table: 16 rows of 36 periods, notes 37..72 here (period 428 at
// finetune 0 is note 49), the rows in ProTracker's own order of finetunes 0..7, -8..-1.
// Row 0 is the kit's table too.
constexpr int16_t kProTrackerPeriods[16][kProTrackerNotes] = {
    {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
     302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113},
    {850, 802, 757, 715, 674, 637, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337, 318,
     300, 284, 268, 253, 239, 225, 213, 201, 189, 179, 169, 159, 150, 142, 134, 126, 119, 113},
    {844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335, 316,
     298, 282, 266, 251, 237, 224, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118, 112},
    {838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332, 314,
     296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118, 111},
    {832, 785, 741, 699, 660, 623, 588, 555, 524, 495, 467, 441, 416, 392, 370, 350, 330, 312,
     294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 124, 117, 110},
    {826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328, 309,
     292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116, 109},
    {820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325, 307,
     290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115, 109},
    {814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323, 305,
     288, 272, 256, 242, 228, 216, 204, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114, 108},
    {907, 856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 340,
     320, 302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120},
    {900, 850, 802, 757, 715, 675, 636, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337,
     318, 300, 284, 268, 253, 238, 225, 212, 200, 189, 179, 169, 159, 150, 142, 134, 126, 119},
    {894, 844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335,
     316, 298, 282, 266, 251, 237, 223, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118},
    {887, 838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332,
     314, 296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118},
    {881, 832, 785, 741, 699, 660, 623, 588, 555, 524, 494, 467, 441, 416, 392, 370, 350, 330,
     312, 294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 123, 117},
    {875, 826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328,
     309, 292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116},
    {868, 820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325,
     307, 290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115},
    {862, 814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323,
     305, 288, 272, 256, 242, 228, 216, 203, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114},
};
constexpr int kProTrackerTableEntries = 16 * kProTrackerNotes;
// Half the Amiga's PAL clock: a period p plays a sample at this / p Hz.
constexpr double kPalClockHalf = 7093789.2 / 2;

// Masking with 15 maps negative finetunes to the table's upper half: -8 gives row 8, which starts
// with 907, and -1 gives row 15.
const int16_t* ProTrackerRow(int finetune) { return kProTrackerPeriods[std::clamp(finetune, -8, 7) & 15]; }

// The period of a note in a row of notes 37..72; whole octaves of the row beyond it.
int32_t RowPeriod(const int16_t* row, int note) {
  // Notes outside 1..96 take the nearest end, so callers may add semitones without checking the
  // sum.
  note = std::clamp(note, 1, kLastNote);
  const int i = note - kProTrackerFirstNote;
  // Rounding up finds the fewest octaves that bring the note into the row. Note 36 has i = -1, so
  // one octave: row[11] = 453, doubled to 906 units.
  if (i < 0) {
    const int octaves = (-i + 11) / 12;
    return (row[i + 12 * octaves] * kPeriodScale) << octaves;
  }
  if (i < kProTrackerNotes) return row[i] * kPeriodScale;
  // Notes above 72 repeat the row's last octave, entries 24..35. Note 96 has i = 59, so two
  // octaves above row[35] = 113. Scaling by 16 before the shift keeps the fraction: 1808 >> 2 =
  // 452, which is 28.25 units.
  const int octaves = (i - 24) / 12;
  return (row[24 + (i - 24) % 12] * kPeriodScale) >> octaves;
}

// The convention's vibrato and tremolo sine, half a wave.
constexpr uint8_t kSine[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253,
                               255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// The size of a vibrato or tremolo waveform (E4x / E7x: 0 sine, 1 ramp, 2 and 3 square) at a
// position; the second half of the wave (position bit 7) is subtracted.
int WaveSize(uint8_t wave, uint8_t position) {
  // A position counts 256 steps to a full wave, so bits 2..6 pick one of 32 entries and bit 7 is
  // left to the caller as the sign.
  const int index = (position >> 2) & 31;
  switch (wave & 3) {
    case 0: return kSine[index];
    // With the second half subtracted, the ramp climbs without a break at the wrap: 0..248 in the
    // first half, then -255..-7 in the second.
    case 1: return (position & 0x80) ? 255 - index * 8 : index * 8;
    default: return 255;
  }
}
// Bit 2 of a waveform keeps its position over new notes.
constexpr uint8_t kWaveKeepsPosition = 4;

// 2^(-f/96) in Q16 for fine tunes f = -8..7.
struct FinetuneTable {
  // Both arrays are indexed by finetune + 8, unlike the period table, whose rows start at finetune
  // 0.
  uint32_t q16[16];
  uint16_t protracker_rate[16];
  FinetuneTable() {
    for (int f = -8; f < 8; ++f) {
      // A positive fine tune raises the pitch and so shortens the period, hence the negative
      // exponent. Fine tune 0 gives exactly 65536, a factor of 1.
      q16[f + 8] = static_cast<uint32_t>(std::lround(65536.0 * std::exp2(-f / 96.0)));
      protracker_rate[f + 8] =
          static_cast<uint16_t>(std::lround(kPalClockHalf / ProTrackerRow(f)[kMiddleCNote - kProTrackerFirstNote]));
    }
  }
};
// Built at run time during static initialization, so it has to stay above kMinPeriod and
// kMaxPeriod: their initializers call NotePeriod, which reads this table.
const FinetuneTable kFinetune;

// The kit's slide limits: the highest note at the highest fine tune has the shortest period, and
// the lowest note at the lowest fine tune the longest.
const int32_t kMinPeriod = NotePeriod(kLastNote, 7);
const int32_t kMaxPeriod = NotePeriod(1, -8);

uint8_t ClampVolume(int volume) { return static_cast<uint8_t>(std::clamp(volume, 0, 64)); }

bool HasSample(const ModuleInstrument* instrument) {
  return instrument != nullptr && instrument->Sample != nullptr && instrument->Length != 0;
}

// The bytes of the fields that follow a packed entry's control byte.
size_t EntryFields(uint8_t control) {
  return ((control & kEntryNote) ? 1 : 0) + ((control & kEntryInstrument) ? 1 : 0) +
         ((control & kEntryVolume) ? 1 : 0) + ((control & kEntryCommand) ? 2 : 0);
}

// The fields a control byte announces, from `data` on.
RowEntry ReadEntry(uint8_t control, const uint8_t* data) {
  RowEntry e;
  if (control & kEntryNote) e.note = *data++;
  if (control & kEntryInstrument) e.instrument = *data++;
  if (control & kEntryVolume) e.volume = *data++;
  if (control & kEntryCommand) {
    e.command = *data++;
    e.parameter = *data;
  }
  return e;
}

// An entry as it plays: a note or instrument out of range is none, a volume of 128 or more
// is none, one of 65..127 is 64.
RowEntry PlayableEntry(RowEntry e) {
  if (e.note > kLastNote) e.note = 0;
  if (e.instrument > kModuleInstruments) e.instrument = 0;
  if (e.volume >= 128) e.volume = 0xFF;
  else if (e.volume > 64) e.volume = 64;
  return e;
}

// A parameter of 0 keeps the effect's memory.
void Remember(uint8_t& memory, uint8_t value) {
  if (value != 0) memory = value;
}

// A new note starts the vibrato's and tremolo's waves again, unless their waveform keeps its
// position.
void RestartWaves(Channel& c) {
  if (!(c.vibrato_wave & kWaveKeepsPosition)) c.vibrato_position = 0;
  if (!(c.tremolo_wave & kWaveKeepsPosition)) c.tremolo_position = 0;
}

// One tick of a vibrato or tremolo wave: its size at the position times the depth, shifted
// down by `shift`, then the position moves on by the speed.
int Oscillate(uint8_t wave, uint8_t& position, uint8_t speed, uint8_t depth, int shift) {
  const int delta = (WaveSize(wave, position) * depth) >> shift;
  const int signed_delta = (position & 0x80) ? -delta : delta;
  position = static_cast<uint8_t>(position + speed * 4);
  return signed_delta;
}

// 4xy vibrato (and 6xy's): the period's offset this tick, in sixteenths.
int32_t Vibrato(Channel& c) {
  return Oscillate(c.vibrato_wave, c.vibrato_position, c.vibrato_speed, c.vibrato_depth, 7) * kPeriodScale;
}

// 7xy tremolo: the volume's offset this tick.
int Tremolo(Channel& c) { return Oscillate(c.tremolo_wave, c.tremolo_position, c.tremolo_speed, c.tremolo_depth, 6); }

// Axy volume slide (and 5xy's and 6xy's): up by x, or down by y when x is 0.
void VolumeSlide(Channel& c, uint8_t parameter) {
  const int up = parameter >> 4;
  const int down = parameter & 0x0F;
  c.volume = ClampVolume(up != 0 ? c.volume + up : c.volume - down);
}

// 3xx tone portamento (and 5xy's): towards the target by the speed, stopping there.
void Portamento(Channel& c) {
  if (c.porta_target == 0 || c.period == 0) return;
  const int32_t speed = c.porta_speed * kPeriodScale;
  if (c.period < c.porta_target) c.period = std::min(c.period + speed, c.porta_target);
  else if (c.period > c.porta_target) c.period = std::max(c.period - speed, c.porta_target);
  if (c.period == c.porta_target) c.porta_target = 0;
}

// Slides stop at the ends of the table: ProTracker's 113..856, the kit's eight octaves.
void SlidePeriod(Channel& c, int32_t by) {
  if (c.period == 0) return;
  if (c.protracker) {
    c.period = std::clamp(c.period + by, kProTrackerMinPeriod * kPeriodScale, kProTrackerMaxPeriod * kPeriodScale);
  } else {
    c.period = std::clamp(c.period + by, kMinPeriod, kMaxPeriod);
  }
}

// The fine slides of pitch and volume (E1x, E2x, EAx, EBx): once at the row's first tick.
void FineEffects(Channel& c) {
  const uint8_t lo = c.row.parameter & 0x0F;
  switch (EffectOf(c.row.command, c.row.parameter)) {
    case Effect::kFineSlideUp: SlidePeriod(c, -lo * kPeriodScale); break;
    case Effect::kFineSlideDown: SlidePeriod(c, lo * kPeriodScale); break;
    case Effect::kFineVolumeUp: c.volume = ClampVolume(c.volume + lo); break;
    case Effect::kFineVolumeDown: c.volume = ClampVolume(c.volume - lo); break;
    default: break;
  }
}

}  // namespace

int32_t NotePeriod(int note, int finetune) {
  int32_t period = RowPeriod(kProTrackerPeriods[0], note);
  if (finetune != 0) {
    // The product needs 64 bits: note 1 has a period of 109568 sixteenths, and times 65536 that is
    // beyond 32 bits. Adding 32768 rounds to the nearest sixteenth.
    period = static_cast<int32_t>((int64_t{period} * kFinetune.q16[std::clamp(finetune, -8, 7) + 8] + 32768) >> 16);
  }
  return period;
}

int32_t ProTrackerPeriod(int note, int finetune) { return RowPeriod(ProTrackerRow(finetune), note); }

uint16_t ProTrackerRate(int finetune) { return kFinetune.protracker_rate[std::clamp(finetune, -8, 7) + 8]; }

std::optional<int> ProTrackerFinetune(uint16_t middle_c_rate) {
  // Only an exact match makes an instrument a ProTracker one. 8287, which is 3546894.6 / 428
  // rounded, gives finetune 0, while 8363 matches no row and leaves the instrument on the kit's
  // table.
  for (int f = -8; f < 8; ++f) {
    if (kFinetune.protracker_rate[f + 8] == middle_c_rate) return f;
  }
  return std::nullopt;
}

bool FromProTracker(const SongHeader& song) {
  return std::equal(std::begin(kProTrackerOrigin), std::end(kProTrackerOrigin), song.Origin);
}

uint64_t PeriodFrequency(int32_t period, uint16_t middle_c_rate, int32_t reference) {
  if (period <= 0) return 0;
  const uint64_t rate = middle_c_rate == 0 ? 8363 : middle_c_rate;
  // Frequency is inverse to period. A rate of 8287 with reference 6848 and period 3424 (214 units,
  // an octave up) gives 16574 Hz, shifted left 16 bits for Q16. A period of 0 or less has returned
  // 0 before the division.
  return ((rate * static_cast<uint64_t>(reference)) << 16) / static_cast<uint64_t>(period);
}

void Player::Start(const MusicModule& module, Voices& voices) {
  module_ = &module;
  const SongHeader& song = module.Song;
  protracker_song_ = FromProTracker(song);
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
  jump_ = break_ = loop_ = false;
  arrival_ = Arrival::kOrderChange;
  delay_rows_ = 0;
  delayed_ = repeating_ = false;
  if (SeekOrder(0)) SeekRow(0);
}

bool Player::SeekOrder(int position) {
  has_pattern_ = false;
  // Tries each order position once, wrapping at the end: with 4 orders and position 2 it tries 2,
  // 3, 0, 1. With no orders the loop body, and so the modulo by zero, is not reached.
  for (int n = 0; n < order_count_; ++n) {
    const int p = (position + n) % order_count_;
    const uint8_t entry = module_->Song.Orders[p];
    // Entries that name no pattern slot, an empty slot or a block shorter than 2 bytes are
    // skipped. On success the caller still has to call SeekRow, as row_offset_ belongs to the
    // previous pattern until then.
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

// Reads the row at row_offset_ into `entries` and moves row_offset_ to the next row. Reading
// stops at the block's end: a field cut off there is dropped.
void Player::ReadRow(RowEntry (&entries)[kModuleChannels]) {
  for (RowEntry& e : entries) e = RowEntry{};
  if (!has_pattern_) return;
  const uint8_t* data = pattern_->Rows();
  const size_t size = pattern_->RowBytes();
  size_t at = row_offset_;
  while (at < size) {
    const uint8_t control = data[at++];
    if (control == 0) break;
    const size_t fields = EntryFields(control);
    if (at + fields > size) {
      at = size;
      break;
    }
    const RowEntry e = PlayableEntry(ReadEntry(control, data + at));
    at += fields;
    const int channel = control & kEntryChannelMask;
    if (channel < channel_count_) entries[channel] = e;
  }
  row_offset_ = at;
}

void Player::SeekRow(int row) {
  // Packed rows vary in length and have no index, so a row is found by decoding the ones before it
  // from the start of the block.
  row_offset_ = 0;
  RowEntry skipped[kModuleChannels];
  for (int r = 0; r < row; ++r) ReadRow(skipped);
}

// After a row: back to a pattern loop's start, on to the next row, or to the order position
// of a jump or break (with a pattern delay on the row, ProTracker's break lands one row
// later).
void Player::NextRow() {
  const bool delayed = delayed_;
  delayed_ = false;
  // A jump or break on the same row wins over a pattern loop, and the loop request is then
  // dropped.
  if (loop_ && !jump_ && !break_) {
    loop_ = false;
    row_ = loop_row_;
    SeekRow(row_);
    arrival_ = Arrival::kPatternLoop;
    return;
  }
  loop_ = false;
  ++row_;
  arrival_ = Arrival::kNextRow;
  // In the plain case ReadRow has already left row_offset_ at the following row, so no seek is
  // needed.
  if (!jump_ && !break_ && row_ < kPatternRows) return;
  arrival_ = Arrival::kOrderChange;
  // A jump gives the order position and a break the row, so both on one row combine. A break alone
  // goes to the next position, a jump alone or the pattern's end to row 0.
  int target = jump_ ? jump_order_ : order_ + 1;
  int row = break_ ? break_row_ + (delayed ? 1 : 0) : 0;
  // A delayed break can go one past the end: a break to row 63 becomes 64 and wraps to row 0.
  if (row >= kPatternRows) row = 0;
  jump_ = break_ = false;
  if (target >= order_count_) target = 0;
  if (SeekOrder(target)) SeekRow(row);
  row_ = row;
}

void Player::Tick(Voices& voices) {
  // tick_ and repeating_ change only at the end of the tick, so ReadsRow gives the same answer
  // here and in the meter test below.
  if (ReadsRow()) {
    StartRow(voices);
  } else {
    for (int n = 0; n < channel_count_; ++n) {
      // A pattern delay's repeat starts with the row's fine slides once more.
      if (tick_ == 0) FineEffects(channels_[n]);
      TickEffects(n, voices);
    }
  }
  for (int n = 0; n < channel_count_; ++n) {
    Channel& c = channels_[n];
    // The meter falls by 2 a tick down to 0, except on a tick that reads a row, where RowEffects
    // may have just set it.
    if (!ReadsRow()) c.meter = c.meter > 2 ? c.meter - 2 : 0;
    Output(n, voices);
  }
  if (++tick_ >= speed_) {
    tick_ = 0;
    // A pattern delay replays the row's ticks without reading it again. With EE2 at speed 6 the
    // row lasts 6 + 2 * 6 = 18 ticks, and only then does NextRow run.
    repeating_ = delay_rows_ > 0;
    if (repeating_) {
      --delay_rows_;
    } else {
      NextRow();
    }
  }
}

uint32_t Player::TickFrames(uint32_t rate_hz) {
  // A tick lasts 2.5 / tempo seconds, or rate * 5 / (tempo * 2) frames. At 44100 Hz and tempo 125
  // that is 220500 / 250 = 882. At 48000 Hz and tempo 130 it is 923 with remainder 20, which is
  // carried into the next call.
  const uint64_t numerator = uint64_t{rate_hz} * 5 + tick_remainder_;
  const uint64_t denominator = uint64_t{static_cast<uint32_t>(tempo_)} * 2;
  tick_remainder_ = static_cast<uint32_t>(numerator % denominator);
  return static_cast<uint32_t>(numerator / denominator);
}

void Player::StartRow(Voices& voices) {
  RowEntry entries[kModuleChannels];
  ReadRow(entries);
  // Channels run in ascending order, so when several set the speed, a jump, a break or a delay on
  // one row, the highest channel has the last word.
  for (int n = 0; n < channel_count_; ++n) {
    channels_[n].row = entries[n];
    RowEffects(n, voices);
  }
}

void Player::Trigger(int n, Voices& voices) {
  Channel& c = channels_[n];
  if (!HasSample(c.instrument)) {
    voices.Stop(n);
    c.sounding = nullptr;
    return;
  }
  voices.Start(n, TakeSample(c), c.start);
}

// The instrument named last becomes the one the voice plays: its sample as the voice takes it.
VoiceSample Player::TakeSample(Channel& c) const {
  const ModuleInstrument* inst = c.instrument;
  c.sounding = inst;
  const std::optional<int> finetune = SampleFinetune(*inst);
  c.reference = finetune ? ProTrackerPeriod(kMiddleCNote, *finetune) : kMiddleCPeriod * kPeriodScale;
  VoiceSample sample;
  sample.data = reinterpret_cast<const int8_t*>(inst->Sample);
  sample.length = std::min<uint32_t>(inst->Length, 0xFFFF);
  const uint32_t loop_end = std::min(inst->LoopEnd, sample.length);
  sample.loops = (inst->Flags & kSampleLoop) && inst->LoopStart < loop_end;
  sample.loop_start = sample.loops ? inst->LoopStart : 0;
  sample.loop_end = sample.loops ? loop_end : 0;
  return sample;
}

// An instrument number: its volume and finetune at once, its sample from the next note on;
// one without sample data silences the channel. False when the number names no instrument.
bool Player::SelectInstrument(int n, Voices& voices) {
  Channel& c = channels_[n];
  const ModuleInstrument* inst = module_->Instruments[c.row.instrument - 1];
  c.instrument = inst;
  c.instrument_number = c.row.instrument;
  c.start = 0;
  if (!HasSample(inst)) {
    voices.Stop(n);
    c.sounding = nullptr;
  }
  if (inst == nullptr) return false;
  c.volume = ClampVolume(inst->Volume);
  const std::optional<int> finetune = SampleFinetune(*inst);
  c.protracker = finetune.has_value();
  c.finetune = static_cast<int8_t>(finetune.value_or(0));
  return true;
}

// The row's first tick: instrument, note, volume and the effects that act at once.
void Player::RowEffects(int n, Voices& voices) {
  Channel& c = channels_[n];
  const RowEntry& r = c.row;
  const Effect effect = EffectOf(r.command, r.parameter);
  const bool gave_instrument = r.instrument != 0 && SelectInstrument(n, voices);
  // ProTracker hands the sound chip the new sample's loop at every row: a sample already
  // sounding plays on to the end of its loop, and the new one takes over there.
  if (gave_instrument && r.note == 0 && protracker_song_ && c.sounding != nullptr) voices.Queue(n, TakeSample(c));
  // E5x and 9xx's memory act on the row's own note.
  if (effect == Effect::kFinetune) {
    const int lo = r.parameter & 0x0F;
    c.finetune = static_cast<int8_t>(lo < 8 ? lo : lo - 16);
  }
  if (effect == Effect::kSampleOffset) Remember(c.offset, r.parameter);
  if (r.note != 0) RowNote(n, effect, voices);
  if (r.volume != 0xFF) c.volume = r.volume;
  RowEffect(n, effect, voices);
  if (gave_instrument) c.meter = c.volume;
  c.out_period = c.period;
  c.out_volume = c.volume;
}

// A note on the row: the target of a tone portamento, a note a delay starts later, or a note
// that starts now.
void Player::RowNote(int n, Effect effect, Voices& voices) {
  Channel& c = channels_[n];
  const int32_t period = ChannelNotePeriod(c, c.row.note);
  if (effect == Effect::kTonePortamento || effect == Effect::kPortamentoVolumeSlide) {
    c.porta_target = period;
    return;
  }
  c.note = c.row.note;
  if (effect == Effect::kNoteDelay && (c.row.parameter & 0x0F) != 0) return;
  // The offset moves the start for later notes too, until the next instrument number.
  if (effect == Effect::kSampleOffset) c.start += uint32_t{c.offset} * 256;
  PlayNote(n, period, voices);
}

// Starts the channel's instrument at a period, with its waves from their start.
void Player::PlayNote(int n, int32_t period, Voices& voices) {
  Channel& c = channels_[n];
  c.period = period;
  RestartWaves(c);
  Trigger(n, voices);
}

// The effects at the row's first tick, after its note and volume.
void Player::RowEffect(int n, Effect effect, Voices& voices) {
  Channel& c = channels_[n];
  const uint8_t p = c.row.parameter;
  const uint8_t lo = p & 0x0F;
  switch (effect) {
    case Effect::kTonePortamento: Remember(c.porta_speed, p); break;
    case Effect::kVibrato:
      Remember(c.vibrato_speed, p >> 4);
      Remember(c.vibrato_depth, lo);
      break;
    case Effect::kTremolo:
      Remember(c.tremolo_speed, p >> 4);
      Remember(c.tremolo_depth, lo);
      break;
    case Effect::kPan: c.pan = p; break;
    case Effect::kSampleOffset: SampleOffset(c); break;
    case Effect::kOrderJump: OrderJump(p); break;
    case Effect::kSetVolume: c.volume = ClampVolume(p); break;
    case Effect::kPatternBreak: PatternBreak(p); break;
    case Effect::kSpeed: SetSpeed(p); break;
    case Effect::kFineSlideUp:
    case Effect::kFineSlideDown:
    case Effect::kFineVolumeUp:
    case Effect::kFineVolumeDown: FineEffects(c); break;
    case Effect::kGlissando: c.glissando = lo != 0; break;
    case Effect::kVibratoWaveform: c.vibrato_wave = lo; break;
    case Effect::kTremoloWaveform: c.tremolo_wave = lo; break;
    case Effect::kPatternLoop: PatternLoop(c); break;
    // E9x on a row without a note: the sample starts again at once, as on its later ticks.
    case Effect::kRetrigger:
      if (lo != 0 && c.row.note == 0) Trigger(n, voices);
      break;
    case Effect::kNoteCut: NoteCut(c); break;
    case Effect::kPatternDelay: PatternDelay(lo); break;
    default: break;
  }
}

// 9xx without a note: in a module converted from ProTracker it moves where the channel's
// later notes start, as ProTracker's does; elsewhere it only sets the memory.
void Player::SampleOffset(Channel& c) const {
  if (protracker_song_ && c.row.note == 0) c.start += uint32_t{c.offset} * 256;
}

// Bxx order jump. A break to the left on the same row is sent back to row 0. ProTracker takes
// the low 7 bits of any parameter, and a target past the song goes to order 0.
void Player::OrderJump(uint8_t parameter) {
  if (parameter >= kModuleOrders && !protracker_song_) return;
  jump_ = true;
  jump_order_ = parameter & (kModuleOrders - 1);
  break_row_ = 0;
}

// Dxy pattern break: to row x * 10 + y of the next order; a row past the pattern is row 0.
void Player::PatternBreak(uint8_t parameter) {
  break_ = true;
  break_row_ = (parameter >> 4) * 10 + (parameter & 0x0F);
  if (break_row_ >= kPatternRows) break_row_ = 0;
}

// Fxx: a speed of 1..31 ticks a row, or a tempo of 32..255; F00 does nothing.
void Player::SetSpeed(uint8_t parameter) {
  if (parameter >= 1 && parameter <= 31) speed_ = parameter;
  else if (parameter >= 32) tempo_ = parameter;
}

// E6x pattern loop: E60 marks the loop's start row, E6x plays from there x more times.
void Player::PatternLoop(Channel& c) {
  const uint8_t times = c.row.parameter & 0x0F;
  if (times == 0) {
    c.loop_row = static_cast<uint8_t>(row_);
    return;
  }
  c.loop_count = c.loop_count == 0 ? times : c.loop_count - 1;
  if (c.loop_count != 0) {
    loop_ = true;
    loop_row_ = c.loop_row;
  }
}

// EEx pattern delay: the row plays x more times.
void Player::PatternDelay(uint8_t rows) {
  delay_rows_ = rows;
  delayed_ = rows != 0;
}

// ECx note cut: the volume goes to 0 at tick x.
void Player::NoteCut(Channel& c) const {
  if (tick_ == (c.row.parameter & 0x0F)) c.volume = 0;
}

// Every tick but the row's first (and the first ticks of a pattern delay's repeats).
void Player::TickEffects(int n, Voices& voices) {
  Channel& c = channels_[n];
  const uint8_t p = c.row.parameter;
  const Effect effect = EffectOf(c.row.command, p);
  int32_t arpeggio_period = 0;
  int32_t vibrato = 0;
  int tremolo = 0;
  switch (effect) {
    case Effect::kArpeggio: arpeggio_period = Arpeggio(c); break;
    case Effect::kSlideUp: SlidePeriod(c, -p * kPeriodScale); break;
    case Effect::kSlideDown: SlidePeriod(c, p * kPeriodScale); break;
    case Effect::kTonePortamento: Portamento(c); break;
    case Effect::kVibrato: vibrato = Vibrato(c); break;
    case Effect::kPortamentoVolumeSlide:
      Portamento(c);
      VolumeSlide(c, p);
      break;
    case Effect::kVibratoVolumeSlide:
      VolumeSlide(c, p);
      vibrato = Vibrato(c);
      break;
    case Effect::kTremolo: tremolo = Tremolo(c); break;
    case Effect::kVolumeSlide: VolumeSlide(c, p); break;
    case Effect::kRetrigger: Retrigger(n, voices); break;
    case Effect::kNoteCut: NoteCut(c); break;
    case Effect::kNoteDelay: NoteDelay(n, voices); break;
    default: break;
  }
  const bool gliding = c.glissando && (effect == Effect::kTonePortamento || effect == Effect::kPortamentoVolumeSlide);
  const int32_t period = gliding ? GlissandoPeriod(c) : c.period;
  c.out_period = arpeggio_period != 0 ? arpeggio_period : std::max<int32_t>(period + vibrato, period > 0 ? 1 : 0);
  c.out_volume = ClampVolume(c.volume + tremolo);
}

// 0xy arpeggio: the note, x semitones above it and y above it, a tick each; 0 where it plays
// the channel's own period.
int32_t Player::Arpeggio(const Channel& c) const {
  if (c.row.parameter == 0 || c.period <= 0) return 0;
  const int step = tick_ % 3;
  const int semitones = step == 1 ? c.row.parameter >> 4 : (step == 2 ? c.row.parameter & 0x0F : 0);
  return semitones != 0 ? ArpeggioPeriod(c, semitones) : 0;
}

// E9x retrigger: the sample starts again every x ticks.
void Player::Retrigger(int n, Voices& voices) {
  const int every = channels_[n].row.parameter & 0x0F;
  if (every != 0 && tick_ != 0 && tick_ % every == 0) Trigger(n, voices);
}

// EDx note delay: the row's note starts at tick x.
void Player::NoteDelay(int n, Voices& voices) {
  const Channel& c = channels_[n];
  if (tick_ != 0 && tick_ == (c.row.parameter & 0x0F) && c.row.note != 0) {
    PlayNote(n, ChannelNotePeriod(c, c.row.note), voices);
  }
}

int32_t Player::ChannelNotePeriod(const Channel& c, int note) const {
  return c.protracker ? ProTrackerPeriod(note, c.finetune) : NotePeriod(note, c.finetune);
}

// The note `semitones` above the channel's. The note is the first, from the lowest, whose
// period is at most the channel's. ProTracker looks it up in its finetune's row and reads on
// past the row's end into the next rows of its table.
int32_t Player::ArpeggioPeriod(const Channel& c, int semitones) const {
  if (c.protracker) {
    const int16_t* row = ProTrackerRow(c.finetune);
    int i = 0;
    while (i < kProTrackerNotes - 1 && row[i] * kPeriodScale > c.period) ++i;
    const int16_t* table = kProTrackerPeriods[0];
    // At period 428 and finetune 0, i is 12, so +4 gives entry 16, 339. From the row's last note,
    // +1 gives entry 36, the next row's 850. The cap keeps large steps inside the table.
    const auto at = std::min<ptrdiff_t>(row - table + i + semitones, kProTrackerTableEntries - 1);
    return table[at] * kPeriodScale;
  }
  int note = 1;
  while (note < kLastNote && NotePeriod(note, c.finetune) > c.period) ++note;
  return NotePeriod(note + semitones, c.finetune);
}

// E3x: a tone portamento heard in semitones, each the first whose period is at most the
// channel's.
int32_t Player::GlissandoPeriod(const Channel& c) const {
  // At finetune 0 a gliding period of 400 units is past 404, so 381 is heard, while c.period
  // itself keeps moving in fine steps.
  int note = 1;
  while (note < kLastNote && ChannelNotePeriod(c, note) > c.period) ++note;
  return ChannelNotePeriod(c, note);
}

// The finetune whose ProTracker rate the instrument has, in a module converted from ProTracker.
std::optional<int> Player::SampleFinetune(const ModuleInstrument& instrument) const {
  return protracker_song_ ? ProTrackerFinetune(instrument.MiddleCRate) : std::nullopt;
}

void Player::Output(int n, Voices& voices) {
  const Channel& c = channels_[n];
  if (c.sounding != nullptr && c.out_period > 0) {
    // The rate is that of the sounding instrument, not the one named last, because it has to match
    // the reference stored by Trigger.
    voices.SetFrequency(n, PeriodFrequency(c.out_period, c.sounding->MiddleCRate, c.reference));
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
    // The record holds whole period units, so the sixteenths are dropped, and the value is capped
    // to fit 16 bits.
    s.Period = static_cast<uint16_t>(std::min<int32_t>(c.out_period / kPeriodScale, 0xFFFF));
  }
}

}  // namespace music
