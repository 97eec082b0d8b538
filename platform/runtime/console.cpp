/*
 * Writes text straight into screen memory, drives the speaker and keyboard, and ends programs on
 * the bound machine. One ConsoleState carries the attribute, a held scan code, the exit procedure
 * and the exit code between calls. Halt and RunError run the exit chain and throw ProgramEnd,
 * which RunProgram turns into a return value, so both rely on RunProgram being further up the
 * stack.
 */
#include "platform/runtime/console.h"

#include <cmath>
#include <string>

#include "platform/bound_machine.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "platform/runtime/program_image.h"

namespace platform {

namespace {
constexpr int kWindowBottom = 24;  // 0-based last row of the console window

ConsoleState console;
[[maybe_unused]] const bool console_in_image = ModuleState(console);

void ScrollWindowUp() {
  uint8_t* mem = ScreenMemory();
  // Copying from the top down reads each row before it is overwritten. Rows below the window stay
  // as they are.
  for (int row = 0; row < kWindowBottom; ++row)
    for (int i = 0; i < pc::kBytesPerRow; ++i) mem[row * pc::kBytesPerRow + i] = mem[(row + 1) * pc::kBytesPerRow + i];
  for (int col = 0; col < pc::kColumns; ++col) {
    mem[kWindowBottom * pc::kBytesPerRow + col * 2] = ' ';
    mem[kWindowBottom * pc::kBytesPerRow + col * 2 + 1] = console.CurrentAttr;
  }
}

// Moves to the next line: inside the window the bottom line scrolls the window; below it
// (rows 26-28 of the 28-row mode) the cursor stops at the last row.
void LineFeed(int& row) {
  // A line feed does not lead from row 24 to row 25, so the second branch serves rows below the
  // window only when the cursor was already placed there.
  if (row == kWindowBottom) {
    ScrollWindowUp();
  } else if (row < machine().vga.rows - 1) {
    ++row;
  }
}

void RunExitChain() {
  while (ExitProcedure proc = console.ExitProc) {
    // Cleared before the call, so the procedure can install the next one, and a Halt inside it
    // goes on with the rest of the chain instead of running it again.
    console.ExitProc = nullptr;
    proc();
  }
}
}  // namespace

uint8_t& CurrentAttr() { return console.CurrentAttr; }
ExitProcedure& ExitProc() { return console.ExitProc; }

void TextMode() {
  bios::SetVideoMode(3);
  console.CurrentAttr = 0x07;
}

void TextColor(uint8_t c) {
  if (c > 15) c = static_cast<uint8_t>((c & 15) | 0x80);
  // The mask drops the old blink bit, so a colour up to 15 also stops blinking: 0x9F with colour
  // 14 becomes 0x1E.
  console.CurrentAttr = static_cast<uint8_t>((console.CurrentAttr & 0x70) | c);
}

void TextBackground(uint8_t c) {
  // Keeps blink and foreground: 0x8E with colour 1 becomes 0x9E. Colours above 7 wrap, so 9 acts
  // as 1.
  console.CurrentAttr = static_cast<uint8_t>((console.CurrentAttr & 0x8F) | ((c & 7) << 4));
}

void LowVideo() { console.CurrentAttr &= static_cast<uint8_t>(~0x08); }
void HighVideo() { console.CurrentAttr |= 0x08; }

void ClrScr() {
  uint8_t* mem = ScreenMemory();
  for (int i = 0; i <= kWindowBottom * pc::kColumns + pc::kColumns - 1; ++i) {
    mem[i * 2] = ' ';
    mem[i * 2 + 1] = console.CurrentAttr;
  }
  bios::SetCursorPosition(0, 0, 0);
}

void Write(std::string_view text) {
  const bios::CursorPosition at = bios::GetCursorPosition(0);
  // The position is kept in locals and handed to the BIOS once at the end, so during a bell's
  // delay the hardware cursor still stands where the text began.
  int row = at.row, col = at.column;
  uint8_t* mem = ScreenMemory();
  for (char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    switch (c) {
      case 7:
        Sound(800);
        Delay(100);
        NoSound();
        break;
      case 8:
        if (col > 0) --col;
        break;
      case 10: LineFeed(row); break;
      case 13: col = 0; break;
      default:
        mem[row * pc::kBytesPerRow + col * 2] = c;
        mem[row * pc::kBytesPerRow + col * 2 + 1] = console.CurrentAttr;
        // Wraps as soon as column 79 is filled, so a character in the last cell of the window
        // scrolls it at once. An 80-character line followed by WriteLn's line end therefore leaves
        // an empty row.
        if (++col == pc::kColumns) {
          col = 0;
          LineFeed(row);
        }
    }
  }
  bios::SetCursorPosition(0, static_cast<uint8_t>(row), static_cast<uint8_t>(col));
}

void WriteChar(char c) { Write(std::string_view(&c, 1)); }

void WriteNumber(long value, int width) {
  std::string digits = std::to_string(value);
  // The minus sign counts towards the width: -5 in width 4 gets two blanks.
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
  Write(digits);
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
void WriteRounded(double value, int width) { WriteNumber(std::lround(value), width); }

void WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void Delay(uint16_t ms) { machine().IdleFor(TimeNs{ms} * kNsPerMs); }

void Sound(uint16_t hz) {
  Machine& m = machine();
  m.Access(3 * kPortAccessNs);
  m.SetSpeaker(pc::Speaker{true, hz});
}

void NoSound() {
  Machine& m = machine();
  m.Access(kPortAccessNs);
  // Keeps the last frequency and clears just the on state.
  m.SetSpeaker(pc::Speaker{false, m.speaker.frequency_hz});
}

bool KeyPressed() { return console.held_scan_code != 0 || bios::KeyWaiting(); }

uint8_t ReadKey() {
  if (console.held_scan_code != 0) {
    const uint8_t code = console.held_scan_code;
    console.held_scan_code = 0;
    return code;
  }
  const uint16_t word = bios::ReadKeyWord();
  const auto character = static_cast<uint8_t>(word);
  // A key word of 0x4800 returns 0 now and 0x48 on the next call, which does not ask the BIOS.
  // KeyPressed reports the held code as a waiting key.
  if (character == 0) console.held_scan_code = static_cast<uint8_t>(word >> 8);
  return character;
}

void Halt(int exit_code) {
  // Stored before the chain runs, so exit procedures can see it. The code thrown is the argument,
  // whatever they store there.
  console.ExitCode = exit_code;
  RunExitChain();
  throw ProgramEnd{exit_code, {}};
}

void HaltAtSafePoint(int exit_code) {
  struct HaltWhenSafe {
    Machine* machine;
    int exit_code;
    void operator()() const {
      if (!machine->interrupt_flag) {
        // Tries again a millisecond later with a copy of itself while interrupts are off, as they
        // are inside a handler.
        machine->At(machine->clock.Now() + kNsPerMs, *this);
        return;
      }
      Halt(exit_code);
    }
  };
  Machine& m = machine();
  m.At(m.clock.Now(), HaltWhenSafe{&m, exit_code});
}

void RunError(int error_code) {
  console.ExitCode = error_code;
  // The chain runs before the report is written, so what the exit procedures do to the screen
  // cannot wipe it.
  RunExitChain();
  std::string report = "Runtime error " + std::to_string(error_code) + ".";
  WriteLn(report);
  throw ProgramEnd{error_code, report};
}

int RunProgram(const std::function<void()>& program, std::string* report) {
  try {
    program();
    // A normal return joins the same path: Halt throws and the catch below takes the code.
    // Exceptions of other types pass through to the caller.
    Halt(0);
  } catch (const ProgramEnd& end) {
    if (report) *report = end.report;
    return end.exit_code;
  }
}

}  // namespace platform
