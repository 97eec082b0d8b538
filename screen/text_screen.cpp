/*
 * Clears text memory, places the cursor, writes text and sets video modes, partly through screen
 * memory and partly through the BIOS. Positions are 1-based here and 0-based in the BIOS, so
 * SetCursorPos and WritePlainText convert. The hardware cursor is shared state: ShowErrorLine
 * places it before writing, and WritePlainText starts at it and moves it on.
 */
#include "screen/text_screen.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "platform/runtime/console.h"

namespace screen {

namespace {
constexpr uint16_t kInputStatusOffset = 6;  // input status register = CRT base + 6
constexpr uint8_t kRetraceBit = platform::kStatusVerticalRetrace;
}  // namespace

void ClearScreenMemory() { std::memset(platform::ScreenMemory(), 0, 32768); }

void ClearTextPage() {
  SetCursorPos(1, 1);
  std::memset(platform::ScreenMemory(), 0, 4000);
}

void SetCursorPos(int column, int row) {
  // Compared as signed bytes: 0 and 128-255 become 1.
  int c = static_cast<int8_t>(static_cast<uint8_t>(column));
  int r = static_cast<int8_t>(static_cast<uint8_t>(row));
  c = std::clamp(c, 1, 80);
  r = std::clamp(r, 1, 28);
  platform::bios::SetCursorPosition(0, static_cast<uint8_t>(r - 1), static_cast<uint8_t>(c - 1));
}

void HideCursor() { platform::bios::SetCursorShape(0x2607); }
void ShowCursor() { platform::bios::SetCursorShape(0x0506); }

void ShowErrorLine(std::string_view text, uint8_t row) {
  // Ten characters start at column 35; 80 give 0, which SetCursorPos raises to 1.
  SetCursorPos(40 - static_cast<int>(text.size() / 2), row);
  platform::WriteLn(text);
}

void WritePlainText(std::string_view text) {
  const platform::bios::CursorPosition at = platform::bios::GetCursorPosition(0);
  // The BIOS column is 0-based: at 75, five cells remain in the row.
  const int room = 80 - at.column;
  const int count = std::min(static_cast<int>(text.size()), room);
  uint8_t* cell = platform::ScreenMemory() + CellOffset(at.column + 1, at.row + 1);
  for (int i = 0; i < count; ++i) {
    cell[i * 2] = static_cast<uint8_t>(text[i]);
    cell[i * 2 + 1] = platform::CurrentAttr();
  }
  platform::bios::SetCursorPosition(0, at.row, static_cast<uint8_t>(std::min(at.column + count, 79)));
}

void FlushKeyboard() { platform::dos::FlushKeyboard(); }

void WaitVerticalRetrace() {
  const uint16_t status_port =
      static_cast<uint16_t>(platform::BiosDataWord(platform::bios::kBdaCrtcBasePort) + kInputStatusOffset);
  // Waits only for the bit to be set, so a call made during a retrace returns at once.
  while ((platform::PortIn8(status_port) & kRetraceBit) == 0) {
  }
}

void SetTextMode80x28() {
  // The scan line count takes effect at the next mode set, which also loads its own font, so the
  // order matters; 400 lines hold 28 rows of 14.
  platform::bios::SelectScanLines(2);
  platform::bios::SetVideoMode(3);
  platform::bios::LoadRomFont8x14(0);
}

void SetDacRegister(uint16_t reg, uint8_t red, uint8_t green, uint8_t blue) {
  platform::bios::SetDacRegister(reg, red, green, blue);
}

}  // namespace screen
