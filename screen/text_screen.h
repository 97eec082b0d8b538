// The text screen's small operations: clearing, the cursor, a centred message line, the
// keyboard flush, the retrace wait, the 28-row mode and one colour register.
#pragma once

#include <cstdint>
#include <string_view>

namespace screen {

constexpr int kCanvasRows = 204;
constexpr int kBytesPerRow = 160;

// Byte offset of the cell at 1-based column and row.
constexpr int CellOffset(int column, int row) { return (row - 1) * kBytesPerRow + (column - 1) * 2; }

void ClearScreenMemory();
void ClearTextPage();
// Column and row are taken as signed bytes and clamped to 1..80 and 1..28.
void SetCursorPos(int column, int row);
void HideCursor();
void ShowCursor();
void ShowErrorLine(std::string_view text, uint8_t row);
// Plain text at the hardware cursor in CurrentAttr, one cell per character: a control
// character shows as its glyph instead of moving the cursor or scrolling, and characters
// beyond column 80 are dropped. The cursor ends after the last character, at most column 80.
void WritePlainText(std::string_view text);
void FlushKeyboard();
void WaitVerticalRetrace();
void SetTextMode80x28();
void SetDacRegister(uint16_t reg, uint8_t red, uint8_t green, uint8_t blue);

}  // namespace screen
