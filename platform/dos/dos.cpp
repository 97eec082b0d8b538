/*
 * Provides the DOS calls on the bound machine, each charging one service call's time before it
 * acts. Time of day is not stored separately: it is converted to and from the tick count that the
 * BIOS timer handler advances. The date lives in dos_clock and moves on only when a call finds the
 * BIOS midnight flag set. File calls pass their arguments to the machine's dos_files and return
 * its result unchanged.
 */
#include "platform/dos/dos.h"

#include "platform/bios/bios.h"
#include "platform/bound_machine.h"
#include "platform/pc/machine.h"

namespace platform {

namespace {
constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The BIOS tick count passed midnight since DOS last looked: the date goes on a day and the
// flag is cleared. Every DOS call that clears the flag takes the day first.
void TakeMidnight(Machine& m) {
  if (!m.bios_data[bios::kBdaMidnightFlag]) return;
  m.bios_data[bios::kBdaMidnightFlag] = 0;
  pc::DosClock& c = m.dos_clock;
  // The leap-year test adds one day to February: after 28 February comes the 29th in 2024, but 1
  // March in 2023.
  const int days = kDaysInMonth[c.month - 1] + (c.month == 2 && LeapYear(c.year));
  if (++c.day > days) {
    c.day = 1;
    if (++c.month > 12) {
      c.month = 1;
      ++c.year;
    }
  }
}
}  // namespace

namespace dos {

InterruptHandler GetInterruptVector(uint8_t vector) {
  Machine& m = machine();
  m.Access(kServiceCallNs);
  return m.vectors[vector];
}

void SetInterruptVector(uint8_t vector, InterruptHandler handler) {
  Machine& m = machine();
  m.Access(kServiceCallNs);
  m.vectors[vector] = handler;
}

void FlushKeyboard() {
  Machine& m = machine();
  m.Access(kServiceCallNs);
  m.keyboard.Clear();
  (void)m.keyboard.Pop();  // direct console input finds nothing left to read
}

bool SetTime(uint8_t hours, uint8_t minutes, uint8_t seconds, uint8_t hundredths) {
  Machine& m = machine();
  m.Access(kServiceCallNs);
  if (hours > 23 || minutes > 59 || seconds > 59 || hundredths > 99) return false;
  // This comes after the range check, so a refused time leaves the date, the flag and the ticks as
  // they were.
  TakeMidnight(m);
  // One second is 100 hundredths, which rounds up from 18.2 to 19 ticks; GetTime turns 19 ticks
  // back into 104 hundredths, or 1.04 s. The product with kTicksPerDay can exceed 32 bits, hence
  // the 64-bit type.
  const uint64_t centis = ((hours * 60u + minutes) * 60u + seconds) * 100u + hundredths;
  // Rounded up to whole BIOS ticks (55 ms), so the time read back is never earlier.
  const uint32_t ticks = static_cast<uint32_t>((centis * bios::kTicksPerDay + 8'639'999u) / 8'640'000u);
  m.SetBiosWord(bios::kBdaTickCount, static_cast<uint16_t>(ticks));
  m.SetBiosWord(bios::kBdaTickCount + 2, static_cast<uint16_t>(ticks >> 16));
  return true;
}

bool SetDate(uint16_t year, uint8_t month, uint8_t day) {
  Machine& m = machine();
  m.Access(kServiceCallNs);
  // The month must be checked before it indexes kDaysInMonth below.
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
  const int days = kDaysInMonth[month - 1] + (month == 2 && LeapYear(year));
  if (day > days) return false;
  m.dos_clock = pc::DosClock{year, month, day};
  return true;
}

Time GetTime() {
  Machine& m = machine();
  m.Access(kServiceCallNs);
  const uint64_t ticks = static_cast<uint32_t>(m.BiosWord(bios::kBdaTickCount)) |
                         static_cast<uint32_t>(m.BiosWord(bios::kBdaTickCount + 2)) << 16;
  // A day has 8,640,000 hundredths of a second. Multiplying before dividing keeps the fraction of
  // a tick, and the division rounds down, which is why SetTime rounds up.
  const uint64_t centis = ticks * 8'640'000u / bios::kTicksPerDay;
  return Time{static_cast<uint8_t>(centis / 360000), static_cast<uint8_t>(centis / 6000 % 60),
              static_cast<uint8_t>(centis / 100 % 60), static_cast<uint8_t>(centis % 100)};
}

Date GetDate() {
  Machine& m = machine();
  m.Access(kServiceCallNs);
  // The date is brought up to date only here and in SetTime; clearing the flag keeps a second call
  // from adding the same day again.
  TakeMidnight(m);
  const pc::DosClock& c = m.dos_clock;
  return Date{static_cast<uint16_t>(c.year), static_cast<uint8_t>(c.month), static_cast<uint8_t>(c.day)};
}

DosResult OpenFile(std::string_view name, DosOpenMode mode) {
  machine().Access(kServiceCallNs);
  return machine().dos_files.Open(name, mode);
}
DosResult CreateFile(std::string_view name) {
  machine().Access(kServiceCallNs);
  return machine().dos_files.Create(name);
}
DosResult ReadFile(uint16_t handle, void* buffer, uint32_t count) {
  machine().Access(kServiceCallNs);
  return machine().dos_files.Read(handle, buffer, count);
}
DosResult WriteFile(uint16_t handle, const void* buffer, uint32_t count) {
  machine().Access(kServiceCallNs);
  return machine().dos_files.Write(handle, buffer, count);
}
DosResult SeekFile(uint16_t handle, int32_t offset, DosSeek from) {
  machine().Access(kServiceCallNs);
  return machine().dos_files.Seek(handle, offset, from);
}
DosResult CloseFile(uint16_t handle) {
  machine().Access(kServiceCallNs);
  return machine().dos_files.Close(handle);
}

}  // namespace dos

}  // namespace platform
