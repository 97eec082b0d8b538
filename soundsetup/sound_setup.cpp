/*
 * Asks for the sound card on text-mode pages and stores the answers when no complete configuration
 * file can be read. RunSoundSetup() shows the card page, then four device pages unless the answer
 * is no card, adjusts the answers and writes them. Pages share `sound_setup`: FillList() fills its
 * List, SelectFromList() returns a row number, and ChooseRow() turns that into the value stored in
 * its Config. The card page has to come first, as it sets the list colours that later pages fade
 * and reuse.
 */
#include "soundsetup/sound_setup.h"

#include <algorithm>
#include <span>

#include "platform/bios/bios.h"
#include "platform/common/keys.h"
#include "platform/runtime/console.h"
#include "platform/runtime/program_image.h"
#include "screen/effects.h"
#include "screen/pictures/pictures.h"
#include "screen/text_screen.h"

namespace soundsetup {

SoundSetupState sound_setup;
namespace {
// Nothing reads this constant; it exists so that its initialiser calls ModuleState() during static
// initialisation.
[[maybe_unused]] const bool sound_setup_in_image = platform::ModuleState(sound_setup);
}  // namespace

namespace {

// The setup's keys: Enter (a character), and the second codes of F1, Up and Down.
constexpr uint8_t kKeyEnter = platform::CodeOf(platform::Key::kEnter);
constexpr uint8_t kScanF1 = platform::CodeOf(platform::Key::kF1);
constexpr uint8_t kScanUp = platform::CodeOf(platform::Key::kUp);
constexpr uint8_t kScanDown = platform::CodeOf(platform::Key::kDown);

// Page transitions: the list colours fade to black in 30 steps of 30 ms and come back
// in one step of 1 ms.
constexpr uint8_t kFadeOutSteps = 30;
constexpr uint8_t kFadeOutStepMs = 30;
constexpr uint8_t kFadeBackSteps = 1;
constexpr uint8_t kFadeBackStepMs = 1;
constexpr uint16_t kPictureFadeMs = 25;

// The start colours are given, not read back, so both registers must already hold the list
// colours, as AskCard() and BringListColoursBack() leave them.
void FadeListToBlack() {
  screen::FadeDacRegister(kListBarColour, kListBarRed, kListBarGreen, kListBarBlue, 0, 0, 0, kFadeOutSteps,
                          kFadeOutStepMs, 1);
  screen::FadeDacRegister(kListTextColour, kListTextRed, kListTextGreen, kListTextBlue, 0, 0, 0, kFadeOutSteps,
                          kFadeOutStepMs, 1);
}

void BringListColoursBack() {
  screen::FadeDacRegister(kListTextColour, 0, 0, 0, kListTextRed, kListTextGreen, kListTextBlue, kFadeBackSteps,
                          kFadeBackStepMs, 1);
  screen::FadeDacRegister(kListBarColour, 0, 0, 0, kListBarRed, kListBarGreen, kListBarBlue, kFadeBackSteps,
                          kFadeBackStepMs, 1);
}

void ShowPageDigit(char digit) {
  screen::SetCursorPos(kPageDigitColumn, kPageDigitRow);
  platform::TextColor(kPageDigitColour);
  platform::WriteChar(digit);
}

void FillList(std::span<const SetupRow> rows) {
  ChoiceList& list = sound_setup.List;
  list.RowCount = static_cast<int16_t>(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) list.Rows[i] = std::string(rows[i].text);
}

// Lets the reader choose a row of the filled list and returns the value it stands for.
uint16_t ChooseRow(std::span<const SetupRow> rows) {
  const int16_t row = SelectFromList(sound_setup.List);
  // SelectFromList() returns with the bar colour as background; without this the next page's digit
  // would be written on it.
  platform::TextBackground(0);
  // `rows` must be the span the list was filled from. Row 3 of the interrupt page gives rows[2],
  // which is 5.
  return rows[row - 1].value;
}

// Pages 2 to 5: their digit, their rows and the field their answer sets.
struct SetupPage {
  char digit;
  std::span<const SetupRow> rows;
  void (*store)(SoundCardConfig&, uint16_t);
};

const std::array<SetupPage, 4> kDevicePages{{
    {'2', kPortRows, [](SoundCardConfig& c, uint16_t v) { c.Port = v; }},
    {'3', kIrqRows, [](SoundCardConfig& c, uint16_t v) { c.Irq = static_cast<uint8_t>(v); }},
    {'4', kDmaRows, [](SoundCardConfig& c, uint16_t v) { c.Dma = static_cast<uint8_t>(v); }},
    {'5', kRateRows, [](SoundCardConfig& c, uint16_t v) { c.SampleRate = v; }},
}};

void AskCard() {
  screen::HideCursor();
  screen::FadeOut(kPictureFadeMs);
  screen::ClearScreenMemory();
  platform::TextBackground(0);
  screen::ShowPicture(screen::SoundSetupPicture(), 1, 1);
  screen::FadeIn(kPictureFadeMs);
  screen::SetDacRegister(kListTextColour, kListTextRed, kListTextGreen, kListTextBlue);
  screen::SetDacRegister(kListBarColour, kListBarRed, kListBarGreen, kListBarBlue);
  ShowPageDigit('1');
  screen::SetCursorPos(kListColumn, kListRow);
  FillList(kCardRows);
  sound_setup.List.TextColour = kListTextColour;
  sound_setup.List.BarColour = kListBarColour;
  sound_setup.Config.CardType = static_cast<uint8_t>(ChooseRow(kCardRows));
}

void AskDevicePage(const SetupPage& page) {
  FadeListToBlack();
  screen::ClearScreenMemory();
  screen::ShowPicture(screen::SoundSetupPicture(), 1, 1);
  ShowPageDigit(page.digit);
  screen::SetCursorPos(kListColumn, kListRow);
  FillList(page.rows);
  // Has to precede ChooseRow(), which draws the list and waits for keys; text and bar would
  // otherwise stay black.
  BringListColoursBack();
  page.store(sound_setup.Config, ChooseRow(page.rows));
}

enum class ListKey { kChoose, kUp, kDown };

// Waits for a key the list acts on: Enter or F1 chooses the row, Up and Down move the bar;
// every other key does nothing.
ListKey ReadListKey() {
  for (;;) {
    const uint8_t key = platform::ReadKey();
    if (key == kKeyEnter) return ListKey::kChoose;
    // A plain character other than Enter is dropped here, so ";", which is 59 like the second code
    // of F1, does not choose a row. Zero announces an extended key, whose second code must be read
    // even if it is then ignored.
    if (key != 0) continue;
    const uint8_t scan = platform::ReadKey();
    if (scan == kScanF1) return ListKey::kChoose;
    if (scan == kScanUp) return ListKey::kUp;
    if (scan == kScanDown) return ListKey::kDown;
  }
}

}  // namespace

void SoundSetupInit() { platform::TextMode(); }

// `list` is a copy, so padding its rows below leaves the caller's list alone.
int16_t SelectFromList(ChoiceList list) {
  const platform::bios::CursorPosition cursor = platform::bios::GetCursorPosition(0);
  const int x = cursor.column + 1;
  const int y = cursor.row + 1;
  const auto place = [&](int row) { screen::SetCursorPos(x, y + row - 1); };

  platform::TextColor(static_cast<uint8_t>(list.TextColour));
  platform::TextBackground(0);
  size_t width = 0;
  for (int i = 1; i <= list.RowCount; ++i) {
    place(i);
    platform::WriteLn(list.Rows[i - 1]);
    width = std::max(width, list.Rows[i - 1].size());
  }
  // One width for every row, so the bar is as wide as the longest row.
  for (int i = 1; i <= list.RowCount; ++i) list.Rows[i - 1].resize(width, ' ');

  int16_t current = 1;
  int16_t previous = 0;
  for (;;) {
    // Keys pressed during a fade or a redraw are dropped, so an early Enter cannot answer a page
    // before its list is drawn.
    screen::FlushKeyboard();
    // `previous` is 0 in the first round, when no row needs restoring. The old row is redrawn
    // before the bar because in a one-row list both are the same row, and the bar has to come last
    // to stay visible.
    if (previous != 0) {
      place(previous);
      platform::TextBackground(0);
      platform::WriteLn(list.Rows[previous - 1]);
    }
    place(current);
    platform::TextBackground(static_cast<uint8_t>(list.BarColour));
    platform::WriteLn(list.Rows[current - 1]);

    const ListKey key = ReadListKey();
    if (key == ListKey::kChoose) return current;
    previous = current;
    if (key == ListKey::kUp) {
      // The bar wraps: with 8 rows, Up on row 1 goes to row 8 and Down on row 8 to row 1.
      current = current == 1 ? list.RowCount : static_cast<int16_t>(current - 1);
    } else {
      current = current == list.RowCount ? 1 : static_cast<int16_t>(current + 1);
    }
  }
}

void RunSoundSetup() {
  // What a short file holds goes into `scratch` and is dropped; the answers in sound_setup.Config
  // do not start from it.
  SoundCardConfig scratch;
  if (!LoadSoundConfig(scratch)) return;

  AskCard();
  if (sound_setup.Config.CardType == CardNone) {
    ApplyNoDeviceDefaults(sound_setup.Config);
  } else {
    for (const SetupPage& page : kDevicePages) AskDevicePage(page);
    // Comes after the rate page and before the write: card type 1 with 44100 Hz is stored as 22050
    // Hz, while 22000 Hz stays as chosen.
    ApplyRateCap(sound_setup.Config);
  }
  WriteSoundConfig(sound_setup.Config);
  FadeListToBlack();
}

}  // namespace soundsetup
