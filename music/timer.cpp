#include "music/timer.h"

#include "platform/platform.h"
#include "platform/runtime/program_image.h"

namespace music {

TimerState timer;
namespace {
[[maybe_unused]] const bool timer_in_image = platform::ModuleState(timer);
}  // namespace

namespace {

using platform::kCmosDataPort;
using platform::kCmosIndexPort;
using platform::kPicCommandPort;
using platform::kPitChannel0Port;
using platform::kPitControlPort;
constexpr uint8_t kEndOfInterrupt = platform::kPicEndOfInterrupt;

// CMOS clock registers.
constexpr uint8_t kRtcSeconds = 0, kRtcMinutes = 2, kRtcHours = 4;
constexpr uint8_t kRtcDay = 7, kRtcMonth = 8, kRtcYear = 9;
constexpr uint8_t kFirstRtcYearOf1900s = 80;  // DOS dates begin in 1980

void DoNothing() {}

// The three writes must not be split by a tick, which would see half a count.
void LoadPitChannel0(uint16_t count) {
  platform::InterruptsOff off;
  platform::PortOut8(kPitControlPort, kPitControlWord);
  platform::PortOut8(kPitChannel0Port, static_cast<uint8_t>(count));
  platform::PortOut8(kPitChannel0Port, static_cast<uint8_t>(count >> 8));
}

uint8_t ReadRtcBcd(uint8_t reg) {
  platform::PortOut8(kCmosIndexPort, reg);
  const uint8_t value = platform::PortIn8(kCmosDataPort);
  return static_cast<uint8_t>((value >> 4) * 10 + (value & 0x0F));
}

}  // namespace

void TimerStart() {
  if (timer.TimerInstalled != 0) return;
  timer.TimerCallback = &DoNothing;
  timer.OldTimerVector = platform::dos::GetInterruptVector(platform::kTimerVector);
  timer.CallbackBusy = 0;
  platform::dos::SetInterruptVector(platform::kTimerVector, &TimerInterrupt);
  LoadPitChannel0(0);
  timer.TimerDivisor = kTimerStartDivisor;
  timer.TimerInstalled = 1;
}

void TimerStop() {
  if (timer.TimerInstalled == 0) return;
  LoadPitChannel0(0);
  platform::dos::SetInterruptVector(platform::kTimerVector, timer.OldTimerVector);
  timer.TimerInstalled = 0;
}

void TimerSetRate(uint16_t rate_hz) {
  if (timer.TimerInstalled == 0) return;
  timer.TimerDivisor = rate_hz < kTimerSlowestRateHz ? uint16_t{0xFFFF} : static_cast<uint16_t>(kPitInputHz / rate_hz);
  LoadPitChannel0(timer.TimerDivisor);
}

// A pointer store is one store: the handler never sees half an old and half a new address.
void TimerSetCallback(TimerProcedure callback) { timer.TimerCallback = callback; }

bool ChainStep(uint16_t& accumulator, uint16_t step) {
  const uint32_t sum = uint32_t{accumulator} + step;
  accumulator = static_cast<uint16_t>(sum);
  return sum > 0xFFFF;
}

void TimerInterrupt() {
  if (timer.CallbackBusy == 0) {
    timer.CallbackBusy = 1;
    timer.TimerCallback();
    timer.CallbackBusy = 0;
  }
  // The BIOS handler acknowledges the interrupt controller itself.
  if (ChainStep(timer.ChainAccumulator, timer.TimerDivisor)) {
    platform::CallInterrupt(timer.OldTimerVector);
  } else {
    platform::PortOut8(kPicCommandPort, kEndOfInterrupt);
  }
}

// The clock is read in BCD and 24-hour form without looking at its status registers, and
// DOS's answers are not examined. Its two-digit year 80-99 is 1980-1999 and 00-79 is
// 2000-2079, the years DOS can hold.
void RestoreClockFromRtc() {
  const uint8_t seconds = ReadRtcBcd(kRtcSeconds);
  const uint8_t minutes = ReadRtcBcd(kRtcMinutes);
  const uint8_t hours = ReadRtcBcd(kRtcHours);
  platform::dos::SetTime(hours, minutes, seconds, 0);
  const uint8_t day = ReadRtcBcd(kRtcDay);
  const uint8_t month = ReadRtcBcd(kRtcMonth);
  const uint8_t year = ReadRtcBcd(kRtcYear);
  platform::dos::SetDate(static_cast<uint16_t>((year < kFirstRtcYearOf1900s ? 2000 : 1900) + year), month, day);
}

}  // namespace music
