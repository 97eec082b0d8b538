/*
 * Runs the main menu: it draws the light bar, reads keys and acts on the music, volume, help and
 * pause keys by itself. MainMenu loops over ReadMenuKey and returns only on Enter or Esc, leaving
 * its result in `state.MenuChoice` and `state.LastKey` for the caller. The rows come from the
 * table here, while the entry texts and the running text come from `issue`. The menu picture must
 * already be on the screen, because only the marks, the volume and the entries are drawn over it.
 */
#include "shell/main_menu.h"

#include <algorithm>
#include <string>

#include "music/kit.h"
#include "music/vu_meters.h"
#include "platform/runtime/console.h"
#include "screen/ansi.h"
#include "screen/effects.h"
#include "screen/pictures/pictures.h"
#include "screen/text_screen.h"
#include "shell/issue.h"
#include "shell/shell_state.h"

namespace shell {

#define ESC "\x1b"
// DrawEntry takes only the row from this table. Both forms of an entry have the same visible
// characters in the same places, so drawing one over the other changes nothing but the colours.
const std::array<MenuEntry, 7> kMenuEntries = {{
    {9, ESC "[1;30m:" ESC "[0;36mintr" ESC "[32m0" ESC "[36mduction" ESC "[1;30m:",
     ESC "[0m" ESC "[1m" ESC "[37m:" ESC "[36mintr" ESC "[32m0" ESC "[36mduction" ESC "[37m:" ESC "[0m"},
    {10, "  " ESC "[1;30m:" ESC "[0;36mart" ESC "[32m1" ESC "[36mcles" ESC "[1;30m:",
     "  " ESC "[1m" ESC "[37m:" ESC "[36mart" ESC "[32m1" ESC "[36mcles" ESC "[37m:" ESC "[0m"},
    {11, " " ESC "[1;30m:" ESC "[0;36mintr" ESC "[32m0" ESC "[36mviews" ESC "[1;30m:",
     " " ESC "[1m" ESC "[37m:" ESC "[36mintr" ESC "[32m0" ESC "[36mviews" ESC "[37m:" ESC "[0m"},
    {12, "  " ESC "[1;30m:" ESC "[0;36martw" ESC "[32m3" ESC "[36mrks" ESC "[1;30m:",
     "  " ESC "[1m" ESC "[37m:" ESC "[36martw" ESC "[32m3" ESC "[36mrks" ESC "[37m:" ESC "[0m"},
    {14, ESC "[1;30m:" ESC "[0;36mp" ESC "[32m4" ESC "[36mck reviews" ESC "[1;30m:",
     ESC "[1m" ESC "[37m:" ESC "[36mp" ESC "[32m4" ESC "[36mck reviews" ESC "[37m:" ESC "[0m"},
    {15, ESC "[1;30m:" ESC "[0;36mgr" ESC "[32m0" ESC "[36mup promos" ESC "[1;30m:",
     ESC "[1m" ESC "[37m:" ESC "[36mgr" ESC "[32m0" ESC "[36mup promos" ESC "[37m:" ESC "[0m"},
    {16, "    " ESC "[1;30m:" ESC "[0;36mex" ESC "[32m1" ESC "[36mt" ESC "[1;30m:",
     "    " ESC "[1m" ESC "[37m:" ESC "[36mex" ESC "[32m1" ESC "[36mt" ESC "[37m:" ESC "[0m"},
}};

namespace {

// The play mark (character 16) at column 57 and the stop mark (character 254) at column 77.
constexpr std::string_view kPlayMarkPlaying = ESC "[32m\x10" ESC "[37m";
// Green (32) shows the active mark and dark grey (1;30) the other. The grey strings end with a
// full reset because the bold attribute would otherwise stay on for later text.
constexpr std::string_view kStopMarkPlaying = ESC "[1;30m\xfe" ESC "[0m";
constexpr std::string_view kPlayMarkStopped = ESC "[1;30m\x10" ESC "[0m";
constexpr std::string_view kStopMarkStopped = ESC "[32m\xfe" ESC "[37m";
constexpr uint8_t kMarksRow = 15;

#undef ESC

constexpr std::string_view kScroller =
    "                        "                              // 1-24
    "m0lvane issue #2 do you know what leet is??"           // 25-67
    "                         "                             // 68-92
    "press any key and the menu comes back with the music"  // 93-144
    "                                                ";     // 145-192
// Catches an edit to a sentence that is not balanced in the blanks: 24 + 43 + 25 + 52 + 48 = 192.
static_assert(kScroller.size() == 192);

void DrawMarks(std::string_view play, std::string_view stop) {
  screen::AnsiGotoXY(57, kMarksRow);
  screen::WriteAnsi(play);
  screen::AnsiGotoXY(77, kMarksRow);
  screen::WriteAnsi(stop);
}

// `choice` counts from 1 to 7, hence the 1 taken off for both arrays.
void DrawEntry(int choice, bool highlighted) {
  const IssueMenuText& text = issue.menu[choice - 1];
  screen::AnsiGotoXY(7, kMenuEntries[choice - 1].row);
  screen::WriteAnsi(highlighted ? text.highlighted : text.normal);
}

// Brings the menu picture back after the help or pause screen.
void ReturnToMenuPicture() {
  screen::FadeOut(0);
  screen::ShowPicture(screen::MainMenuPicture(), 1, 1);
  music::VuMetersOn();
  screen::FadeIn(20);
}
}  // namespace

const std::string_view ScrollerText = kScroller;

// Draws the marks even when music is already playing, since MainMenu calls this over a freshly
// shown picture. The flag keeps the module from being started a second time.
void MusicOn() {
  DrawMarks(kPlayMarkPlaying, kStopMarkPlaying);
  if (!state.MusicPlaying) {
    state.MusicPlaying = true;
    music::KitPlayMusic(state.module);
  }
}

void MusicOff() {
  if (!state.MusicPlaying) return;
  DrawMarks(kPlayMarkStopped, kStopMarkStopped);
  music::KitStopMusic();
  state.MusicPlaying = false;
}

// Sends the volume to the kit and redraws the percentage and the bar of 15 cells. Volume 150 shows
// 59 percent and 150 / 15 = 10 lit cells; from 225 up all are lit, as 255 / 15 = 17 is capped at
// 15.
void ShowVolume() {
  music::KitSetMusicVolume(static_cast<uint8_t>(state.MusicVolume));
  platform::TextColor(2);
  screen::SetCursorPos(66, 16);
  platform::WriteRounded(state.MusicVolume / 255.0 * 100.0, 3);
  const int lit = std::min(state.MusicVolume / 15, 15);
  platform::TextColor(11);
  for (int i = 0; i < lit; ++i) {
    screen::SetCursorPos(60 + i, 15);
    platform::WriteChar('\xc4');
  }
  platform::TextColor(3);
  for (int i = lit; i < 15; ++i) {
    screen::SetCursorPos(60 + i, 15);
    platform::WriteChar('-');
  }
}

void VolumeUp() {
  // StartMusic sets 255, which is 51 steps of 5, so these steps land exactly on 0 and 255 and the
  // plain comparisons are enough to stay in range.
  if (state.MusicVolume < 255) state.MusicVolume = static_cast<int16_t>(state.MusicVolume + 5);
  ShowVolume();
}

void VolumeDown() {
  if (state.MusicVolume > 0) state.MusicVolume = static_cast<int16_t>(state.MusicVolume - 5);
  ShowVolume();
}

// The meters go off before the picture is replaced and come back in ReturnToMenuPicture, once the
// menu is up again. The final flush keeps leftover keys from acting on the menu.
void ShowHelp() {
  music::VuMetersOff();
  screen::WipeRight();
  screen::FadeOut(0);
  screen::ShowPicture(screen::HelpPicture(), 1, 1);
  screen::FadeIn(20);
  screen::RunMarquee(1, 80, 24, issue.ScrollerText);
  screen::WipeLeft();
  ReturnToMenuPicture();
  screen::FlushKeyboard();
}

void ShowPause() {
  music::VuMetersOff();
  screen::WipeLeft();
  const int16_t remembered = state.MusicVolume;
  screen::FadeOut(0);
  // Only the kit's volume drops, from 255 to 85 for instance; `state.MusicVolume` keeps the
  // reader's setting.
  music::KitSetMusicVolume(static_cast<uint8_t>(state.MusicVolume / 3));
  screen::ShowPicture(screen::PausePicture(), 1, 1);
  screen::FadeIn(20);
  screen::RunMarquee(1, 80, 18, issue.ScrollerText);
  screen::WipeRight();
  ReturnToMenuPicture();
  music::KitSetMusicVolume(static_cast<uint8_t>(remembered));
  screen::FlushKeyboard();
}

// Reads keys until one that moves the bar or leaves the menu, acting on the music and volume
// keys on the way; true when the help or the pause was shown, after which the menu starts over.
bool ReadMenuKey() {
  for (;;) {
    // Marks, volume and entries all move the cursor, so it is put back before every wait for a
    // key.
    screen::SetCursorPos(78, 1);
    state.LastKey = platform::ReadKey();
    switch (state.LastKey) {
      case kKeyLowerP: MusicOn(); break;
      case kKeyLowerS: MusicOff(); break;
      case kKeyCloseBracket: VolumeUp(); break;
      case kKeyOpenBracket: VolumeDown(); break;
      case kKeyF1: ShowHelp(); return true;
      case kKeyCtrlP: ShowPause(); return true;
      case kKeyEnter:
      case kKeyEsc:
      case kKeyUp:
      case kKeyDown: return false;
      default: break;
    }
  }
}

void MainMenu() {
  for (;;) {
    // The outer loop comes round after help or pause. The fresh picture needs its marks and volume
    // again, music that was stopped starts anew, and the bar returns to entry 1.
    MusicOn();
    ShowVolume();
    state.MenuChoice = 1;
    int previous = 1;
    for (;;) {
      // The old entry is drawn first: on the first pass both are entry 1, and the highlighted form
      // has to be the one that remains.
      DrawEntry(previous, false);
      DrawEntry(state.MenuChoice, true);
      previous = state.MenuChoice;
      if (ReadMenuKey()) break;
      // The bar wraps round: Up on entry 1 gives 0, which becomes 7, and Down on 7 gives 8, which
      // becomes 1. The choice changes only when the key matches, as the left side is tested first.
      if (state.LastKey == kKeyUp && --state.MenuChoice <= 0) state.MenuChoice = 7;
      if (state.LastKey == kKeyDown && ++state.MenuChoice >= 8) state.MenuChoice = 1;
      if (state.LastKey == kKeyEnter || state.LastKey == kKeyEsc) return;
    }
  }
}

}  // namespace shell
