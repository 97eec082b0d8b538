// The model's BIOS: its power-on start, the video service (INT 10h), the keyboard service
// (INT 16h) and the timer tick handler (INT 08h), over the machine bound by platform::Bind.
#pragma once

#include <cstdint>

namespace platform::bios {

// BIOS data area offsets in segment 0040h.
constexpr uint16_t kBdaVideoMode = 0x49;
constexpr uint16_t kBdaColumns = 0x4A;
constexpr uint16_t kBdaCursorPositions = 0x50;  // 8 pages of (column, row)
constexpr uint16_t kBdaCursorShape = 0x60;      // end line, start line
constexpr uint16_t kBdaCrtcBasePort = 0x63;
constexpr uint16_t kBdaTickCount = 0x6C;  // 32-bit, 18.2 per second since midnight
constexpr uint16_t kBdaMidnightFlag = 0x70;
constexpr uint16_t kBdaRowsMinusOne = 0x84;
constexpr uint16_t kBdaCharHeight = 0x85;

constexpr uint32_t kTicksPerDay = 0x1800B0;

// Power-on: INT 08h to the BIOS's timer handler, the CRT controller's port and the video
// mode's geometry in the data area. The other vectors keep their handlers, which return at once.
void Start();

// INT 10h.
void SetVideoMode(uint8_t mode);                                    // AH=00h
void SetCursorShape(uint16_t cx);                                   // AH=01h, CH start (bit 5 hides), CL end
void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column);  // AH=02h, 0-based
struct CursorPosition {
  uint8_t row, column;  // 0-based
};
CursorPosition GetCursorPosition(uint8_t page);                               // AH=03h
void SetDacRegister(uint16_t reg, uint8_t red, uint8_t green, uint8_t blue);  // AX=1010h
void LoadRomFont8x14(uint8_t block);                                          // AX=1111h
void SelectScanLines(uint8_t al);                                             // AH=12h BL=30h: 0 200, 1 350, 2 400

// INT 16h.
uint16_t ReadKeyWord();  // AH=00h: waits for a key; scan code << 8 | character
bool KeyWaiting();       // AH=01h

// INT 08h: counts the time of day, calls INT 1Ch, acknowledges the interrupt controller.
void TimerInterrupt();

}  // namespace platform::bios
