/*
 * Assigns a newly initialised value to each listed global, so that a second run in one process
 * sees nothing of the first. A new module-level variable has to be added to the list, or it keeps
 * its value from run to run.
 */
#include "app/program_image.h"

#include "music/kit.h"
#include "music/module_format/loader.h"
#include "music/processor_check.h"
#include "music/timer.h"
#include "music/vu_meters.h"
#include "screen/ansi.h"
#include "screen/effects.h"
#include "screen/pictures/pictures.h"
#include "shell/article_viewer.h"
#include "shell/magazine_file.h"
#include "shell/program_flow.h"
#include "shell/shell_state.h"
#include "soundsetup/sound_setup.h"

namespace app {

void LoadFreshProgramImage() {
  screen::ansi = {};
  screen::effects = {};
  screen::pictures = {};
  soundsetup::sound_setup = {};
  music::kit = {};
  music::loader = {};
  music::heap = {};
  music::timer = {};
  music::vu = {};
  shell::state = {};
  shell::flow = {};
  shell::SectionIndex = {};
  shell::viewer = {};
}

}  // namespace app
