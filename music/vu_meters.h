// The VU meters: a hook on the BIOS timer tick (INT 1Ch) that, while switched on, polls
// the sound kit and draws four bars of ':' beside the main menu, one per voice, with the
// text " 04" next to the lowest bar. Installed at start-up, removed by the exit chain.
#pragma once

#include <cstdint>

#include "platform/common/interrupts.h"
#include "platform/runtime/console_state.h"

namespace music {

constexpr int kVuVoices = 4;
constexpr int kVuFirstRow = 9;      // voice v on row 9 + 2v
constexpr int kVuFieldColumn = 32;  // the bar field: columns 32..48
constexpr int kVuFieldCells = 17;
constexpr uint8_t kVuBarColour = 3;     // cyan, on black
constexpr uint8_t kVuLabelColour = 11;  // light cyan

struct VuState {
  uint8_t VuEnabled = 0;                               // 0 = off, 1 = on
  platform::InterruptHandler OldTickVector = nullptr;  // INT 1Ch handler found at start-up
  platform::ExitProcedure previous_exit = nullptr;     // kept while VuHookRemove is in the chain
};
extern VuState vu;

// Start-up step: hooks INT 1Ch (drawing off) and puts VuHookRemove at the head of the
// exit chain.
void VuHookInstall();
void VuMetersOn();
void VuMetersOff();
// Exit procedure: the previous exit procedure back at the head, then INT 1Ch back.
void VuHookRemove();
// The INT 1Ch handler.
void VuTick();

}  // namespace music
