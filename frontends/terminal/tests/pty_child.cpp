// Run by the pty test inside a pseudo-terminal: draws a known screen through the terminal
// front-end on the real clock and logs every BIOS key word it reads as "character,scan" lines to the
// file named by its argument; after a 't' also the model's time in milliseconds as "time,MS";
// F12's screenshot requests as "shot" (and a note in the title). 'e' writes a line to
// standard error as a library would. Esc ends normally; '!' crashes (abort) to test the way
// back; in a build with AddressSanitizer 'a' reads freed memory, which it reports and ends.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "frontends/terminal/terminal_frontend.h"
#include "frontends/terminal/terminal_session.h"
#include "platform/bios/bios.h"
#include "platform/bound_machine.h"
#include "platform/platform.h"
#include "platform/runtime/console.h"

namespace {

std::FILE* key_log = nullptr;

void TestProgram() {
  using namespace platform;
  TextMode();
  TextColor(14);
  TextBackground(1);
  Write("MOLVANE PTY TEST");
  ScreenMemory()[2 * 80 * 2] = 0xC9;  // a box corner on row 3
  ScreenMemory()[2 * 80 * 2 + 1] = 0x0B;
  bios::SetCursorPosition(0, 4, 2);
  for (;;) {
    const uint16_t word = bios::ReadKeyWord();
    const unsigned c = word & 0xFF, scan = word >> 8;
    std::fprintf(key_log, "%u,%u\n", c, scan);
    if (c == 't') std::fprintf(key_log, "time,%lld\n", static_cast<long long>(MachineTime() / kNsPerMs));
    std::fflush(key_log);
    if (c == 'e') std::fputs("a library's message\n", stderr);
    if (c == '!') std::abort();
#ifdef __SANITIZE_ADDRESS__
    if (c == 'a') {
      volatile char* freed = new char[16];
      delete[] freed;
      std::fprintf(key_log, "read %d\n", freed[3]);
    }
#endif
    if (c == 27) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace frontends::terminal;
  if (argc != 2 || !(key_log = std::fopen(argv[1], "w"))) return 2;
  platform::RealClock clock;
  platform::Machine machine(clock);
  platform::Bind(machine);
  TerminalSession session;
  if (!session.Enter(STDIN_FILENO, STDOUT_FILENO)) return 3;
  TerminalFrontend frontend(machine, ColourDepth::kTrueColour, STDIN_FILENO, STDOUT_FILENO);
  frontend.OnScreenshotKey([&frontend] {
    std::fputs("shot\n", key_log);
    std::fflush(key_log);
    frontend.ShowNote("saved molvane2-test.png");
  });
  frontend.UseForWaits(clock);
  const int code = platform::RunProgram(&TestProgram);
  TerminalSession::Restore();
  return code;
}
