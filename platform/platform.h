// The one interface the magazine's modules call: the PC's ports, memory, interrupt flag, the
// sound card's output, and (in the headers it includes) the BIOS and DOS services, all
// answered by the machine bound with Bind. Nothing here shows the machine itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bios/bios.h"
#include "platform/common/interrupts.h"
#include "platform/common/model_time.h"
#include "platform/common/ports.h"
#include "platform/common/processor.h"
#include "platform/common/sound_format.h"
#include "platform/dos/dos.h"

namespace platform {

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
// PUSHF and a far CALL: runs a handler (a saved vector) as an interrupt, with interrupts
// disabled and the flag put back on return.
void CallInterrupt(InterruptHandler handler);

ProcessorClass GetProcessorClass();

// The sound card's output, filled the way a card fills its DMA buffer: the card writes
// frames ahead of its play position, which the host's sound (or the clock) moves on.
namespace sound_card {
// The card starts playing now; false when the host cannot play the format.
bool Open(const SoundFormat& format);
// The card stops now.
void Close();
// Frames to write now to stay the card's lead ahead of the play position.
size_t FramesWanted();
// The card's next frames, in the open format; at most FramesWanted of them.
void Write(const uint8_t* data, size_t frames);
}  // namespace sound_card

// The model's time: what a device that keeps time without playing (the silent card) counts by.
TimeNs MachineTime();

}  // namespace platform
