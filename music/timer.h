// The timer service: takes over the PC's timer interrupt (INT 08h) to call one procedure at
// a rate of the program's choosing, while the BIOS keeps its 18.2 Hz time of day through a
// chained call to its own handler. At exit it puts the timer back and sets the DOS clock
// again from the CMOS real-time clock.
#pragma once

#include <cstdint>

#include "platform/common/interrupts.h"

namespace music {

using TimerProcedure = platform::InterruptHandler;

constexpr uint32_t kPitInputHz = 1'193'182;
constexpr uint8_t kPitControlWord = 0x36;       // channel 0, low byte then high byte, mode 3, binary
constexpr uint16_t kTimerStartDivisor = 65535;  // the step taken for the PIT's count 0 (65536)
constexpr uint16_t kTimerSlowestRateHz = 19;    // the slowest rate whose divisor fits 16 bits

struct TimerState {
  platform::InterruptHandler OldTimerVector = nullptr;  // INT 08h handler found at TimerStart
  TimerProcedure TimerCallback = nullptr;               // called once per tick
  uint16_t CallbackBusy = 0;                            // 1 while the callback runs
  uint16_t TimerInstalled = 0;                          // 0 = not hooked, 1 = hooked
  uint16_t TimerDivisor = 0;                            // PIT input clocks per tick
  uint16_t ChainAccumulator = 0;                        // running sum of TimerDivisor, wraps at 65536
};
extern TimerState timer;

void TimerStart();
void TimerStop();
// Divisor 1193182 div rate_hz. Rates below 19, whose quotient does not fit 16 bits (and 0,
// which has none), take the slowest 16-bit divisor, 65535, instead of a truncated one.
void TimerSetRate(uint16_t rate_hz);
void TimerSetCallback(TimerProcedure callback);
// The INT 08h handler while the service is hooked.
void TimerInterrupt();
// The chaining rule: adds the step to the accumulator; true when the sum carried past
// 65535, i.e. when this tick owes the BIOS its own timer tick.
bool ChainStep(uint16_t& accumulator, uint16_t step);
void RestoreClockFromRtc();

}  // namespace music
