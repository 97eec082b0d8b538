// molvane2: the magazine, in this terminal by default, or headless from a key script.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "app/headless.h"
#include "app/issue_files.h"
#include "app/terminal_host.h"
#include "app/window_host.h"

namespace {
constexpr const char* kUsage =
    "usage: molvane2 [--colours 16|256|24] [COMMON]\n"
    "       molvane2 --window [--scale N] [--4x3] [--fullscreen] [COMMON]\n"
    "       molvane2 --headless SCRIPT [--final-text FILE] [--final-shot FILE] [COMMON]\n"
    "COMMON: [--issue DIR] [--setup | --no-sound] [--wav FILE] [--shots DIR] [--verbose]\n"
    "\n"
    "Molvane issue #2, an electronic magazine. The terminal must be at least 80x25, and\n"
    "80x28 for the section menus.\n"
    "Keys: Up/Down choose, Enter opens. Esc in the main menu ends the magazine, Esc in a\n"
    "  section menu goes back to the main menu, Esc in an article ends the magazine (Enter\n"
    "  there goes back to the section menu), Esc in the sound setup does nothing. In an\n"
    "  article Up/Down, PgUp/PgDn, Home/End scroll; in the main menu F1 help, Ctrl+P\n"
    "  pause (any key ends the help and the pause), p/s play/stop the music, [ and ] the\n"
    "  volume. F12 saves a screenshot, Ctrl+L redraws the terminal, Ctrl+Z stops the\n"
    "  magazine (fg brings it back), Ctrl+C ends it at once.\n"
    "  Tab hurries the waits (the intro, the fades, the goodbye), Tab again gives them\n"
    "  their own pace (a headless run never waits: Tab there is the PC's key).\n"
    "\n"
    "  --issue DIR         the directory of Molvane2.Dat and Molvane2.DSM (otherwise the\n"
    "                      current directory, the program's, then PREFIX/share/molvane2)\n"
    "  --setup             ask the sound setup again and write SOUND.CFG anew\n"
    "  --no-sound          card None for this run; SOUND.CFG stays as it is\n"
    "  --wav FILE          write what is heard (headless: everything the card played)\n"
    "  --shots DIR         where F12 puts its screenshots (default: the current directory)\n"
    "  --verbose           also what the sound libraries say (ALSA, PulseAudio) on stderr\n"
    "  --colours N         in the terminal: force 16, 256 or 24-bit colour\n"
    "  --window            in a window that looks like the VGA screen (Alt+Enter: full\n"
    "                      screen; the mouse wheel scrolls an article)\n"
    "  --scale N           with --window: N times 720x400 (default, and at most: the largest\n"
    "                      that fits the screen)\n"
    "  --4x3               with --window: stretched to 4:3 as a VGA monitor showed it\n"
    "  --fullscreen        with --window: start on the whole screen\n"
    "  --headless SCRIPT   run in the model on the virtual clock, driven by a key script\n"
    "                      (lines: wait MS, key NAME, type TEXT, shot FILE.png, text FILE.txt)\n"
    "  --final-text FILE   with --headless: the last screen as text when the program ends\n"
    "  --final-shot FILE   with --headless: the last screen as PNG when the program ends\n"
    "  -h, --help, --version\n"
    "\n"
    "SOUND.CFG is kept beside the issue's files when that directory is writable and not\n"
    "the installed one, else in $XDG_CONFIG_HOME/molvane2 (~/.config/molvane2).\n"
    "In the terminal, standard input and output must be the terminal, and TERM a kind that\n"
    "can place the cursor; otherwise use --window or --headless.\n"
    "Exit codes: the magazine's own (0 after a normal end or a start-up failure it shows),\n"
    "1 no terminal, no window or no issue files, 2 a bad option or script, 124 the script\n"
    "ended first, 130 Ctrl+C, 128+N signal N.\n";

// A bad command line: one line, and where to read more.
int Usage(const std::string& message) {
  std::fprintf(stderr, "molvane2: %s (try molvane2 --help)\n", message.c_str());
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  app::HeadlessOptions headless;
  app::TerminalOptions terminal;
  app::ReaderOptions reader;
  frontends::window::WindowOptions window;
  std::string issue;
  bool is_headless = false, is_window = false, setup = false, no_sound = false;
  std::string window_option;    // the first option given that only a window takes
  std::string terminal_option;  // the same for the terminal
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::puts("molvane2 " MOLVANE_VERSION);
      return 0;
    } else if (arg == "--headless") {
      if (!value(headless.script)) return Usage("--headless needs a script");
      is_headless = true;
    } else if (arg == "--wav") {
      if (!value(reader.wav)) return Usage("--wav needs a file name");
    } else if (arg == "--final-text") {
      if (!value(headless.final_text)) return Usage("--final-text needs a file name");
    } else if (arg == "--final-shot") {
      if (!value(headless.final_shot)) return Usage("--final-shot needs a file name");
    } else if (arg == "--issue") {
      if (!value(issue)) return Usage("--issue needs a directory");
    } else if (arg == "--shots") {
      std::error_code error;
      if (!value(reader.shots) || !std::filesystem::is_directory(reader.shots, error))
        return Usage("--shots needs an existing directory");
    } else if (arg == "--verbose") {
      reader.verbose = true;
    } else if (arg == "--setup") {
      setup = true;
    } else if (arg == "--no-sound") {
      no_sound = true;
    } else if (arg == "--window") {
      is_window = true;
    } else if (arg == "--scale") {
      std::string n;
      if (!value(n) || (window.scale = std::atoi(n.c_str())) < 1 || window.scale > 8)
        return Usage("--scale takes a whole number from 1 to 8");
      if (window_option.empty()) window_option = arg;
    } else if (arg == "--4x3") {
      window.four_by_three = true;
      if (window_option.empty()) window_option = arg;
    } else if (arg == "--fullscreen") {
      window.fullscreen = true;
      if (window_option.empty()) window_option = arg;
    } else if (arg == "--colours") {
      std::string depth;
      if (!value(depth) || !(terminal.colours = frontends::terminal::ParseColourDepth(depth)))
        return Usage("--colours takes 16, 256 or 24");
      if (terminal_option.empty()) terminal_option = arg;
    } else {
      return Usage("unknown option " + std::string(arg));
    }
  }
  if (setup && no_sound) return Usage("--setup and --no-sound exclude each other");
  if (is_headless && is_window) return Usage("--headless and --window exclude each other");
  if (!is_headless && (!headless.final_text.empty() || !headless.final_shot.empty()))
    return Usage("--final-text and --final-shot go with --headless");
  if (!is_window && !window_option.empty()) return Usage(window_option + " goes with --window");
  if ((is_window || is_headless) && !terminal_option.empty())
    return Usage(terminal_option + " goes with the terminal, not --window or --headless");
  reader.sound = setup      ? app::SoundChoice::kSetUpAgain
                 : no_sound ? app::SoundChoice::kNone
                            : app::SoundChoice::kAsSetUp;

  std::string error;
  const auto directories = app::FindIssue(app::PlacesOfThisProcess(issue), &error);
  if (!directories) {
    std::fprintf(stderr, "molvane2: %s\n", error.c_str());
    return 1;
  }
  reader.directories = *directories;
  if (is_headless) return app::RunHeadless(headless, reader);
  if (is_window) return app::RunInWindow(reader, window);
  return app::RunInTerminal(reader, terminal);
}
