// The VGA in colour text mode: text memory, the DAC, the attribute palette, the CRT
// controller and the input status register with its retrace timing.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/common/ports.h"
#include "platform/pc/clock.h"

namespace platform::pc {

constexpr size_t kCrtcRegisterCount = 0x19;

constexpr size_t kTextMemoryBytes = 32768;  // segment B800h
constexpr int kColumns = 80;
constexpr int kBytesPerRow = kColumns * 2;

// 25.175 MHz dot clock, 800 dots a line, 449 lines a frame: 70.086 Hz.
constexpr int64_t kDotClockHz = 25'175'000;
constexpr int kDotsPerLine = 800;
constexpr int kLinesPerFrame = 449;
constexpr int kVerticalBlankStartLine = 400;
constexpr int kVerticalRetraceStartLine = 412;
constexpr int kVerticalRetraceEndLine = 414;

struct Rgb6 {
  uint8_t r = 0, g = 0, b = 0;  // 0..63 each
  bool operator==(const Rgb6&) const = default;
};

// The 16 text colours, through the attribute palette and the DAC.
using TextColours = std::array<Rgb6, 16>;

// Time of a scan line of a frame, from switch-on.
TimeNs LineTime(uint64_t frame, int line);
uint64_t FrameAt(TimeNs now);
// Input status bits 0 and 3 at a moment, and the next moment either changes.
uint8_t RetraceStatusAt(TimeNs now);
TimeNs NextStatusChange(TimeNs now);
// The start and the end of the vertical retrace of a frame.
TimeNs RetraceStartOf(uint64_t frame);
TimeNs RetraceEndOf(uint64_t frame);
// Whether a wait until `deadline` is a status poll's wait for the retrace bit: it ends one
// or two port reads before a retrace starts. A real-clock host must not oversleep it, since
// the retrace lasts only 64 us: it sleeps until kRetraceWakeMargin before the deadline and
// then watches the clock.
bool IsRetraceWait(TimeNs deadline);
constexpr std::chrono::microseconds kRetraceWakeMargin{300};

class Vga {
 public:
  Vga();

  std::array<uint8_t, kTextMemoryBytes> memory{};
  std::array<Rgb6, 256> dac{};
  // Attribute controller palette registers: text colour 0..15 -> DAC register.
  std::array<uint8_t, 16> attribute_palette{};
  bool blink_enabled = true;  // attribute mode control bit 3: bit 7 of a cell blinks
  std::array<uint8_t, kCrtcRegisterCount> crtc{};
  uint8_t crtc_index = 0;

  // Text geometry of the current mode.
  uint8_t mode = 3;
  int char_height = 16;  // scan lines per character row
  int rows = 25;
  int scan_lines = 400;            // active scan lines of the mode
  int next_mode_scan_lines = 400;  // selected by INT 10h AH=12h BL=30h for the next mode set

  // Called with every DAC register a write completes (an observer: tests, front-ends).
  std::function<void(int reg, const Rgb6& colour)> dac_observer;

  void Out(uint16_t port, uint8_t value);
  void WriteDac(int reg, const Rgb6& colour);
  uint8_t In(uint16_t port, TimeNs now);

  // What a front-end reads.
  TextColours CurrentTextColours() const;
  // The text colours as they were when the last vertical retrace began. The screen shows a
  // colour written during the active display (a flash) for the rest of that frame, and one
  // written inside the retrace from the next frame on; a front-end that draws a frame at the
  // end of the retrace takes these colours, so that it shows both kinds. The machine takes
  // them at the first moment it serves after a retrace begins, before anything can change.
  TextColours frame_colours{};
  void LatchFrameColours() { frame_colours = CurrentTextColours(); }
  uint16_t StartAddress() const;  // in cells
  uint8_t PresetRowScan() const;
  uint16_t CursorAddress() const;  // in cells
  bool CursorEnabled() const;
  int CursorStartLine() const;
  int CursorEndLine() const;

  // Mode 3 as the BIOS sets it up, with the current scan-line selection.
  void SetTextMode3();
  void LoadDefaultDac();
  void SetCharHeight(int height);

 private:
  uint8_t dac_write_index_ = 0, dac_write_component_ = 0;
  uint8_t dac_read_index_ = 0, dac_read_component_ = 0;
  Rgb6 dac_write_latch_{};
};

// The DAC colour that the BIOS loads for register i of the default text palette.
Rgb6 DefaultDacColour(int i);
extern const std::array<uint8_t, 16> kDefaultAttributePalette;

}  // namespace platform::pc
