// The run-time library's console: text output at the hardware cursor in CurrentAttr inside
// the 80x25 window, colours, delays, the speaker, the keyboard, and program end through the
// chain of exit procedures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/runtime/console_state.h"

namespace platform {

uint8_t& CurrentAttr();
ExitProcedure& ExitProc();

// Selects the 80x25 colour text mode; clears the screen, resets the colours and the window.
void TextMode();
// CurrentAttr := (CurrentAttr and 70h) or c; a c above 15 becomes (c and 15) or 80h (blink).
void TextColor(uint8_t c);
// CurrentAttr := (CurrentAttr and 8Fh) or ((c and 7) x 16).
void TextBackground(uint8_t c);
void LowVideo();   // clears bit 3
void HighVideo();  // sets bit 3
// Fills rows 1-25 with blanks in CurrentAttr and homes the cursor.
void ClrScr();

void Write(std::string_view text);
void WriteChar(char c);
// The number right-aligned in `width` characters (more when it needs more).
void WriteNumber(long value, int width = 0);
// A floating-point number rounded to the nearest whole number, right-aligned.
void WriteRounded(double value, int width = 0);
void WriteLn(std::string_view text = {});

void Delay(uint16_t ms);
void Sound(uint16_t hz);
void NoSound();

bool KeyPressed();
// One key code; an extended key gives 0, then its scan code on the next read.
uint8_t ReadKey();

// How the program ended: the exit code and, for a run-time error, its one-line report.
struct ProgramEnd {
  int exit_code;
  std::string report;
};

// Ends the program: runs the exit procedures, then leaves the program with the code.
[[noreturn]] void Halt(int exit_code);
// Ends the program from outside, as Ctrl+Break did: through the exit procedures, at the next
// safe point of the main flow with interrupts enabled, never inside an interrupt handler.
void HaltAtSafePoint(int exit_code);
// The run-time error end: the exit procedures run, then "Runtime error N." is reported.
[[noreturn]] void RunError(int error_code);
// Runs a program on the bound machine to its end and returns the exit code; a program that
// returns ends as with Halt(0). `report` receives a run-time error report.
int RunProgram(const std::function<void()>& program, std::string* report = nullptr);

}  // namespace platform
