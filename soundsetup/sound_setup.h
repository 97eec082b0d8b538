// The sound setup menu: up to five pages over the setup picture that ask for the card, its
// port, interrupt line, DMA channel and mixing rate, and write "SOUND.CFG".
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "soundsetup/sound_config.h"

namespace soundsetup {

// A vertical list of rows for SelectFromList.
struct ChoiceList {
  int16_t RowCount = 0;              // rows in use, 1..25
  std::array<std::string, 25> Rows;  // row i is Rows[i - 1]; up to 255 characters each
  uint16_t TextColour = 0;           // low byte: foreground of every row, 0..15
  uint16_t BarColour = 0;            // low byte: background of the highlighted row, 0..7
};

struct SoundSetupState {
  ChoiceList List;         // refilled for every page; the colours are set on the first
  SoundCardConfig Config;  // the setup's answers, the only record written to the file
};

extern SoundSetupState sound_setup;

// Screen places and colours of the setup pages (1-based column, row; colour numbers).
constexpr int kPageDigitColumn = 7;
constexpr int kPageDigitRow = 11;
constexpr int kListColumn = 27;
constexpr int kListRow = 15;
constexpr uint8_t kPageDigitColour = 15;
constexpr uint8_t kListTextColour = 4;
constexpr uint8_t kListBarColour = 5;
// DAC colours shown through text colours 4 (teal text) and 5 (dark blue bar).
constexpr uint8_t kListTextRed = 0, kListTextGreen = 38, kListTextBlue = 38;
constexpr uint8_t kListBarRed = 0, kListBarGreen = 0, kListBarBlue = 38;

// Start-up step: the 80x25 colour text mode.
void SoundSetupInit();

// Runs the setup when no complete "SOUND.CFG" can be read; returns at once otherwise.
void RunSoundSetup();

// Draws `list` from the cursor downwards and lets the reader move the bar with Up and Down;
// returns the row chosen with Enter or F1, 1..RowCount. Used by RunSoundSetup only.
int16_t SelectFromList(ChoiceList list);

}  // namespace soundsetup
