/*
 * Draws the voices' levels as text bars from inside the user tick interrupt. VuHookInstall saves
 * the old handler and exit procedure in vu, where VuTick and VuHookRemove need them, so it has to
 * run first. Ticks then enter VuTick, which polls the kit and draws only while VuEnabled is set,
 * and passes the tick on in either case.
 */
#include "music/vu_meters.h"

#include <string_view>

#include "music/kit.h"
#include "platform/bios/bios.h"
#include "platform/platform.h"
#include "platform/runtime/console.h"
#include "platform/runtime/program_image.h"
#include "screen/text_screen.h"

namespace music {

VuState vu;
namespace {
[[maybe_unused]] const bool vu_in_image = platform::ModuleState(vu);
}  // namespace

namespace {

constexpr int kLabelColumn = 49;
constexpr int kLabelRow = kVuFirstRow + 2 * (kVuVoices - 1);
constexpr std::string_view kBlankField = "                 ";
static_assert(kBlankField.size() == kVuFieldCells);
constexpr std::string_view kFullBar = "::::::::::::::::";  // MeterLevel 64 >> 2

// Blanks the whole field before drawing, so that a shorter bar leaves nothing of a longer one
// behind. One ':' stands for 4 levels: level 30 gives 7 of them.
void DrawBar(int voice, uint8_t level) {
  const int row = kVuFirstRow + 2 * voice;
  platform::TextColor(kVuBarColour);
  platform::TextBackground(0);
  screen::SetCursorPos(kVuFieldColumn, row);
  platform::Write(kBlankField);
  const int length = level >> 2;
  if (voice % 2 == 0) {
    // Voices 0 and 2 grow from the field's left edge.
    screen::SetCursorPos(kVuFieldColumn, row);
    platform::Write(kFullBar.substr(0, length));
  } else {
    // Voices 1 and 3 end at column 48 and grow to the left.
    for (int k = length; k >= 1; --k) {
      // For length 3 the columns are 46, 47 and 48, written from left to right.
      screen::SetCursorPos(kVuFieldColumn + kVuFieldCells - k, row);
      platform::WriteChar(':');
    }
  }
}

}  // namespace

void VuHookInstall() {
  vu.OldTickVector = platform::dos::GetInterruptVector(platform::kUserTickVector);
  vu.previous_exit = platform::ExitProc();
  platform::ExitProc() = &VuHookRemove;
  // Hooked last, so that a tick arriving at once already finds OldTickVector filled.
  platform::dos::SetInterruptVector(platform::kUserTickVector, &VuTick);
}

void VuMetersOn() { vu.VuEnabled = 1; }
void VuMetersOff() { vu.VuEnabled = 0; }

void VuHookRemove() {
  platform::ExitProc() = vu.previous_exit;
  platform::dos::SetInterruptVector(platform::kUserTickVector, vu.OldTickVector);
}

void VuTick() {
  platform::DisableInterrupts();
  const VoiceTable* table = KitVoiceTable();
  if (vu.VuEnabled != 0) {
    KitPoll();
    // The main flow may be in the middle of its own output: its cursor and colours are
    // put back after drawing.
    const platform::bios::CursorPosition cursor = platform::bios::GetCursorPosition(0);
    const uint8_t attr = platform::CurrentAttr();
    platform::TextColor(kVuLabelColour);
    screen::SetCursorPos(kLabelColumn, kLabelRow);
    platform::WriteLn(" 04");
    for (int voice = 0; voice < kVuVoices; ++voice) DrawBar(voice, table->Voices[voice].MeterLevel);
    platform::CurrentAttr() = attr;
    platform::bios::SetCursorPosition(0, cursor.row, cursor.column);
  }
  platform::EnableInterrupts();
  // Called with the meters off too, so that an earlier user of the tick keeps getting it.
  platform::CallInterrupt(vu.OldTickVector);
}

}  // namespace music
