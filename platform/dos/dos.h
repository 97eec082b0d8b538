// DOS (INT 21h) as the program calls it: interrupt vectors, the keyboard flush, the clock
// and date, and handle files with their result and error codes.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/common/dos_codes.h"
#include "platform/common/interrupts.h"

namespace platform {

namespace dos {
InterruptHandler GetInterruptVector(uint8_t vector);                // AH=35h
void SetInterruptVector(uint8_t vector, InterruptHandler handler);  // AH=25h
// AX=0C06h DL=FFh: empties the type-ahead buffer, then direct console input without wait;
// the character read, if any, is discarded.
void FlushKeyboard();
// AH=2Dh and AH=2Bh: false (AL=FFh) when DOS refuses the value.
bool SetTime(uint8_t hours, uint8_t minutes, uint8_t seconds, uint8_t hundredths);
bool SetDate(uint16_t year, uint8_t month, uint8_t day);
struct Time {
  uint8_t hours, minutes, seconds, hundredths;
};
struct Date {
  uint16_t year;
  uint8_t month, day;
};
Time GetTime();  // AH=2Ch
Date GetDate();  // AH=2Ah

// Handle files (AH=3Ch, 3Dh, 3Eh, 3Fh, 40h, 42h).
DosResult OpenFile(std::string_view name, DosOpenMode mode);
DosResult CreateFile(std::string_view name);
DosResult ReadFile(uint16_t handle, void* buffer, uint32_t count);
DosResult WriteFile(uint16_t handle, const void* buffer, uint32_t count);
DosResult SeekFile(uint16_t handle, int32_t offset, DosSeek from);
DosResult CloseFile(uint16_t handle);
}  // namespace dos

}  // namespace platform
