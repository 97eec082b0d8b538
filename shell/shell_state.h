// The shell's shared variables, the section table and the key codes of every shell screen.
// The screens hand their results through `state` rather than through return values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/common/keys.h"
#include "platform/runtime/text_file.h"

namespace music {
struct MusicModule;
}

namespace shell {

constexpr std::string_view kMagazineFileName = "Molvane2.Dat";

// Key codes as ReadKey gives them, named from the PC's key table; an extended key acts through
// its second code, so the plain character with the same code ("H" for Up) acts the same.
constexpr uint8_t kKeyEnter = platform::CodeOf(platform::Key::kEnter);
constexpr uint8_t kKeyCtrlP = platform::CtrlKey('p')->character;
constexpr uint8_t kKeyEsc = platform::CodeOf(platform::Key::kEsc);
constexpr uint8_t kKeyF1 = platform::CodeOf(platform::Key::kF1);
constexpr uint8_t kKeyHome = platform::CodeOf(platform::Key::kHome);
constexpr uint8_t kKeyUp = platform::CodeOf(platform::Key::kUp);
constexpr uint8_t kKeyPgUp = platform::CodeOf(platform::Key::kPgUp);
constexpr uint8_t kKeyEnd = platform::CodeOf(platform::Key::kEnd);
constexpr uint8_t kKeyDown = platform::CodeOf(platform::Key::kDown);
constexpr uint8_t kKeyPgDn = platform::CodeOf(platform::Key::kPgDn);
constexpr uint8_t kKeyOpenBracket = '[';
constexpr uint8_t kKeyCloseBracket = ']';
constexpr uint8_t kKeyLowerP = 'p';
constexpr uint8_t kKeyLowerS = 's';

struct SectionEntry {
  std::string_view SectionName;  // the header line in the magazine file
  int16_t SectionItemCount;
};

// Main-menu entries 1 to 6 open these sections; entry 7 leaves the magazine.
constexpr std::array<SectionEntry, 6> SectionTable{{
    {"Intro", 3},
    {"Articles", 10},
    {"InterViews", 4},
    {"Artworks", 15},
    {"Reviews", 1},
    {"Promos", 8},
}};
constexpr int16_t kExitChoice = 7;

struct ShellState {
  platform::TextFile MagazineFile;       // bound by the flow, opened anew for every use
  music::MusicModule* module = nullptr;  // loaded by the flow, played for the whole run
  int16_t MusicVolume = 255;             // 0..255
  bool MusicPlaying = false;
  int16_t MenuChoice = 0;   // 1..7
  uint16_t LastKey = 0;     // 0..255, the last key a shell screen read
  std::string SectionName;  // at most 20 characters
  int16_t SectionItemCount = 0;
  int16_t SelectedItem = 0;  // 1-based
};

extern ShellState state;

}  // namespace shell
