/*
 * Carries out the BIOS services on whichever machine machine() returns at the time of the call.
 * Most calls charge model time with Access and then change the BIOS data area, the VGA state, or
 * both. The data area holds the state shared between calls, such as cursor shape and positions,
 * and the two Program helpers derive the CRT controller's registers from it. A service therefore
 * stores its value first and programs the registers afterwards. TimerInterrupt, installed by
 * Start, keeps the tick count that the DOS clock reads.
 */
#include "platform/bios/bios.h"

#include "platform/bound_machine.h"
#include "platform/pc/machine.h"

namespace platform::bios {

namespace {
// Copies the video mode's geometry into the BIOS data area.
void SyncModeData(Machine& m) {
  m.bios_data[kBdaVideoMode] = m.vga.mode;
  m.SetBiosWord(kBdaColumns, pc::kColumns);
  m.bios_data[kBdaRowsMinusOne] = static_cast<uint8_t>(m.vga.rows - 1);
  m.SetBiosWord(kBdaCharHeight, static_cast<uint16_t>(m.vga.char_height));
}

// The VGA BIOS scales a cursor given in 8-line cell terms to the character height.
void ProgramCursorShape(Machine& m) {
  const uint16_t shape = m.BiosWord(kBdaCursorShape);
  uint8_t start = static_cast<uint8_t>(shape >> 8);
  uint8_t end = static_cast<uint8_t>(shape & 0x1F);
  // The hide bit is set aside so that the range test sees only the line number, and is put back
  // when the register is written.
  const uint8_t hidden = start & 0x20;
  start &= 0x1F;
  const int height = m.vga.char_height;
  if (height > 8 && start < 8 && end < 8 && start <= end) {
    start = static_cast<uint8_t>(start + height - 9);
    end = static_cast<uint8_t>(end + height - 9);
  }
  m.vga.crtc[platform::kCrtcCursorStart] = static_cast<uint8_t>(start | hidden);
  m.vga.crtc[platform::kCrtcCursorEnd] = end;
}

void ProgramCursorLocation(Machine& m) {
  // Each page stores column then row, so page 0's row is at offset 1. Row 2, column 5 gives cell 2
  // * kColumns + 5.
  const uint16_t cell =
      static_cast<uint16_t>(m.bios_data[kBdaCursorPositions + 1] * pc::kColumns + m.bios_data[kBdaCursorPositions]);
  m.vga.crtc[platform::kCrtcCursorLocationHigh] = static_cast<uint8_t>(cell >> 8);
  m.vga.crtc[platform::kCrtcCursorLocationLow] = static_cast<uint8_t>(cell);
}
}  // namespace

void Start() {
  Machine& m = machine();
  m.vectors[kTimerVector] = &TimerInterrupt;
  m.SetBiosWord(kBdaCrtcBasePort, kCrtcIndexPort);
  SyncModeData(m);
}

void SetVideoMode(uint8_t mode) {
  Machine& m = machine();
  m.Access(kServiceCallNs);
  // Bit 7 is masked off, so 0x83 is handled like 3.
  if ((mode & 0x7F) != 3) return;  // only the colour text mode is modelled
  m.vga.SetTextMode3();
  SyncModeData(m);
  for (int i = 0; i < 16; ++i) m.bios_data[kBdaCursorPositions + i] = 0;
  m.SetBiosWord(kBdaCursorShape, 0x0607);
  ProgramCursorShape(m);
  ProgramCursorLocation(m);
}

void SetCursorShape(uint16_t cx) {
  Machine& m = machine();
  m.Access(kServiceCallNs);
  m.SetBiosWord(kBdaCursorShape, cx);
  ProgramCursorShape(m);
}

void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  Machine& m = machine();
  m.Access(kServiceCallNs);
  if (page > 7) return;
  m.bios_data[kBdaCursorPositions + page * 2] = column;
  m.bios_data[kBdaCursorPositions + page * 2 + 1] = row;
  if (page == 0) ProgramCursorLocation(m);
}

CursorPosition GetCursorPosition(uint8_t page) {
  Machine& m = machine();
  m.Access(kServiceCallNs);
  page &= 7;
  return {m.bios_data[kBdaCursorPositions + page * 2 + 1], m.bios_data[kBdaCursorPositions + page * 2]};
}

void SetDacRegister(uint16_t reg, uint8_t red, uint8_t green, uint8_t blue) {
  Machine& m = machine();
  m.Access(kServiceCallNs);
  m.vga.WriteDac(
      reg, pc::Rgb6{static_cast<uint8_t>(red & 63), static_cast<uint8_t>(green & 63), static_cast<uint8_t>(blue & 63)});
}

void LoadRomFont8x14(uint8_t block) {
  Machine& m = machine();
  m.Access(kServiceCallNs);
  if (block != 0) return;  // only block 0 is shown
  m.vga.SetCharHeight(14);
  // The new height must be set before this copy, and the cursor is reprogrammed after it because
  // its scan lines depend on the height.
  SyncModeData(m);
  ProgramCursorShape(m);
}

void SelectScanLines(uint8_t al) {
  Machine& m = machine();
  m.Access(kServiceCallNs);
  if (al <= 2) m.vga.next_mode_scan_lines = al == 0 ? 200 : al == 1 ? 350 : 400;
}

uint16_t ReadKeyWord() {
  Machine& m = machine();
  m.Access(kServiceCallNs);
  // The BIOS waits with interrupts enabled until the keyboard handler stores a key.
  m.WaitForKey();
  // Pop's result is used unchecked, which relies on WaitForKey returning only once a key is
  // stored.
  return *m.keyboard.Pop();
}

bool KeyWaiting() {
  Machine& m = machine();
  return m.Poll(kPollKeyboard, [&m] { return static_cast<uint8_t>(!m.keyboard.Empty()); }) != 0;
}

void TimerInterrupt() {
  Machine& m = machine();
  uint32_t ticks = static_cast<uint32_t>(m.BiosWord(kBdaTickCount)) |
                   static_cast<uint32_t>(m.BiosWord(kBdaTickCount + 2)) << 16;
  // The count runs from 0 to kTicksPerDay - 1. The flag is set, not incremented, so two midnights
  // before DOS looks count as one.
  if (++ticks >= kTicksPerDay) {
    ticks = 0;
    m.bios_data[kBdaMidnightFlag] = 1;
  }
  m.SetBiosWord(kBdaTickCount, static_cast<uint16_t>(ticks));
  m.SetBiosWord(kBdaTickCount + 2, static_cast<uint16_t>(ticks >> 16));
  // The user tick handler runs after the new count is stored and before the end of interrupt is
  // sent.
  m.CallInterrupt(m.vectors[kUserTickVector]);
  m.Access(kPortAccessNs);  // OUT 20h, 20h
  m.pic.Out(kPicCommandPort, kPicEndOfInterrupt);
}

}  // namespace platform::bios
