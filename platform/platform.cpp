/*
 * Forwards the modules' port, interrupt, timing and sound calls to the one machine that `bound`
 * points at, so Bind has to come first. Most port accesses charge their time through Access, then
 * read the clock and choose the device by port number. The pointer does not own the machine, which
 * must outlive its binding.
 */
#include "platform/platform.h"

#include <cassert>

#include "platform/bound_machine.h"
#include "platform/pc/machine.h"

namespace platform {

namespace {
Machine* bound = nullptr;

bool IsVgaPort(uint16_t port) { return port >= 0x3C0 && port <= 0x3DF; }
bool IsPitPort(uint16_t port) { return port >= kPitChannel0Port && port <= kPitControlPort; }
bool IsCmosPort(uint16_t port) { return port == kCmosIndexPort || port == kCmosDataPort; }
}  // namespace

void Bind(Machine& m) {
  // Set before bios::Start, which takes no machine and so can reach it only through the binding.
  // Binding the same machine again skips the start.
  bound = &m;
  if (m.bios_started) return;
  m.bios_started = true;
  bios::Start();
}

void Unbind(Machine& m) {
  // Unbinding a machine that has since been replaced leaves the newer binding alone.
  if (bound == &m) bound = nullptr;
}

Machine& machine() {
  assert(bound && "no machine bound");
  return *bound;
}

uint8_t PortIn8(uint16_t port) {
  Machine& m = machine();
  if (port == kInputStatus1Port)
    return m.Poll(kPollInputStatus, [&m] { return m.vga.In(kInputStatus1Port, m.clock.Now()); });
  m.Access(kPortAccessNs);
  // Taken after Access, so the device sees the time with the access included. A port that matches
  // no device still costs the access and reads 0xFF.
  const TimeNs now = m.clock.Now();
  if (IsVgaPort(port)) return m.vga.In(port, now);
  if (IsPitPort(port)) return m.pit.In(port, now);
  if (IsCmosPort(port)) return m.cmos.In(port, now);
  return 0xFF;
}

void PortOut8(uint16_t port, uint8_t value) {
  Machine& m = machine();
  m.Access(kPortAccessNs);
  const TimeNs now = m.clock.Now();
  if (IsVgaPort(port)) m.vga.Out(port, value);
  if (IsPitPort(port)) m.pit.Out(port, value, now);
  if (IsCmosPort(port)) m.cmos.Out(port, value);
  if (port == platform::kPicCommandPort) m.pic.Out(port, value);
}

void PortOut16(uint16_t port, uint16_t value) {
  // The low byte goes first, so one word can select a CRT controller register and then fill it
  // through the data port above.
  PortOut8(port, static_cast<uint8_t>(value));
  PortOut8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t* ScreenMemory() { return machine().vga.memory.data(); }
uint16_t BiosDataWord(uint16_t offset) { return machine().BiosWord(offset); }

void DisableInterrupts() { machine().interrupt_flag = false; }
void EnableInterrupts() {
  Machine& m = machine();
  m.interrupt_flag = true;
  m.Access(0);  // a pending interrupt is taken right after STI
}
bool InterruptsEnabled() { return machine().interrupt_flag; }

// The flag is saved before it is cleared. A nested guard saves false and leaves interrupts off;
// the outermost one turns them back on, and a pending interrupt may run right there.
InterruptsOff::InterruptsOff() : saved_(InterruptsEnabled()) { DisableInterrupts(); }
InterruptsOff::~InterruptsOff() {
  if (saved_) EnableInterrupts();
}

void WaitForInterrupt() { machine().WaitForEvent(); }

void CallInterrupt(InterruptHandler handler) { machine().CallInterrupt(handler); }

ProcessorClass GetProcessorClass() { return machine().processor; }

namespace sound_card {
bool Open(const SoundFormat& format) {
  Machine& m = machine();
  return m.sound_output.Open(format, m.clock.Now());
}
void Close() {
  Machine& m = machine();
  m.sound_output.Close(m.clock.Now());
}
size_t FramesWanted() {
  Machine& m = machine();
  return m.sound_output.FramesWanted(m.clock.Now());
}
void Write(const uint8_t* data, size_t frames) { machine().sound_output.Write(data, frames); }
}  // namespace sound_card

TimeNs MachineTime() { return machine().clock.Now(); }

}  // namespace platform
