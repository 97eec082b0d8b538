// The one interface the magazine's modules call: the PC's ports, memory, interrupt flag,
// BIOS and DOS services, all answered by the machine bound with Bind.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/bios.h"
#include "platform/machine.h"

namespace platform {

void Bind(Machine& machine);
Machine& machine();

uint8_t PortIn8(uint16_t port);
void PortOut8(uint16_t port, uint8_t value);
// A 16-bit OUT: the low byte to `port`, the high byte to `port` + 1.
void PortOut16(uint16_t port, uint16_t value);

// Colour text memory at B800:0000, 32 768 bytes.
uint8_t* ScreenMemory();
// A word of the BIOS data area, 0040:offset.
uint16_t BiosDataWord(uint16_t offset);

// CLI, STI, the flag, and PUSHF/CLI ... POPF around a critical section.
void DisableInterrupts();
void EnableInterrupts();
bool InterruptsEnabled();
class InterruptsOff {
 public:
  InterruptsOff();
  ~InterruptsOff();
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;

 private:
  bool saved_;
};
// HLT: idles until the next event (a timer tick, a retrace, input).
void WaitForInterrupt();

ProcessorClass GetProcessorClass();

namespace dos {
InterruptHandler GetInterruptVector(uint8_t vector);               // AH=35h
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
pc::DosResult OpenFile(std::string_view name, pc::DosOpenMode mode);
pc::DosResult CreateFile(std::string_view name);
pc::DosResult ReadFile(uint16_t handle, void* buffer, uint32_t count);
pc::DosResult WriteFile(uint16_t handle, const void* buffer, uint32_t count);
pc::DosResult SeekFile(uint16_t handle, int32_t offset, pc::DosSeek from);
pc::DosResult CloseFile(uint16_t handle);
}  // namespace dos

}  // namespace platform
