#include "tools/music/mod_convert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

#include "music/player.h"

namespace tools {

using namespace music;

namespace {

constexpr size_t kTitleBytes = 20;
constexpr size_t kSampleHeaderBytes = 30;
constexpr size_t kSongLengthAt = 950;
constexpr size_t kRestartAt = 951;
constexpr size_t kOrdersAt = 952;
constexpr size_t kSignatureAt = 1080;
constexpr int kModOrders = 128;
// The kit's sample lengths are 16-bit.
constexpr uint32_t kMaxSampleBytes = 65535;
// The left, right, right, left channels of the Amiga.
constexpr uint8_t kChannelPans[kModChannels] = {0x40, 0xC0, 0xC0, 0x40};
// With those positions each side hears two channels at about 3/4 and two at 1/4 of their
// level, together a little more than twice one channel; an amplification of 16 (half of
// unity) keeps four channels at a peak of 127 inside the output.
constexpr int kFullScaleAmplification = 16;
constexpr int kFullScalePeak = 127;

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

struct SampleHeader {
  const uint8_t* name;     // 22 bytes
  uint32_t length;         // bytes
  int finetune;            // -8..7
  uint8_t volume;          // as stored; ProTracker's are 0..64
  uint32_t repeat_start;   // bytes
  uint32_t repeat_length;  // bytes
};

// The header of sample s (0..30).
SampleHeader ReadSampleHeader(std::span<const uint8_t> bytes, int s) {
  const uint8_t* p = bytes.data() + kTitleBytes + s * kSampleHeaderBytes;
  const int nibble = p[24] & 0x0F;
  return {p, Be16(p + 22) * 2u, nibble < 8 ? nibble : nibble - 16, p[25], Be16(p + 26) * 2u, Be16(p + 28) * 2u};
}

// "M.K." also signs the 8-channel modules of some PC trackers, which restart at 0 and leave
// every sample with data at finetune 0 and volume 64. What shows that a file whose size fits
// 8 channels is the 4-channel module it says it is; none when it may have 8 channels.
std::optional<std::string> FourChannelSign(std::span<const uint8_t> bytes) {
  if (bytes[kRestartAt] != 0) return "its restart byte is " + std::to_string(bytes[kRestartAt]);
  for (int s = 0; s < kModSamples; ++s) {
    const SampleHeader h = ReadSampleHeader(bytes, s);
    if (h.length == 0) continue;
    if (h.finetune != 0) return "sample " + std::to_string(s + 1) + " has finetune " + std::to_string(h.finetune);
    if (h.volume != 64) return "sample " + std::to_string(s + 1) + " has volume " + std::to_string(h.volume);
  }
  return std::nullopt;
}

std::string Printable(std::span<const uint8_t> bytes) {
  std::string out;
  for (uint8_t b : bytes) {
    if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

// The extended commands the kit does not play.
const char* Unplayed(Effect effect) {
  switch (effect) {
    case Effect::kFilter: return "E0x (filter)";
    case Effect::kExtended8: return "E8x";
    case Effect::kInvertLoop: return "EFx (invert loop)";
    default: return nullptr;
  }
}

PatternRows ReadPattern(const uint8_t* p, std::set<std::string>& unplayed) {
  PatternRows rows{};
  for (int r = 0; r < kPatternRows; ++r) {
    for (int n = 0; n < kModChannels; ++n, p += 4) {
      PatternCell& c = rows[r][n];
      const int period = (p[0] & 0x0F) << 8 | p[1];
      c.note = period != 0 ? static_cast<uint8_t>(ModPeriodNote(period)) : 0;
      c.instrument = static_cast<uint8_t>((p[0] & 0xF0) | p[2] >> 4);
      c.command = p[2] & 0x0F;
      c.parameter = p[3];
      if (const char* name = Unplayed(EffectOf(c.command, c.parameter))) unplayed.insert(name);
      if (EffectOf(c.command, c.parameter) == Effect::kSpeed && c.parameter == 0) unplayed.insert("F00 (end of song)");
    }
  }
  return rows;
}

bool FreeCommand(const PatternCell& c) { return c.command == 0 && c.parameter == 0; }

// ProTracker goes on at the restart position after the last order: the last order's pattern
// leaves for it, on the row where it leaves anyway (a break) or on its last row. A pattern
// that other orders play too is copied first. The jump stands left of a break on its row, so
// that the break's row still counts. The reason when it cannot be made.
std::optional<std::string> JumpToRestart(std::vector<PatternRows>& patterns, SongHeader& song, int restart) {
  const int last = song.OrderCount - 1;
  const std::string why = "restart position " + std::to_string(restart) + " is not kept: ";
  if (std::count(song.Orders, song.Orders + last, song.Orders[last]) != 0) {
    if (patterns.size() >= kModulePatterns) return why + "no pattern number is free for a copy of the last order's";
    patterns.push_back(patterns[song.Orders[last]]);
    song.Orders[last] = static_cast<uint8_t>(patterns.size() - 1);
  }
  PatternRows& rows = patterns[song.Orders[last]];
  int leave = kPatternRows - 1;
  for (int r = 0; r < kPatternRows && leave == kPatternRows - 1; ++r) {
    for (int n = 0; n < kModChannels; ++n) {
      const Effect effect = EffectOf(rows[r][n].command, rows[r][n].parameter);
      if (effect == Effect::kOrderJump) return std::nullopt;
      if (effect == Effect::kPatternBreak) leave = r;
    }
  }
  PatternRow& row = rows[leave];
  const auto free = std::find_if(row.begin(), row.begin() + kModChannels, FreeCommand);
  if (free == row.begin() + kModChannels) {
    return why + "row " + std::to_string(leave) + " of the last order's pattern has no free command";
  }
  PatternCell* jump = &*free;
  for (auto cell = row.begin(); cell != free; ++cell) {
    if (EffectOf(cell->command, cell->parameter) == Effect::kPatternBreak) {
      std::swap(free->command, cell->command);
      std::swap(free->parameter, cell->parameter);
      jump = &*cell;
      break;
    }
  }
  jump->command = static_cast<uint8_t>(Effect::kOrderJump);
  jump->parameter = static_cast<uint8_t>(restart);
  return std::nullopt;
}

// What makes `bytes` no 4-channel ProTracker module, from its header and its orders, or
// nothing; the patterns that all 128 orders name into `patterns`, those of the song's own
// orders into `played`.
std::optional<std::string> HeaderFault(std::span<const uint8_t> bytes, int& patterns, int& played) {
  if (bytes.size() < kModHeaderBytes) {
    return "too short for a ProTracker module: " + std::to_string(bytes.size()) + " bytes, the header alone is " +
           std::to_string(kModHeaderBytes);
  }
  const std::span<const uint8_t> signature = bytes.subspan(kSignatureAt, 4);
  if (std::memcmp(signature.data(), "M.K.", 4) != 0) {
    return "not a 4-channel ProTracker module: signature \"" + Printable(signature) +
           "\" at offset 1080, \"M.K.\" expected";
  }
  const int song_length = bytes[kSongLengthAt];
  if (song_length < 1 || song_length > kModOrders)
    return "song length " + std::to_string(song_length) + " is not 1..128";
  for (int k = 0; k < kModOrders; ++k) {
    const int entry = bytes[kOrdersAt + k];
    if (entry >= kModulePatterns) {
      return "order position " + std::to_string(k) + " names pattern " + std::to_string(entry) +
             "; patterns are numbered 0..127";
    }
    patterns = std::max(patterns, entry + 1);
    if (k < song_length) played = std::max(played, entry + 1);
  }
  return std::nullopt;
}

// The file's patterns added to the module, its restart position made a jump at the song's
// end; the commands the kit does not play are warned of.
void AddPatterns(std::span<const uint8_t> bytes, int patterns, ModuleBuilder& builder,
                 std::vector<std::string>& warnings) {
  SongHeader& song = builder.Song();
  std::set<std::string> unplayed;
  std::vector<PatternRows> pattern_rows;
  for (int k = 0; k < patterns; ++k) {
    pattern_rows.push_back(ReadPattern(bytes.data() + kModHeaderBytes + k * kModPatternBytes, unplayed));
  }
  const int restart = bytes[kRestartAt];
  if (restart != 0 && restart < song.OrderCount) {
    if (std::optional<std::string> why = JumpToRestart(pattern_rows, song, restart)) warnings.push_back(*why);
  }
  for (const PatternRows& rows : pattern_rows) builder.AddPattern(PackPatternRows(rows, kModChannels));
  for (const std::string& name : unplayed) warnings.push_back("command " + name + " is not played by the kit");
}

}  // namespace

int ModPeriodNote(int period) {
  if (period <= 0) return 0;
  const double semitones = 12.0 * std::log2(static_cast<double>(kMiddleCPeriod) / period);
  return std::clamp(kMiddleCNote + static_cast<int>(std::lround(semitones)), 1, kLastNote);
}

ModConversion ConvertMod(std::span<const uint8_t> bytes) {
  ModConversion result;
  int patterns = 0;
  int played = 0;  // the patterns that the song's own orders name
  if (std::optional<std::string> fault = HeaderFault(bytes, patterns, played)) {
    result.error = *fault;
    return result;
  }
  const int song_length = bytes[kSongLengthAt];
  size_t sample_bytes = 0;
  for (int s = 0; s < kModSamples; ++s) sample_bytes += ReadSampleHeader(bytes, s).length;
  const auto file_bytes = [&](int with_patterns) {
    return kModHeaderBytes + with_patterns * kModPatternBytes + sample_bytes;
  };
  // ProTracker reads as many patterns as the highest of all 128 order entries names. Some
  // writers leave numbers past the song's end that name patterns they never wrote: a file
  // too short for those, but exactly (give or take a byte of padding) as long as the song's
  // own patterns and the samples, holds only those, and the samples follow them.
  if (played < patterns && bytes.size() < file_bytes(patterns) && (bytes.size() & ~size_t{1}) == file_bytes(played)) {
    result.warnings.push_back("order positions past the song's " + std::to_string(song_length) +
                              " name patterns up to " + std::to_string(patterns - 1) +
                              ", which the file does not hold: its " + std::to_string(played) + " patterns are read");
    patterns = played;
  }
  const size_t samples_at = kModHeaderBytes + patterns * kModPatternBytes;
  if (samples_at > bytes.size()) {
    result.error = std::to_string(patterns) + " patterns need " + std::to_string(samples_at) +
                   " bytes up to the sample data, the file has " + std::to_string(bytes.size());
    return result;
  }
  const size_t four_channels = samples_at + sample_bytes;
  const size_t eight_channels = four_channels + patterns * kModPatternBytes;
  // The size of an 8-channel file, give or take one byte of padding.
  if ((bytes.size() & ~size_t{1}) == eight_channels) {
    const std::optional<std::string> four = FourChannelSign(bytes);
    if (!four) {
      result.error = "signature \"M.K.\", but the file's " + std::to_string(bytes.size()) + " bytes are " +
                     std::to_string(patterns) +
                     " patterns of 8 channels and the samples, the restart byte is 0 and every sample is at "
                     "finetune 0 and volume 64: an 8-channel module, which is not converted";
      return result;
    }
    result.warnings.push_back("the file's size fits " + std::to_string(patterns) + " patterns of 8 channels, but " +
                              *four + ": converted as the 4 channels of its signature");
  }
  if (bytes.size() > four_channels) {
    result.warnings.push_back("the last " + std::to_string(bytes.size() - four_channels) +
                              " bytes of the file, after the samples, are not used");
  }

  ModuleBuilder& builder = result.module.emplace();
  SongHeader& song = builder.Song();
  std::memcpy(song.Name, bytes.data(), kTitleBytes);
  song.OrderCount = static_cast<uint16_t>(song_length);
  std::copy(std::begin(kProTrackerOrigin), std::end(kProTrackerOrigin), song.Origin);
  song.ChannelCount = kModChannels;
  song.Speed = 6;
  song.Tempo = 125;
  std::copy(std::begin(kChannelPans), std::end(kChannelPans), song.ChannelPan);
  std::copy_n(bytes.data() + kOrdersAt, song_length, song.Orders);

  AddPatterns(bytes, patterns, builder, result.warnings);

  size_t at = samples_at;
  int peak = 0;
  for (int s = 0; s < kModSamples; ++s) {
    const SampleHeader h = ReadSampleHeader(bytes, s);
    const std::string number = "sample " + std::to_string(s + 1);
    uint32_t length = static_cast<uint32_t>(std::min<size_t>(h.length, bytes.size() - at));
    if (length < h.length) {
      result.warnings.push_back(number + ": " + std::to_string(length) + " of its " + std::to_string(h.length) +
                                " bytes are in the file");
    }
    const uint32_t in_file = length;
    if (length > kMaxSampleBytes) {
      length = kMaxSampleBytes;
      result.warnings.push_back(number + ": cut from " + std::to_string(in_file) + " to 65535 bytes");
    }
    std::vector<int8_t> data(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += in_file;
    for (int8_t v : data) peak = std::max(peak, std::abs(int{v}));

    ModuleInstrument record{};
    std::memcpy(record.Name, h.name, sizeof record.Name);
    record.Flags = kSampleSigned;
    record.Volume = std::min<uint8_t>(h.volume, 64);
    record.MiddleCRate = ProTrackerRate(h.finetune);
    // A repeat of one word is ProTracker's "no loop".
    const uint32_t loop_end = std::min(h.repeat_start + h.repeat_length, length);
    if (h.repeat_length > 2 && loop_end > h.repeat_start) {
      record.Flags |= kSampleLoop;
      record.LoopStart = h.repeat_start;
      record.LoopEnd = loop_end;
    }
    builder.AddInstrument(record, std::move(data));
  }
  // Quieter samples leave headroom that the amplification takes up, to at most 255.
  song.Amplification = static_cast<uint8_t>(peak == 0 ? kFullScaleAmplification
                                                      : std::min(255, kFullScaleAmplification * kFullScalePeak / peak));
  return result;
}

}  // namespace tools
