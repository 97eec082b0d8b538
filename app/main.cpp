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
// Printed by --help as it stands. The option names are spelt again in the three Read functions
// below, so a new option needs its text here and its branch there; the exit codes 1 and 2 named at
// the end come from main and Usage.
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
  // The message goes through %s because it can hold text from the command line, where a percent
  // sign would otherwise be read as a format.
  std::fprintf(stderr, "molvane2: %s (try molvane2 --help)\n", message.c_str());
  // Not negative, so the Read functions and CheckCombination can hand it on as an exit code
  // without its being taken for kTaken or kNotMine.
  return 2;
}

// What the command line asks for.
struct CommandLine {
  app::HeadlessOptions headless;
  app::TerminalOptions terminal;
  app::ReaderOptions reader;
  frontends::window::WindowOptions window;
  // As typed, and empty when --issue was not given; main passes it through PlacesOfThisProcess
  // before the search.
  std::string issue;
  // Setup and no_sound stay two flags until CheckCombination has run, so that giving both can be
  // refused; main then folds them into one SoundChoice.
  bool is_headless = false, is_window = false, setup = false, no_sound = false;
  // Kept by name so that the error can quote it; empty means that no such option was given.
  std::string window_option;    // the first option given that only a window takes
  std::string terminal_option;  // the same for the terminal
};

// The arguments and the one being read; Value takes the next as the current option's value.
struct Arguments {
  int argc;
  char** argv;
  // Starts at 1 because argv[0] is the program's own name.
  int i = 1;
  // Leaves i on the value, and main's loop then steps past it: with "--wav out.wav" at i = 1,
  // Value moves i to 2 and the loop goes on at 3. The next argument is taken whatever it looks
  // like. At the end of the line it returns false, with out and i unchanged.
  bool Value(std::string& out) {
    if (i + 1 >= argc) return false;
    out = argv[++i];
    return true;
  }
};

// What reading one option gives: kNotMine (another reader's), kTaken, or the exit code to end with.
constexpr int kNotMine = -2;
// Both marks are negative to stay apart from the exit codes 0 and 2 that the Read functions also
// return.
constexpr int kTaken = -1;

// The options that end the program at once or only set a flag.
int ReadFlagOption(std::string_view arg, CommandLine& line) {
  // Help and version end the run where they stand: later arguments are not read and the
  // combination is not checked, but a bad option before them has already ended the program with 2.
  if (arg == "--help" || arg == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (arg == "--version") {
    // The two pieces join at compile time, so MOLVANE_VERSION has to be defined as a string
    // literal.
    std::puts("molvane2 " MOLVANE_VERSION);
    return 0;
  }
  if (arg == "--verbose") {
    line.reader.verbose = true;
  } else if (arg == "--setup") {
    line.setup = true;
  } else if (arg == "--no-sound") {
    line.no_sound = true;
  } else {
    return kNotMine;
  }
  return kTaken;
}

// The options that name a file or a directory.
int ReadPathOption(std::string_view arg, Arguments& args, CommandLine& line) {
  // This flag, not the script's name, is what later selects the headless run, and it is set only
  // once the value has been taken.
  if (arg == "--headless") {
    if (!args.Value(line.headless.script)) return Usage("--headless needs a script");
    line.is_headless = true;
  } else if (arg == "--wav") {
    if (!args.Value(line.reader.wav)) return Usage("--wav needs a file name");
  } else if (arg == "--final-text") {
    if (!args.Value(line.headless.final_text)) return Usage("--final-text needs a file name");
  } else if (arg == "--final-shot") {
    if (!args.Value(line.headless.final_shot)) return Usage("--final-shot needs a file name");
  } else if (arg == "--issue") {
    if (!args.Value(line.issue)) return Usage("--issue needs a directory");
  } else if (arg == "--shots") {
    std::error_code error;
    // The screenshot directory is checked at once, unlike the other paths here, which are only
    // stored. The error_code form of is_directory returns false instead of throwing, so a missing
    // directory and one that cannot be examined both end in the usage error.
    if (!args.Value(line.reader.shots) || !std::filesystem::is_directory(line.reader.shots, error))
      return Usage("--shots needs an existing directory");
  } else {
    return kNotMine;
  }
  return kTaken;
}

// The options of the window and of the terminal, each remembered for the check that it fits.
int ReadDisplayOption(std::string_view arg, Arguments& args, CommandLine& line) {
  // Returns early because --window selects the display itself; only the options that depend on it
  // are remembered in window_option.
  if (arg == "--window") {
    line.is_window = true;
    return kTaken;
  }
  if (arg == "--colours") {
    std::string depth;
    // Assigns and tests in one step: the parsed depth goes into the optional, and an empty result
    // is refused.
    if (!args.Value(depth) || !(line.terminal.colours = frontends::terminal::ParseColourDepth(depth)))
      return Usage("--colours takes 16, 256 or 24");
    // Only the first is kept, as one name is enough for the message in CheckCombination.
    if (line.terminal_option.empty()) line.terminal_option = arg;
    return kTaken;
  }
  if (arg == "--scale") {
    std::string n;
    // The range test also catches text: atoi gives 0 for a word such as "big", which fails the
    // test for less than 1 just as "0" and "-2" do.
    if (!args.Value(n) || (line.window.scale = std::atoi(n.c_str())) < 1 || line.window.scale > 8)
      return Usage("--scale takes a whole number from 1 to 8");
  } else if (arg == "--4x3") {
    line.window.four_by_three = true;
  } else if (arg == "--fullscreen") {
    line.window.fullscreen = true;
  } else {
    return kNotMine;
  }
  // Reached by --scale, --4x3 and --fullscreen alone, since the branches above have returned.
  if (line.window_option.empty()) line.window_option = arg;
  return kTaken;
}

// Options that do not go together: the usage error, or kTaken when they all fit.
int CheckCombination(const CommandLine& line) {
  // The checks run in this order and the first conflict found is the one reported.
  if (line.setup && line.no_sound) return Usage("--setup and --no-sound exclude each other");
  if (line.is_headless && line.is_window) return Usage("--headless and --window exclude each other");
  if (!line.is_headless && (!line.headless.final_text.empty() || !line.headless.final_shot.empty()))
    return Usage("--final-text and --final-shot go with --headless");
  // For example, "--scale 2" without --window gives "--scale goes with --window", and so it does
  // beside --headless.
  if (!line.is_window && !line.window_option.empty()) return Usage(line.window_option + " goes with --window");
  if ((line.is_window || line.is_headless) && !line.terminal_option.empty())
    return Usage(line.terminal_option + " goes with the terminal, not --window or --headless");
  return kTaken;
}
}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  // Each pass handles one option; Value advances the same index when the option has a value, so
  // values are never looked at as options.
  for (Arguments args{argc, argv}; args.i < argc; ++args.i) {
    const std::string_view arg = argv[args.i];
    // The readers are asked in turn, each only while the one before answered kNotMine. An option
    // that all three decline is unknown.
    int read = ReadFlagOption(arg, line);
    if (read == kNotMine) read = ReadPathOption(arg, args, line);
    if (read == kNotMine) read = ReadDisplayOption(arg, args, line);
    if (read == kNotMine) return Usage("unknown option " + std::string(arg));
    // Anything but kTaken is by now an exit code: 0 after help or version, 2 after a usage error.
    if (read != kTaken) return read;
  }
  // Has to wait for the whole line, because options may come in any order: "--scale 2 --window" is
  // as good as the reverse.
  if (const int fault = CheckCombination(line); fault != kTaken) return fault;
  app::ReaderOptions& reader = line.reader;
  // Testing setup first hides nothing, as both flags together were refused above.
  reader.sound = line.setup      ? app::SoundChoice::kSetUpAgain
                 : line.no_sound ? app::SoundChoice::kNone
                                 : app::SoundChoice::kAsSetUp;

  std::string error;
  // The search comes before any host starts, so a failure is told on an untouched terminal. The
  // error text is used only when no directory was found.
  const auto directories = app::FindIssue(app::PlacesOfThisProcess(line.issue), &error);
  if (!directories) {
    std::fprintf(stderr, "molvane2: %s\n", error.c_str());
    return 1;
  }
  // All three runs take the directories from the reader options, so they are filled in before the
  // choice below.
  reader.directories = *directories;
  if (line.is_headless) return app::RunHeadless(line.headless, reader);
  if (line.is_window) return app::RunInWindow(reader, line.window);
  return app::RunInTerminal(reader, line.terminal);
}
