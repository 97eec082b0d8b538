// molvane2: the magazine, in this terminal by default, or headless from a key script.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "app/headless.h"
#include "app/terminal_host.h"
#include "app/window_host.h"

namespace {
constexpr const char* kUsage =
    "usage: molvane2 [--colours 16|256|24]\n"
    "       molvane2 --window [--scale N] [--4x3] [--fullscreen]\n"
    "       molvane2 --headless SCRIPT [--wav FILE] [--final-text FILE] [--final-shot FILE]\n"
    "\n"
    "Molvane issue #2, run from the directory that holds Molvane2.Dat and Molvane2.DSM.\n"
    "  --headless SCRIPT   run in the model on the virtual clock, driven by a key script\n"
    "                      (lines: wait MS, key NAME, type TEXT, shot FILE.png, text FILE.txt)\n"
    "  --wav FILE          with --headless: write everything the sound card played\n"
    "  --final-text FILE   with --headless: the last screen as text when the program ends\n"
    "  --final-shot FILE   with --headless: the last screen as PNG when the program ends\n"
    "  --colours N         in the terminal: force 16, 256 or 24-bit colour\n"
    "  --window            in a window that looks like the VGA screen (Alt+Enter: full screen)\n"
    "  --scale N           with --window: N times 720x400 (default: the largest that fits)\n"
    "  --4x3               with --window: stretched to 4:3 as a VGA monitor showed it\n"
    "  --fullscreen        with --window: start on the whole screen\n"
    "  --help, --version\n";

int Usage(const char* message) {
  std::fprintf(stderr, "molvane2: %s\n%s", message, kUsage);
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  app::HeadlessOptions headless;
  app::TerminalOptions terminal;
  frontends::window::WindowOptions window;
  bool is_headless = false, is_window = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::puts("molvane2 " MOLVANE_VERSION);
      return 0;
    } else if (arg == "--headless") {
      if (!value(headless.script)) return Usage("--headless needs a script");
      is_headless = true;
    } else if (arg == "--wav") {
      if (!value(headless.wav)) return Usage("--wav needs a file name");
    } else if (arg == "--final-text") {
      if (!value(headless.final_text)) return Usage("--final-text needs a file name");
    } else if (arg == "--final-shot") {
      if (!value(headless.final_shot)) return Usage("--final-shot needs a file name");
    } else if (arg == "--window") {
      is_window = true;
    } else if (arg == "--scale") {
      std::string n;
      if (!value(n) || (window.scale = std::atoi(n.c_str())) < 1 || window.scale > 8)
        return Usage("--scale takes a whole number from 1 to 8");
    } else if (arg == "--4x3") {
      window.four_by_three = true;
    } else if (arg == "--fullscreen") {
      window.fullscreen = true;
    } else if (arg == "--colours") {
      std::string depth;
      if (!value(depth) || !(terminal.colours = frontends::terminal::ParseColourDepth(depth)))
        return Usage("--colours takes 16, 256 or 24");
    } else {
      return Usage(("unknown option " + std::string(arg)).c_str());
    }
  }
  if (is_headless) return app::RunHeadless(headless);
  if (!headless.wav.empty() || !headless.final_text.empty() || !headless.final_shot.empty())
    return Usage("--wav, --final-text and --final-shot go with --headless");
  if (is_window) return app::RunInWindow(window);
  return app::RunInTerminal(terminal);
}
