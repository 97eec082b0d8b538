// Try-out of the terminal front-end: coloured text, box drawing, a blinking word, the
// hardware cursor and a palette fade, on a machine that runs on the real clock. Keys show
// their BIOS codes; S slides the main menu picture in and, at the next key, out again;
// Esc ends, Ctrl+C ends with 130. Option: --colours=16|256|24.
#include <cstdio>
#include <cstring>
#include <string>

#include "frontends/terminal/colour_depth.h"
#include "frontends/terminal/terminal_frontend.h"
#include "frontends/terminal/terminal_session.h"
#include "platform/bios/bios.h"
#include "platform/runtime/console.h"
#include "platform/platform.h"
#include "screen/pictures/pictures.h"

namespace {

using namespace platform;

// Column and row count from 1, and a row is 80 cells of a character byte and an attribute byte:
// column 5, row 4 starts at 3 * 160 + 4 * 2 = 488. Nothing is clipped, so a text too long for its
// row runs on into the next.
void WriteAt(int column, int row, uint8_t attr, const char* text) {
  uint8_t* cell = ScreenMemory() + (row - 1) * 160 + (column - 1) * 2;
  for (; *text; ++text, cell += 2) {
    cell[0] = static_cast<uint8_t>(*text);
    cell[1] = attr;
  }
}

void DrawScreen() {
  TextMode();
  for (int c = 0; c < 16; ++c) {
    TextColor(static_cast<uint8_t>(c));
    TextBackground(static_cast<uint8_t>(c < 8 ? 0 : 1));
    bios::SetCursorPosition(0, 1, static_cast<uint8_t>(4 + c * 4));
    Write("Abc");
  }
  WriteAt(5, 4, 0x1F, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  WriteAt(5, 5, 0x1F, "\xBA Terminal front-end \xBA");
  WriteAt(5, 6, 0x1F, "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  WriteAt(5, 8, 0x07, "Shades: \xB0\xB0\xB1\xB1\xB2\xB2\xDB\xDB  blocks: \xDC\xDF\xDD\xDE  faces: \x01\x02\x03\x04\x05\x06");
  // Bit 7 of the attribute makes the cell blink; the rest is ink 14 on paper 0.
  WriteAt(5, 10, 0x8E, "Blinking");
  WriteAt(15, 10, 0x04, "This red line fades through the DAC.");
  WriteAt(5, 12, 0x0A, "Press keys to see their codes; S slides a picture; Esc ends, Ctrl+C: 130.");
  bios::SetCursorShape(0x0506);
  // Counted from 0, so this is the cell where ShowKey starts its line, column 5 of row 14.
  bios::SetCursorPosition(0, 13, 4);
}

// Both numbers are padded to three digits, the most a byte needs, so each line has the same length
// and covers the one before.
void ShowKey(uint8_t character, uint8_t scan) {
  char line[40];
  std::snprintf(line, sizeof line, "Key: character %3u scan %3u   ", character, scan);
  WriteAt(5, 14, 0x0F, line);
}

// The wait for a key blocks, so the fade stands still meanwhile. That key is dropped: Esc here
// only slides the picture out and does not end the demo.
void SlidePicture() {
  screen::SetScrollLine(400);
  screen::ShowPicture(screen::MainMenuPicture, 1, 1);
  screen::ScrollPictureUp();
  bios::ReadKeyWord();
  screen::ScrollPictureDown();
  DrawScreen();
}

void Demo() {
  DrawScreen();
  int level = 0, step = 1;
  for (;;) {
    // Colour 4 shows DAC register 4: ramp its red component up and down.
    PortOut8(platform::kDacWriteIndexPort, 4);
    // The DAC takes red, green and blue in turn and then steps to the next register, so the index
    // is written again on every round.
    PortOut8(platform::kDacDataPort, static_cast<uint8_t>(level));
    PortOut8(platform::kDacDataPort, 0);
    PortOut8(platform::kDacDataPort, 0);
    level += step;
    // The step turns at both ends: 62, 63, 62 and 1, 0, 1. The level thus stays within the DAC's
    // six bits.
    if (level == 63 || level == 0) step = -step;
    Delay(20);
    // Empties the key queue before the next fade step; asking first keeps ReadKeyWord from
    // blocking the fade.
    while (bios::KeyWaiting()) {
      const uint16_t word = bios::ReadKeyWord();
      if ((word & 0xFF) == 27) return;
      if ((word & 0xFF) == 's' || (word & 0xFF) == 'S') {
        SlidePicture();
        continue;
      }
      ShowKey(static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace frontends::terminal;
  std::optional<ColourDepth> forced;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--colours=", 10) == 0) forced = ParseColourDepth(argv[i] + 10);
    // Empty after an unknown first argument, and also after a depth that does not parse, even if
    // an earlier one did.
    if (!forced) {
      std::fprintf(stderr, "usage: molvane2-termdemo [--colours=16|256|24]\n");
      return 2;
    }
  }
  RealClock clock;
  Machine machine(clock);
  Bind(machine);
  TerminalSession session;
  if (!session.Enter(STDIN_FILENO, STDOUT_FILENO)) {
    std::fprintf(stderr, "molvane2-termdemo: standard input is not a terminal\n");
    return 1;
  }
  // Declared last, so it is destroyed before the session, machine and clock.
  TerminalFrontend frontend(machine, DetectColourDepth(AnnouncementFromEnvironment(), forced), STDIN_FILENO,
                            STDOUT_FILENO);
  frontend.UseForWaits(clock);
  const int code = RunProgram(&Demo);
  TerminalSession::Restore();
  return code;
}
