/*
 * Carries the program from start to exit: issue file, sound and module, intro, menus, fade-out.
 * RunMagazine runs these stages in order, and they share `state` for the choice, key, volume and
 * module, and `flow` for the timing and the saved exit handler. The timer drives the music
 * throughout, first through IntroTick, which also counts ticks for the intro's waits, and then
 * through the kit's poll alone. StartMusic must therefore come before Intro, and Shutdown after
 * the menus.
 */
#include "shell/program_flow.h"

#include "music/kit.h"
#include "music/module_format/loader.h"
#include "music/processor_check.h"
#include "music/timer.h"
#include "music/vu_meters.h"
#include "platform/platform.h"
#include "platform/runtime/console.h"
#include "platform/runtime/program_image.h"
#include "platform/runtime/text_file.h"
#include "screen/ansi.h"
#include "screen/effects.h"
#include "screen/pictures/pictures.h"
#include "screen/text_screen.h"
#include "shell/article_viewer.h"
#include "shell/issue.h"
#include "shell/magazine_file.h"
#include "shell/main_menu.h"
#include "shell/section_menu.h"
#include "shell/shell_state.h"
#include "soundsetup/sound_setup.h"

namespace shell {

FlowState flow;
namespace {
[[maybe_unused]] const bool flow_in_image = platform::ModuleState(flow);
}  // namespace

namespace {
// Equal to the intro's timer rate, so one unit lasts one second while IntroTick is the callback.
constexpr uint16_t kTicksPerUnit = 120;
constexpr uint16_t kIntroRateHz = 120;
constexpr uint16_t kMenuRateHz = 80;
constexpr const char* kModuleFileName = "Molvane2.DSM";

// Gives null for a code not listed; ShowStartupFailure then clears the screen and prints no
// message.
const char* ModuleErrorMessage(uint16_t error) {
  switch (error) {
    case music::kModuleNoMemory: return "Not enough system memory.";
    case music::kModuleNoCardMemory: return "Not enough card memory.";
    case music::kModuleNotFound: return "File not found.";
    case music::kModuleBadFormat: return "Invalid file format.";
    case music::kModuleDamaged: return "File damaged.";
    default: return nullptr;
  }
}

// A start-up failure: the message centred on row 1, the prompt back at row 8.
void ShowStartupFailure(const char* message) {
  screen::ClearScreenMemory();
  screen::SetCursorPos(1, 1);
  platform::TextColor(7);
  if (message) screen::ShowErrorLine(message, 1);
  screen::SetCursorPos(1, 8);
}

// On any end of the program, the timer and the sound kit are released: the normal road has
// done so already, the run-time error report of the magazine file has not.
void ReleaseTimerAndKit() {
  // The earlier handler is put back first, so that this one is no longer the installed handler
  // while the rest runs.
  platform::ExitProc() = flow.saved_exit;
  music::TimerStop();
  music::KitDone();
}

// Waits until `units` times 120 ticks have been taken from TickCount. The original spins on
// the count; here the processor halts until the next interrupt instead.
void WaitTickUnits(int16_t units) {
  // Only the unit counter is cleared. Ticks gathered before the call still count, and the
  // remainder is kept: with 250 ticks waiting, two units pass at once and 10 ticks stay. IntroTick
  // must be the timer callback, since nothing else raises TickCount and the wait would not end.
  flow.second_counter = 0;
  do {
    if (flow.TickCount >= kTicksPerUnit) {
      flow.TickCount = static_cast<uint16_t>(flow.TickCount - kTicksPerUnit);
      ++flow.second_counter;
    } else {
      platform::WaitForInterrupt();
    }
  } while (flow.second_counter != units);
}

void StartMusic() {
  platform::Assign(state.MagazineFile, kMagazineFileName);
  screen::HideCursor();
  state.MusicPlaying = false;
  state.MusicVolume = 255;
  // The setup runs before its configuration is loaded, and KitInit needs that configuration.
  soundsetup::RunSoundSetup();
  soundsetup::LoadSoundConfig(flow.config);
  // A true result from KitInit means failure.
  if (music::KitInit(flow.config)) {
    ShowStartupFailure("Error Initializing the Sound System.");
    platform::Halt(0);
  }
  state.module = music::LoadModule(kModuleFileName, 0);
  if (!state.module) {
    ShowStartupFailure(ModuleErrorMessage(music::loader.ModuleError));
    // The kit is already running at this point, unlike in the failure above, so it is shut down
    // before the halt.
    music::KitDone();
    platform::Halt(0);
  }
  music::KitSetVoices(6, state.module->Song.Amplification);
  for (uint16_t v = 0; v < 4; ++v) music::KitSetVoicePan(v, 164);
  music::KitPlayMusic(state.module);
  music::TimerStart();
  music::TimerSetRate(kIntroRateHz);
  // From here on the ticks count and the music is polled. The fades at the start of Intro thus
  // already use up part of its first wait.
  music::TimerSetCallback(&IntroTick);
}

void Intro() {
  screen::FadeOut(10);
  screen::ClearScreenMemory();
  screen::ShowPicture(screen::TitlePicture(), 1, 1);
  screen::FadeIn(35);
  WaitTickUnits(3);
  platform::Delay(1200);
  screen::FlashBackgroundUp(63);
  screen::FlashBackgroundDown(63);
  platform::Delay(100);
  screen::FlashBackgroundUp(63);
  screen::FlashBackgroundDown(21);
  platform::Delay(100);
  screen::FlashBackgroundUp(21);
  screen::ClearScreenMemory();
  screen::ShowPicture(screen::IntroLogoPicture(), 1, 1);
  screen::FlashBackgroundDown(1);
  WaitTickUnits(8);
  platform::Delay(700);
  // The menus poll the kit directly at a lower rate. TickCount stands still after this, so
  // WaitTickUnits can no longer be used; what follows is timed by Delay and the flashes.
  music::TimerSetRate(kMenuRateHz);
  music::TimerSetCallback(&music::KitPoll);
  for (int i = 0; i < 4; ++i) {
    screen::FlashBackgroundUp(63);
    screen::FlashBackgroundDown(63);
  }
  screen::FlashBackgroundUp(63);
  screen::ClearScreenMemory();
  screen::FlashBackgroundDown(1);
}

// Main menu, section menus and articles until the reader leaves.
void MainLoop() {
  // One round of the outer loop shows the main menu; the inner loop goes between a section's menu
  // and its articles without returning there.
  for (;;) {
    platform::TextMode();
    screen::HideCursor();
    screen::FlushKeyboard();
    screen::SetScrollLine(400);
    music::VuMetersOn();
    screen::ShowPicture(screen::MainMenuPicture(), 1, 1);
    screen::ScrollPictureUp();
    MainMenu();
    screen::ScrollPictureDown();
    music::VuMetersOff();
    for (;;) {
      screen::FadeOut(20);
      screen::SetTextMode80x28();
      screen::SetScrollLine(448);
      // Reached after the main menu and again after each article, so an Esc left in LastKey by
      // either one ends the program's loop. It also keeps the exit choice away from the section
      // lookup below.
      if (state.MenuChoice == kExitChoice || state.LastKey == kKeyEsc) return;
      screen::ShowPicture(screen::SectionMenuPicture(), 1, 1);
      screen::ScrollPictureUp();
      screen::HideCursor();
      const IssueSection& section = issue.sections[state.MenuChoice - 1];
      // ReadSectionIndex takes its section from these two fields, so they must be set before the
      // call.
      state.SectionName = section.SectionName;
      state.SectionItemCount = section.SectionItemCount;
      ReadSectionIndex();
      SectionMenu();
      // Esc in the section menu goes back to the main menu, which the outer loop sets up from
      // scratch.
      if (state.LastKey == kKeyEsc) break;
      ViewArticle();
    }
  }
}

void Shutdown() {
  music::VuMetersOff();
  screen::FadeOut(30);
  screen::ClearScreenMemory();
  platform::TextMode();
  screen::HideCursor();
  screen::FadeOut(0);
  screen::FlashBackgroundUp(63);
  screen::ShowPicture(screen::ExitPicture(), 1, 1);
  screen::FlashBackgroundDown(1);
  screen::FadeIn(30);
  state.MusicVolume = 255;
  // Fades the music from 255 to 0 in steps of 1 with 15 ms after each, about 3.8 seconds in all.
  // The test sits after the volume is set, so that 0 reaches the kit too.
  for (;;) {
    music::KitSetMusicVolume(static_cast<uint8_t>(state.MusicVolume));
    platform::Delay(15);
    if (state.MusicVolume == 0) break;
    --state.MusicVolume;
  }
  screen::SetCursorPos(1, 20);
  screen::ShowCursor();
  // The music stops before its module is freed, because the timer is still polling the kit. The
  // timer in turn stops before the kit is shut down.
  music::KitStopMusic();
  music::FreeModule(state.module);
  state.module = nullptr;
  music::TimerStop();
  music::RestoreClockFromRtc();
  music::KitDone();
}
}  // namespace

// The timer callback during the intro: it counts for WaitTickUnits and keeps the music going while
// that function waits.
void IntroTick() {
  ++flow.TickCount;
  music::KitPoll();
}

void RunMagazine() {
  // The handler is hooked in before anything can halt, and the old one is kept so that
  // ReleaseTimerAndKit can restore it.
  flow.saved_exit = platform::ExitProc();
  platform::ExitProc() = &ReleaseTimerAndKit;
  // An issue file that is there but cannot be used ends the start as a damaged module does;
  // with none, the program's own words and pictures show.
  std::string fault;
  // True means failure here; a missing issue file returns false and the start goes on.
  if (LoadIssue(fault)) {
    ShowStartupFailure("Issue file damaged.");
    platform::Halt(0);
  }
  StartMusic();
  Intro();
  MainLoop();
  Shutdown();
  platform::Halt(0);
}

void MagazineProgram() {
  music::VuHookInstall();
  music::CheckProcessor();
  soundsetup::SoundSetupInit();
  screen::AnsiInit();
  RunMagazine();
}

}  // namespace shell
