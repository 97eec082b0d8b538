// The MOD converter: a 4-channel ProTracker module ("M.K.", 31 samples) turned into a
// MusicModule that the kit plays like the original. The song header is marked as converted
// from ProTracker and each sample's middle-C rate is ProTracker's rate for its finetune (by
// both the kit plays it with ProTracker's period table, limits and order jumps), periods
// become the nearest note, the effects keep their numbers and parameters, a restart position
// becomes a jump at the end of the last order, and the song starts at speed 6, tempo 125 with
// the channels left, right, right, left. "M.K." files of exactly the size of 8-channel
// patterns and the samples, with the marks of 8-channel writers, are refused. Order entries
// past the song's end that name patterns the file's size shows it does not hold are not
// read; a file that ends inside its sample data gives the samples the bytes it holds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "music/module_format/module_writer.h"

namespace tools {

// Bytes before the first pattern: title, 31 sample headers, song length, restart byte,
// order table and signature.
constexpr size_t kModHeaderBytes = 1084;
constexpr int kModSamples = 31;
constexpr int kModChannels = 4;
constexpr size_t kModPatternBytes = 64 * 4 * 4;

struct ModConversion {
  std::optional<music::ModuleBuilder> module;  // none when the bytes are refused
  std::string error;                           // why they were refused
  std::vector<std::string> warnings;           // what the converted module plays differently
};

// The nearest note 1..96 to a MOD period (428 = note 49, 12 semitones to the octave).
int ModPeriodNote(int period);

ModConversion ConvertMod(std::span<const uint8_t> bytes);

}  // namespace tools
