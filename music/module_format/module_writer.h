// The module writer: turns an in-memory MusicModule into the bytes of a module file (a RIFF
// form "DSMF" of one "SONG", then "INST" and "PATT" chunks) exactly as LoadModule reads
// them, and ModuleBuilder, which puts a MusicModule together from owned parts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "music/module_format/module.h"

namespace music {

// One channel's field of one pattern row, as a tracker shows it.
struct PatternCell {
  uint8_t note = 0;        // 1..96, 0 = none
  uint8_t instrument = 0;  // 1..100, 0 = none
  uint8_t volume = 0xFF;   // 0..64, 0xFF = none
  uint8_t command = 0;     // written when command or parameter is not 0
  uint8_t parameter = 0;
};
using PatternRow = std::array<PatternCell, kModuleChannels>;
using PatternRows = std::array<PatternRow, kPatternRows>;

// The packed rows of one pattern for channels 0..channels-1: an entry for each cell that has
// a field, each row closed by a 0 byte.
std::vector<uint8_t> PackPatternRows(const PatternRows& rows, int channels);

// The cells of packed rows, the reverse of PackPatternRows: fields of channels at or above
// `channels` are dropped, and reading stops at the end of the bytes.
PatternRows UnpackPatternRows(const ModulePattern& pattern, int channels);

// The file bytes of a module. Instruments and patterns are written up to the last filled
// table entry; an empty entry before it becomes an instrument without sample data or a
// pattern of 64 empty rows, so that the numbers stay as they are.
std::vector<uint8_t> WriteModule(const MusicModule& module);

// A MusicModule whose records, samples and pattern blocks live as long as the builder.
class ModuleBuilder {
 public:
  ModuleBuilder();
  SongHeader& Song() { return module_->Song; }
  // Adds the next instrument; the record's Length is set from the sample. Returns its number
  // 1..100, or 0 when the table is full.
  int AddInstrument(const ModuleInstrument& record, std::vector<int8_t> sample);
  // Adds the next pattern; returns its number 0..127, or -1 when the table is full.
  int AddPattern(const std::vector<uint8_t>& packed_rows);
  const MusicModule& Module() const { return *module_; }

 private:
  std::unique_ptr<MusicModule> module_;
  std::vector<std::unique_ptr<ModuleInstrument>> instruments_;
  std::vector<std::vector<int8_t>> samples_;
  std::vector<std::vector<uint8_t>> patterns_;
};

}  // namespace music
