// The ANSI writer: draws text with escape sequences straight into screen memory in
// CurrentAttr, with its own cursor; it never scrolls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/ansi_sequences.h"

namespace screen {

enum class AnsiMode : uint8_t { Text, Escape, Sequence };

struct AnsiState {
  uint16_t AnsiCursorX = 0;  // column, 1..80 in normal use
  uint16_t AnsiCursorY = 0;  // row, 1-based; not limited to 25
  AnsiMode state = AnsiMode::Text;
  std::string AnsiParams;  // digits and ';' of the current sequence, at most 255
  uint8_t AnsiSavedX = 0, AnsiSavedY = 0;
  uint16_t screen_segment = 0;
};

extern AnsiState ansi;

void AnsiInit();
void AnsiGotoXY(uint8_t column, uint8_t row);
void WriteAnsi(std::string_view text);
void AnsiWriteChar(char c);

// What the writer does with one escape sequence, for a check of the text before it is drawn.
struct AnsiSequenceEffect {
  size_t length = 0;  // the bytes from the ESC to the one that ends the sequence; 0: the text ends first
  platform::AnsiCommand command = platform::AnsiCommand::kNone;  // kNone: nothing drawn, the cursor stays
  std::vector<int> numbers;  // its parameters as the writer reads them: an empty one is 0, each at most 32767
  bool bracketed = false;    // an ESC [ sequence; false: an ESC and the one byte it takes with it
};
// `text` starts at an ESC (else the length is 0).
AnsiSequenceEffect AnsiEffectOf(std::string_view text);

// The attribute one rendition number makes of `attr`, as the writer sets it.
uint8_t AnsiAttrAfter(uint8_t attr, platform::AnsiRendition rendition);
// Where a cursor move (H, A, B, C, D) or a clear of the screen (J, which homes the cursor)
// puts the writer's cursor; every other command leaves it.
void AnsiMoveCursor(platform::AnsiCommand command, const std::vector<int>& numbers, uint16_t& x, uint16_t& y);

}  // namespace screen
