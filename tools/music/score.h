// The text score: a tracker-style description of a whole module that a person writes and
// reads. ParseScore reads it (every error names its line and column); ComposeModule turns
// it into a MusicModule with synthesised instruments. The score file documents the format
// at its top; in short:
//
//   # a comment, to the end of the line
//   title "Song name"            up to 35 characters
//   channels 4                   1..16
//   speed 6                      ticks per row, 1..31
//   tempo 125                    32..255: tempo * 2 / 5 ticks per second
//   amplification 40             0..255, handed to the kit
//   pan 64 192 96 160            one stereo position 0..255 per channel
//   instrument 01 kick volume=64 wave=sine cycle=320 sweep=6 sweepms=20 decay=90 length=250
//   pattern verse                then rows: row number (decimal 00..63, rising; rows left
//   00 C-2 01 40 ... | ... .. .. ... | ...      out are empty), one cell per channel
//   order intro verse verse      pattern names in playing order (may repeat the keyword)
//
// A cell is note (C-4, C#4, ... B-7; --- or ... none), instrument (hex 01..64), volume (hex
// 00..40) and command with parameter (3 hex digits); .. and ... leave a field empty.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "music/module_format/module.h"
#include "music/module_format/module_writer.h"
#include "tools/music/synth.h"

namespace tools::score {

struct ScoreInstrument {
  std::string name;     // up to 12 characters
  uint8_t volume = 64;  // default volume 0..64
  SynthRecipe recipe;
};

struct ScorePattern {
  std::string name;
  music::PatternRows rows{};
};

struct OrderEntry {
  std::string pattern;
  int line = 0, column = 0;  // where the order list names it
};

struct Score {
  std::string title;
  int channels = 4;
  uint8_t speed = 6;
  uint8_t tempo = 125;
  uint8_t amplification = 32;
  std::array<uint8_t, music::kModuleChannels> pan{};  // 128 (middle) unless given
  std::vector<ScoreInstrument> instruments;           // numbers 1, 2, ...
  std::vector<ScorePattern> patterns;                 // numbers 0, 1, ...
  std::vector<OrderEntry> order;
};

struct ScoreError {
  int line = 0, column = 0;  // 1-based
  std::string message;
};

struct ParsedScore {
  Score score;
  std::optional<ScoreError> error;  // the first error; `score` is then incomplete
};

ParsedScore ParseScore(std::string_view text);

// The module of a parsed score: instruments synthesised, patterns packed, the order list
// resolved to pattern numbers.
music::ModuleBuilder ComposeModule(const Score& score);

}  // namespace tools::score
