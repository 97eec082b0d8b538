// What the ANSI escape sequences (ESC [ parameters final-byte) ask for: the command of each
// final byte, the meaning of each graphic rendition number, and the ANSI colour order in PC
// colours. The magazine's writer and the picture reader both dispatch through this one table,
// each with its own cursor and limits.
#pragma once

#include <cstdint>

namespace platform {

enum class AnsiCommand : uint8_t {
  kNone,  // a final byte neither reader acts on
  kCursorPosition,
  kCursorUp,
  kCursorDown,
  kCursorForward,
  kCursorBack,
  kEraseDisplay,
  kEraseLine,
  kGraphicRendition,
  kSaveCursor,
  kRestoreCursor,
};

constexpr AnsiCommand AnsiCommandOf(char final_byte) {
  switch (final_byte) {
    case 'H':
    case 'f': return AnsiCommand::kCursorPosition;
    case 'A': return AnsiCommand::kCursorUp;
    case 'B': return AnsiCommand::kCursorDown;
    case 'C': return AnsiCommand::kCursorForward;
    case 'D': return AnsiCommand::kCursorBack;
    case 'J': return AnsiCommand::kEraseDisplay;
    case 'K': return AnsiCommand::kEraseLine;
    case 'm': return AnsiCommand::kGraphicRendition;
    case 's': return AnsiCommand::kSaveCursor;
    case 'u': return AnsiCommand::kRestoreCursor;
    default: return AnsiCommand::kNone;
  }
}

enum class AnsiGraphic : uint8_t { kNone, kReset, kBright, kBlink, kReverse, kForeground, kBackground };

// One graphic rendition number: what it sets, and for a colour the PC colour (0..7).
struct AnsiRendition {
  AnsiGraphic graphic = AnsiGraphic::kNone;
  uint8_t pc_colour = 0;
};

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white) to the PC's bits
// (blue 1, green 2, red 4).
constexpr uint8_t kAnsiToPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr AnsiRendition AnsiRenditionOf(int number) {
  if (number == 0) return {AnsiGraphic::kReset};
  if (number == 1) return {AnsiGraphic::kBright};
  if (number == 5) return {AnsiGraphic::kBlink};
  if (number == 7) return {AnsiGraphic::kReverse};
  if (number >= 30 && number <= 37) return {AnsiGraphic::kForeground, kAnsiToPcColour[number - 30]};
  if (number >= 40 && number <= 47) return {AnsiGraphic::kBackground, kAnsiToPcColour[number - 40]};
  return {};
}

}  // namespace platform
