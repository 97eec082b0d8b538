/*
 * Answers reads and writes of the VGA's ports and works out the frame timing from the moment
 * passed in. No beam position is stepped or stored: frame number, retrace bits and next change all
 * come from converting time to dots. Port writes land in the `dac` and `crtc` arrays, which the
 * colour, start address and cursor getters decode when asked. SetTextMode3 puts registers, palette
 * and text memory into their starting state.
 */
#include "platform/pc/vga.h"

namespace platform::pc {

// Colour 6 goes to register 20 instead of 6, which makes it brown; the bright colours 8-15 use
// registers 56-63.
const std::array<uint8_t, 16> kDefaultAttributePalette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

namespace {
constexpr int64_t kDotsPerFrame = int64_t{kDotsPerLine} * kLinesPerFrame;

// Dots and nanoseconds in their lowest terms: 25 175 000 dots a second are 1007 dots in
// 40 000 ns. The conversions split off whole periods of the ratio, so that they divide 64-bit
// numbers by constants (a multiplication) instead of 128-bit ones, with the same results.
constexpr int64_t kRatioDots = 1007;
constexpr int64_t kRatioNs = 40'000;
static_assert(kDotClockHz * kRatioNs == kNsPerSecond * kRatioDots);

// Whole periods convert exactly, so only the remainder is rounded down, and its product stays
// below 1007 x 40 000. One line of 800 dots gives 0 + 32 000 000 / 1007 = 31 777 ns.
TimeNs DotsToNs(int64_t dots) { return dots / kRatioDots * kRatioNs + dots % kRatioDots * kRatioNs / kRatioDots; }
int64_t NsToDots(TimeNs ns) { return ns / kRatioNs * kRatioDots + ns % kRatioNs * kRatioDots / kRatioNs; }
}  // namespace

TimeNs LineTime(uint64_t frame, int line) {
  return DotsToNs(static_cast<int64_t>(frame) * kDotsPerFrame + int64_t{line} * kDotsPerLine);
}

uint64_t FrameAt(TimeNs now) {
  // The estimate can be one frame low. Frame 1 starts at 14 268 123 ns, which converts back to 359
  // 199 dots, one short of the 359 200 in a frame; the first loop then corrects 0 to 1.
  uint64_t frame = static_cast<uint64_t>(NsToDots(now) / kDotsPerFrame);
  // Integer rounding of DotsToNs may put `now` a nanosecond before the computed start.
  while (LineTime(frame + 1, 0) <= now) ++frame;
  while (frame > 0 && LineTime(frame, 0) > now) --frame;
  return frame;
}

TimeNs RetraceStartOf(uint64_t frame) { return LineTime(frame, kVerticalRetraceStartLine); }
TimeNs RetraceEndOf(uint64_t frame) { return LineTime(frame, kVerticalRetraceEndLine); }

bool IsRetraceWait(TimeNs deadline) {
  constexpr TimeNs kPortReadNs = 1'000;
  // Zero or negative when the deadline is at or past the retrace start of its own frame, which is
  // then no retrace wait. In frame 0 the retrace starts at 13 092 353 ns, so deadlines from 13 090
  // 353 to 13 092 352 qualify.
  const TimeNs to_retrace = RetraceStartOf(FrameAt(deadline)) - deadline;
  return to_retrace > 0 && to_retrace <= 2 * kPortReadNs;
}

uint8_t RetraceStatusAt(TimeNs now) {
  const uint64_t frame = FrameAt(now);
  uint8_t status = 0;
  if (now >= LineTime(frame, kVerticalBlankStartLine)) status |= kStatusDisplayDisabled;
  if (now >= LineTime(frame, kVerticalRetraceStartLine) && now < LineTime(frame, kVerticalRetraceEndLine))
    status |= kStatusVerticalRetrace;
  return status;
}

TimeNs NextStatusChange(TimeNs now) {
  const uint64_t frame = FrameAt(now);
  // The lines must stay in ascending order, since the first one after `now` is returned. The
  // comparison is strict, so a caller that steps to the result moves forward even when it stands
  // exactly on a change.
  for (int line : {kVerticalBlankStartLine, kVerticalRetraceStartLine, kVerticalRetraceEndLine}) {
    const TimeNs t = LineTime(frame, line);
    if (t > now) return t;
  }
  return LineTime(frame + 1, 0);
}

Rgb6 DefaultDacColour(int i) {
  // The EGA-compatible 64 colours: bits 0-2 give two thirds of blue, green, red, bits 3-5 one third.
  const int c = i & 63;
  // Register 20 (binary 010100) has bits 2 and 4 set: red 42, green 21, blue 0. Both bits of a
  // colour give 63, the DAC's maximum.
  auto level = [c](int strong_bit, int weak_bit) {
    return static_cast<uint8_t>(((c >> strong_bit) & 1) * 42 + ((c >> weak_bit) & 1) * 21);
  };
  return Rgb6{level(2, 5), level(1, 4), level(0, 3)};
}

Vga::Vga() {
  // The mode must be set first: the latched colours are looked up through the palette and DAC it
  // loads.
  SetTextMode3();
  LatchFrameColours();
}

void Vga::LoadDefaultDac() {
  // Fills the array directly, so dac_observer is not called for these registers.
  for (int i = 0; i < 256; ++i) dac[i] = DefaultDacColour(i);
}

void Vga::SetCharHeight(int height) {
  char_height = height;
  // Uses the current scan_lines, so a mode set must assign that first. A partial row is dropped:
  // 400 lines at height 14 give 28 rows. The register keeps its top three bits and stores height -
  // 1 in the low five, which limits the height to 1-32.
  rows = scan_lines / height;
  crtc[kCrtcMaxScanLine] = static_cast<uint8_t>((crtc[kCrtcMaxScanLine] & 0xE0) | (height - 1));
}

void Vga::SetTextMode3() {
  mode = 3;
  scan_lines = next_mode_scan_lines;
  // Clearing also zeroes the start address and the cursor location. It has to precede
  // SetCharHeight, which writes one of these registers.
  crtc.fill(0);
  // 400, 350 and 200 lines each come out at 25 rows.
  SetCharHeight(scan_lines == 400 ? 16 : scan_lines == 350 ? 14 : 8);
  crtc[kCrtcCursorStart] = static_cast<uint8_t>(char_height - 3);
  crtc[kCrtcCursorEnd] = static_cast<uint8_t>(char_height - 2);
  attribute_palette = kDefaultAttributePalette;
  blink_enabled = true;
  LoadDefaultDac();
  // The BIOS fills the whole colour text window with light-grey blanks.
  for (size_t i = 0; i < memory.size(); i += 2) {
    memory[i] = ' ';
    memory[i + 1] = 0x07;
  }
}

void Vga::Out(uint16_t port, uint8_t value) {
  switch (port) {
    case kDacWriteIndexPort:
      dac_write_index_ = value;
      // Writing the index drops a half-finished colour, so the next data byte is red again.
      dac_write_component_ = 0;
      break;
    case kDacReadIndexPort:
      dac_read_index_ = value;
      dac_read_component_ = 0;
      break;
    case kDacDataPort: {
      const uint8_t v = value & 63;
      if (dac_write_component_ == 0) dac_write_latch_.r = v;
      if (dac_write_component_ == 1) dac_write_latch_.g = v;
      if (dac_write_component_ == 2) {
        dac_write_latch_.b = v;
        // The register changes on the third byte, as one whole colour. The 8-bit index then moves
        // on and wraps from 255 to 0, so a palette can be sent after setting the index once.
        WriteDac(dac_write_index_++, dac_write_latch_);
        dac_write_component_ = 0;
      } else {
        ++dac_write_component_;
      }
      break;
    }
    case kCrtcIndexPort: crtc_index = value; break;
    case kCrtcDataPort:
      if (crtc_index < crtc.size()) crtc[crtc_index] = value;
      break;
    default: break;
  }
}

void Vga::WriteDac(int reg, const Rgb6& colour) {
  dac[reg & 0xFF] = colour;
  if (dac_observer) dac_observer(reg & 0xFF, colour);
}

uint8_t Vga::In(uint16_t port, TimeNs now) {
  switch (port) {
    case kDacWriteIndexPort: return dac_write_index_;
    case kDacDataPort: {
      // Reads have their own index and component, so they do not disturb a colour being written.
      const Rgb6& c = dac[dac_read_index_];
      const uint8_t v = dac_read_component_ == 0 ? c.r : dac_read_component_ == 1 ? c.g : c.b;
      if (++dac_read_component_ == 3) {
        dac_read_component_ = 0;
        ++dac_read_index_;
      }
      return v;
    }
    case kCrtcIndexPort: return crtc_index;
    case kCrtcDataPort: return crtc_index < crtc.size() ? crtc[crtc_index] : 0xFF;
    case kInputStatus1Port: return RetraceStatusAt(now);
    default: return 0xFF;
  }
}

TextColours Vga::CurrentTextColours() const {
  TextColours colours;
  for (int i = 0; i < 16; ++i) colours[i] = dac[attribute_palette[i]];
  return colours;
}

uint16_t Vga::StartAddress() const {
  return static_cast<uint16_t>(crtc[kCrtcStartAddressHigh] << 8 | crtc[kCrtcStartAddressLow]);
}
uint8_t Vga::PresetRowScan() const { return crtc[kCrtcPresetRowScan] & 0x1F; }
uint16_t Vga::CursorAddress() const {
  return static_cast<uint16_t>(crtc[kCrtcCursorLocationHigh] << 8 | crtc[kCrtcCursorLocationLow]);
}
// Bit 5 of the cursor start register hides the cursor; the low five bits are its first line.
bool Vga::CursorEnabled() const { return (crtc[kCrtcCursorStart] & 0x20) == 0; }
int Vga::CursorStartLine() const { return crtc[kCrtcCursorStart] & 0x1F; }
int Vga::CursorEndLine() const { return crtc[kCrtcCursorEnd] & 0x1F; }

}  // namespace platform::pc
