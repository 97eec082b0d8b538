// State of the run-time library's console and program end: one instance, in the program image.
#pragma once

#include <cstdint>

namespace platform {

using ExitProcedure = void (*)();

struct ConsoleState {
  // The one current attribute of console output and of the ANSI writer.
  uint8_t CurrentAttr = 0x07;
  // The second code of an extended key, held between two reads.
  uint8_t held_scan_code = 0;
  // Head of the chain of exit procedures; each one puts back the one it replaced.
  ExitProcedure ExitProc = nullptr;
  int ExitCode = 0;
};

}  // namespace platform
