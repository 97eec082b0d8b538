// The magazine's spine: the start-up steps in their fixed order, the sound set-up and the
// music start, the timed intro, the loop through menus, sections and articles, and the
// shutdown with the closing picture and the music fade.
#pragma once

#include <cstdint>

#include "platform/runtime/console_state.h"
#include "soundsetup/sound_config.h"

namespace shell {

struct FlowState {
  soundsetup::SoundCardConfig config{};  // filled by LoadSoundConfig, handed to KitInit
  uint16_t TickCount = 0;                // 120 per second during the intro, wraps
  int16_t second_counter = 0;            // units of 120 ticks taken by the current intro wait
  platform::ExitProcedure saved_exit = nullptr;
};

extern FlowState flow;

// The start-up steps of every module, then RunMagazine: the whole program.
void MagazineProgram();
void RunMagazine();
// The timer callback of the intro.
void IntroTick();

}  // namespace shell
