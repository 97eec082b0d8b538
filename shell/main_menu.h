// The main menu: seven entries under a light bar, the music marks, the volume display, and
// the help and pause screens with their running text.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace shell {

// An entry as the menu draws it with the ANSI writer at column 7 of its row.
struct MenuEntry {
  uint8_t row;
  std::string_view normal, highlighted;
};
extern const std::array<MenuEntry, 7> kMenuEntries;

// The running text of the help and pause screens, exactly 192 characters.
extern const std::string_view ScrollerText;

void MainMenu();
void MusicOn();
void MusicOff();
void ShowVolume();
void VolumeUp();
void VolumeDown();
void ShowHelp();
void ShowPause();

}  // namespace shell
