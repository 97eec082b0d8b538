// "SOUND.CFG": the sound-card record stored byte for byte (little-endian), the setup's rows of
// answers with the values they stand for, and the rules that turn answers into stored values.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "soundsetup/sound_card_config.h"

namespace soundsetup {

inline constexpr std::string_view kSoundConfigFile = "SOUND.CFG";
constexpr int kSoundConfigBytes = 8;
using SoundConfigBytes = std::array<uint8_t, kSoundConfigBytes>;

// The record as the file holds it, whatever the host's layout of the struct.
SoundConfigBytes EncodeSoundConfig(const SoundCardConfig& config);

// One row of a setup list: its exact 24-character text and the value it stands for.
struct SetupRow {
  std::string_view text;
  uint16_t value;
};

// Card rows in CardType order: the row number is CardType + 1.
inline constexpr std::array<SetupRow, 6> kCardRows{{
    {"          None          ", CardNone},
    {"      Sound Blasta      ", CardSoundBlaster},
    {"Sound Blasta Two.Zer0one", CardSoundBlaster201},
    {"    Sound Blasta Pro    ", CardSoundBlasterPro},
    {"    Sound Blasta 16!    ", CardSoundBlaster16},
    {"   Gravis  Ultras0und   ", CardGravisUltraSound},
}};

inline constexpr std::array<SetupRow, 8> kPortRows{{
    {"       port 0x210       ", 0x210},
    {"       port 0x220       ", 0x220},
    {"       port 0x230       ", 0x230},
    {"       port 0x240       ", 0x240},
    {"       port 0x250       ", 0x250},
    {"       port 0x260       ", 0x260},
    {"       port 0x270       ", 0x270},
    {"       port 0x280       ", 0x280},
}};

inline constexpr std::array<SetupRow, 8> kIrqRows{{
    {"         irq 02         ", 2},
    {"         irq 03         ", 3},
    {"         irq 05         ", 5},
    {"         irq 07         ", 7},
    {"         irq 10         ", 10},
    {"         irq 11         ", 11},
    {"         irq 12         ", 12},
    {"         irq 15         ", 15},
}};

inline constexpr std::array<SetupRow, 3> kDmaRows{{
    {"         dma  0         ", 0},
    {"         dma  1         ", 1},
    {"         dma  3         ", 3},
}};

// Rates before the cap of ApplyRateCap.
inline constexpr std::array<SetupRow, 8> kRateRows{{
    {"        8000  Hz        ", 8000},
    {"        12000 Hz        ", 12000},
    {"        16000 Hz        ", 16000},
    {"        20000 Hz        ", 20000},
    {"        22000 Hz        ", 22000},
    {"        28000 Hz        ", 28000},
    {"        36000 Hz        ", 36000},
    {"        44100 Hz        ", 44100},
}};

// Reads "SOUND.CFG" of the current directory into `config`. False when all 8 bytes arrived;
// true when the file cannot be opened or holds fewer, and then only the bytes that did arrive
// have changed `config`. Bytes after the eighth are never read.
bool LoadSoundConfig(SoundCardConfig& config);

// Creates "SOUND.CFG" (replacing any file of that name) and writes the 8 bytes of `config`.
// No step is checked: a medium that refuses the file is silently ignored.
void WriteSoundConfig(const SoundCardConfig& config);

// No sound device asks nothing more: port 0x220, interrupt 5, DMA 1, 44100 Hz.
void ApplyNoDeviceDefaults(SoundCardConfig& config);

// A card gets its highest rate at most (kCardRanges): 22050 Hz for card types 1 and 3, and
// 44100 Hz, the setup's highest row, for the others.
void ApplyRateCap(SoundCardConfig& config);

}  // namespace soundsetup
