// Interrupt handlers and the vectors the program takes over.
#pragma once

#include <cstdint>

namespace platform {

// An interrupt handler or any far procedure without arguments.
using InterruptHandler = void (*)();

constexpr uint8_t kTimerVector = 0x08;     // IRQ 0, the timer
constexpr uint8_t kUserTickVector = 0x1C;  // called by the BIOS timer handler

}  // namespace platform
