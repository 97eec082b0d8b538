#include "screen/ansi.h"

#include <algorithm>

#include "platform/platform.h"
#include "platform/runtime/console.h"
#include "platform/runtime/program_image.h"
#include "screen/text_screen.h"

namespace screen {

AnsiState ansi;
namespace {
[[maybe_unused]] const bool ansi_in_image = platform::ModuleState(ansi);
}  // namespace

namespace {
constexpr uint16_t kScreenSegment = 0xB800;
constexpr size_t kMaxParams = 255;
constexpr int kMaxNumber = 32767;
// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white) to PC bits.
constexpr uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Takes the next number from AnsiParams: the digits up to the next ';', which goes too.
int NextParam() {
  std::string& p = ansi.AnsiParams;
  const size_t end = p.find(';');
  const std::string run = p.substr(0, end);
  p.erase(0, end == std::string::npos ? p.size() : end + 1);
  int value = 0;
  for (char d : run) value = std::min(value * 10 + (d - '0'), kMaxNumber);
  return value;
}

int AtLeastOne(int n) { return n == 0 ? 1 : n; }

void ClearBackground() { platform::CurrentAttr() &= 0x8F; }

void PutCell(uint8_t c) {
  // A cell outside the 204-row canvas (column or row 0, or beyond) is dropped.
  if (ansi.AnsiCursorX >= 1 && ansi.AnsiCursorX <= 80 && ansi.AnsiCursorY >= 1 && ansi.AnsiCursorY <= kCanvasRows) {
    uint8_t* mem = platform::ScreenMemory();
    const int offset = CellOffset(ansi.AnsiCursorX, ansi.AnsiCursorY);
    mem[offset] = c;
    mem[offset + 1] = platform::CurrentAttr();
  }
}

void SelectGraphicRendition() {
  uint8_t& attr = platform::CurrentAttr();
  if (ansi.AnsiParams.empty()) ansi.AnsiParams.push_back('0');
  while (!ansi.AnsiParams.empty()) {
    const int n = NextParam();
    if (n == 0) {
      attr = 0x07;
    } else if (n == 1) {
      attr |= 0x08;
    } else if (n == 5) {
      attr |= 0x80;
    } else if (n == 7) {
      const uint8_t a = attr & static_cast<uint8_t>(~0x08);
      attr = static_cast<uint8_t>((a & 0x88) | (a & 0x07) << 4 | (a & 0x70) >> 4);
    } else if (n >= 30 && n <= 37) {
      attr = static_cast<uint8_t>((attr & 0xF8) | kPcColour[n - 30]);
    } else if (n >= 40 && n <= 47) {
      attr = static_cast<uint8_t>((attr & 0x8F) | kPcColour[n - 40] << 4);
    }
  }
}

// Runs the command of a final character; false when the character is not a command.
bool RunCommand(char final) {
  uint16_t& x = ansi.AnsiCursorX;
  uint16_t& y = ansi.AnsiCursorY;
  switch (final) {
    case 'H':
    case 'f': {
      const int row = std::min(AtLeastOne(NextParam()), 25);
      const int column = std::min(AtLeastOne(NextParam()), 80);
      x = static_cast<uint16_t>(column);
      y = static_cast<uint16_t>(row);
      return true;
    }
    case 'A': y = static_cast<uint16_t>(std::max(y - AtLeastOne(NextParam()), 1)); return true;
    case 'B': y = static_cast<uint16_t>(std::min(y + AtLeastOne(NextParam()), 25)); return true;
    case 'C': x = static_cast<uint16_t>(std::min(x + AtLeastOne(NextParam()), 80)); return true;
    case 'D': x = static_cast<uint16_t>(std::max(x - AtLeastOne(NextParam()), 1)); return true;
    case 'J':
      platform::ClrScr();
      x = 1;
      y = 1;
      return true;
    case 'K': {
      const uint16_t saved = x;
      for (; x <= 80; ++x) PutCell(' ');
      x = saved;
      return true;
    }
    case 'm': SelectGraphicRendition(); return true;
    case 's':
      ansi.AnsiSavedX = static_cast<uint8_t>(x);
      ansi.AnsiSavedY = static_cast<uint8_t>(y);
      return true;
    case 'u':
      x = ansi.AnsiSavedX;
      y = ansi.AnsiSavedY;
      return true;
    default: return false;
  }
}

void TextCharacter(uint8_t c) {
  uint16_t& x = ansi.AnsiCursorX;
  uint16_t& y = ansi.AnsiCursorY;
  switch (c) {
    case 7:
      platform::Sound(2000);
      platform::Delay(75);
      platform::NoSound();
      return;
    case 8:
      if (x > 1) {
        --x;
      } else if (y > 1) {
        x = 80;
        --y;
      } else {
        return;
      }
      PutCell(' ');
      return;
    case 9:
      x = static_cast<uint16_t>((x / 8 + 1) * 8);
      if (x > 80) {
        x = 1;
        ++y;
      }
      return;
    case 10:
      ClearBackground();
      ++y;
      return;
    case 11:
      x = 1;
      y = 1;
      return;
    case 12:
      ClearBackground();
      x = 1;
      y = 1;
      return;
    case 13:
      ClearBackground();
      x = 1;
      return;
    default:
      PutCell(c);
      if (++x == 81) {
        x = 1;
        ++y;
      }
  }
}
}  // namespace

void AnsiInit() { ansi.screen_segment = kScreenSegment; }

void AnsiGotoXY(uint8_t column, uint8_t row) {
  ansi.AnsiCursorX = column;
  ansi.AnsiCursorY = row;
}

void WriteAnsi(std::string_view text) {
  for (char c : text) AnsiWriteChar(c);
}

void AnsiWriteChar(char ch) {
  const auto c = static_cast<uint8_t>(ch);
  switch (ansi.state) {
    case AnsiMode::Text:
      if (c == 27) {
        ansi.state = AnsiMode::Escape;
      } else {
        TextCharacter(c);
      }
      return;
    case AnsiMode::Escape:
      if (c == '[') {
        ansi.AnsiParams.clear();
        ansi.state = AnsiMode::Sequence;
      } else {
        ansi.state = AnsiMode::Text;
      }
      return;
    case AnsiMode::Sequence:
      if ((c >= '0' && c <= '9') || c == ';') {
        if (ansi.AnsiParams.size() < kMaxParams) ansi.AnsiParams += static_cast<char>(c);
        return;
      }
      if (c == '?') return;
      RunCommand(static_cast<char>(c));
      ansi.AnsiParams.clear();
      ansi.state = AnsiMode::Text;
      return;
  }
}

}  // namespace screen
