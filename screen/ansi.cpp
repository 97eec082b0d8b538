/*
 * Turns a stream of bytes into cells, cursor moves and attribute changes. Step classifies each
 * byte by the mode reached so far: it is swallowed, goes to TextCharacter, or ends a sequence that
 * RunCommand carries out with the numbers from ReadNumbers. Mode, parameters and cursor live in
 * `ansi` between calls, so a sequence may be split over several texts. AnsiEffectOf sends a text
 * through the same Step with a mode of its own, which keeps its answer in line with what the
 * writer does. The cursor starts at 0,0, off the canvas, so it has to be placed before text shows.
 */
#include "screen/ansi.h"

#include <algorithm>

#include "platform/platform.h"
#include "platform/runtime/console.h"
#include "platform/runtime/program_image.h"
#include "screen/text_screen.h"

namespace screen {

AnsiState ansi;
namespace {
// Nothing reads the bool; it exists so that ModuleState runs on `ansi` at start-up, after the
// definition above it.
[[maybe_unused]] const bool ansi_in_image = platform::ModuleState(ansi);
}  // namespace

namespace {
constexpr uint16_t kScreenSegment = 0xB800;
constexpr size_t kMaxParams = 255;
// The cap also keeps the arithmetic within int: the largest step is 32767 * 10 + 9.
constexpr int kMaxNumber = 32767;

using platform::AnsiCommand;
using platform::AnsiGraphic;

// The numbers of a sequence's parameters: the digits up to each ';' (none is 0).
std::vector<int> ReadNumbers(std::string_view params) {
  std::vector<int> numbers;
  while (!params.empty()) {
    const size_t end = params.find(';');
    int value = 0;
    // Step stores nothing but digits and ';', so d - '0' is 0..9.
    for (char d : params.substr(0, end)) value = std::min(value * 10 + (d - '0'), kMaxNumber);
    numbers.push_back(value);
    // A trailing ';' adds no number: "1;" gives {1}, while ";5" gives {0, 5}.
    params.remove_prefix(end == std::string_view::npos ? params.size() : end + 1);
  }
  return numbers;
}

// The k-th number, 0 when there is none.
int Number(const std::vector<int>& numbers, size_t k) { return k < numbers.size() ? numbers[k] : 0; }

// A missing count and an explicit 0 both mean 1, so ESC[A and ESC[0A each move one row.
int AtLeastOne(int n) { return n == 0 ? 1 : n; }

enum class AnsiStep : uint8_t { kNothing, kCharacter, kSequenceEnd };

// One byte through the writer's states. kSequenceEnd: the byte ends a sequence, whose
// parameters are left in `params`.
AnsiStep Step(AnsiMode& mode, std::string& params, uint8_t c) {
  switch (mode) {
    case AnsiMode::Text:
      if (c != 27) return AnsiStep::kCharacter;
      mode = AnsiMode::Escape;
      return AnsiStep::kNothing;
    case AnsiMode::Escape:
      if (c == '[') {
        params.clear();
        mode = AnsiMode::Sequence;
      } else {
        // The byte after the ESC is lost whatever it is; it is not drawn.
        mode = AnsiMode::Text;
      }
      return AnsiStep::kNothing;
    case AnsiMode::Sequence:
      if ((c >= '0' && c <= '9') || c == ';') {
        // Characters past the limit are dropped, but the sequence still runs on to its final byte.
        if (params.size() < kMaxParams) params += static_cast<char>(c);
        return AnsiStep::kNothing;
      }
      if (c == '?') return AnsiStep::kNothing;
      // Any other byte is the final one, even a space or a second ESC. That ESC is used up here,
      // so the byte after it is plain text.
      mode = AnsiMode::Text;
      return AnsiStep::kSequenceEnd;
  }
  return AnsiStep::kNothing;
}

// Keeps blink (bit 7) and the foreground (bits 0-3): 0x1E becomes 0x0E.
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

void SelectGraphicRendition(std::vector<int> numbers) {
  uint8_t& attr = platform::CurrentAttr();
  // ESC[m has no numbers and acts as ESC[0m, a reset.
  if (numbers.empty()) numbers.push_back(0);
  // Each number works on the result of the one before: 1;33;44 takes 0x07 to 0x0F, 0x0E and then
  // 0x1E.
  for (const int n : numbers) attr = AnsiAttrAfter(attr, platform::AnsiRenditionOf(n));
}

void RunCommand(AnsiCommand command, const std::vector<int>& numbers) {
  uint16_t& x = ansi.AnsiCursorX;
  uint16_t& y = ansi.AnsiCursorY;
  switch (command) {
    case AnsiCommand::kCursorPosition:
    case AnsiCommand::kCursorUp:
    case AnsiCommand::kCursorDown:
    case AnsiCommand::kCursorForward:
    case AnsiCommand::kCursorBack: AnsiMoveCursor(command, numbers, x, y); return;
    case AnsiCommand::kEraseDisplay:
      platform::ClrScr();
      AnsiMoveCursor(command, numbers, x, y);
      return;
    case AnsiCommand::kEraseLine: {
      // PutCell draws at the cursor, so the cursor itself walks to column 80 and has to be put
      // back.
      const uint16_t saved = x;
      for (; x <= 80; ++x) PutCell(' ');
      x = saved;
      return;
    }
    case AnsiCommand::kGraphicRendition: SelectGraphicRendition(numbers); return;
    case AnsiCommand::kSaveCursor:
      ansi.AnsiSavedX = static_cast<uint8_t>(x);
      ansi.AnsiSavedY = static_cast<uint8_t>(y);
      return;
    case AnsiCommand::kRestoreCursor:
      // With nothing saved yet this gives 0,0, where cells are dropped until the cursor moves onto
      // the canvas.
      x = ansi.AnsiSavedX;
      y = ansi.AnsiSavedY;
      return;
    case AnsiCommand::kNone: return;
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
      // Steps back first, over the row's start if need be, then blanks the cell it lands on. At
      // 1,1 it returns before anything is blanked.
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
      // Stops are the multiples of 8: 1 goes to 8, 8 to 16, 75 to 80, and 80 would be 88 and so
      // wraps. No cells are drawn on the way.
      x = static_cast<uint16_t>((x / 8 + 1) * 8);
      if (x > 80) {
        x = 1;
        ++y;
      }
      return;
    case 10:
      ClearBackground();
      // The row has no upper limit here; PutCell alone decides whether a cell exists there.
      ++y;
      return;
    case 11:
      x = 1;
      y = 1;
      return;
    case 12:
      // Homes the cursor without erasing the page; it differs from 11 just in clearing the
      // background.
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
      // The cursor advances even when PutCell dropped the cell.
      if (++x == 81) {
        x = 1;
        ++y;
      }
  }
}
}  // namespace

// Leaves the cursor, the mode and the parameters as they are.
void AnsiInit() { ansi.screen_segment = kScreenSegment; }

void AnsiGotoXY(uint8_t column, uint8_t row) {
  ansi.AnsiCursorX = column;
  ansi.AnsiCursorY = row;
}

void WriteAnsi(std::string_view text) {
  for (char c : text) AnsiWriteChar(c);
}

void AnsiWriteChar(char ch) {
  // Unsigned, so that character codes above 127 do not turn negative.
  const auto c = static_cast<uint8_t>(ch);
  switch (Step(ansi.state, ansi.AnsiParams, c)) {
    case AnsiStep::kNothing: return;
    case AnsiStep::kCharacter: TextCharacter(c); return;
    case AnsiStep::kSequenceEnd:
      RunCommand(platform::AnsiCommandOf(static_cast<char>(c)), ReadNumbers(ansi.AnsiParams));
      ansi.AnsiParams.clear();
      return;
  }
}

AnsiSequenceEffect AnsiEffectOf(std::string_view text) {
  if (text.empty() || text[0] != 27) return {};
  // A local mode and parameter text leave the writer's own state untouched.
  AnsiMode mode = AnsiMode::Text;
  std::string params;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    const AnsiStep step = Step(mode, params, c);
    if (step == AnsiStep::kSequenceEnd)
      return {i + 1, platform::AnsiCommandOf(static_cast<char>(c)), ReadNumbers(params), true};
    // An ESC not followed by '[' takes the next byte with it.
    if (mode == AnsiMode::Text) return {i + 1, AnsiCommand::kNone, {}, false};
  }
  return {};
}

uint8_t AnsiAttrAfter(uint8_t attr, platform::AnsiRendition rendition) {
  switch (rendition.graphic) {
    case AnsiGraphic::kReset: return 0x07;
    case AnsiGraphic::kBright: return attr | 0x08;
    case AnsiGraphic::kBlink: return attr | 0x80;
    case AnsiGraphic::kReverse: {
      // Reverse drops intensity, keeps blink and swaps the two 3-bit colours: 0x9E becomes 0x96
      // here, then 0xE1.
      const uint8_t a = attr & static_cast<uint8_t>(~0x08);
      return static_cast<uint8_t>((a & 0x88) | (a & 0x07) << 4 | (a & 0x70) >> 4);
    }
    // Bit 3 is kept, so a bright attribute stays bright: 0x0F with colour 2 gives 0x0A.
    case AnsiGraphic::kForeground: return static_cast<uint8_t>((attr & 0xF8) | rendition.pc_colour);
    case AnsiGraphic::kBackground: return static_cast<uint8_t>((attr & 0x8F) | rendition.pc_colour << 4);
    case AnsiGraphic::kNone: return attr;
  }
  return attr;
}

void AnsiMoveCursor(AnsiCommand command, const std::vector<int>& numbers, uint16_t& x, uint16_t& y) {
  const int count = AtLeastOne(Number(numbers, 0));
  switch (command) {
    case AnsiCommand::kCursorPosition:
      // The row comes first, then the column; both are 1 when absent.
      y = static_cast<uint16_t>(std::min(count, 25));
      x = static_cast<uint16_t>(std::min(AtLeastOne(Number(numbers, 1)), 80));
      return;
    case AnsiCommand::kCursorUp: y = static_cast<uint16_t>(std::max(y - count, 1)); return;
    // The limit also pulls a cursor from below the page upwards: from row 40, a move down ends on
    // row 25.
    case AnsiCommand::kCursorDown: y = static_cast<uint16_t>(std::min(y + count, 25)); return;
    case AnsiCommand::kCursorForward: x = static_cast<uint16_t>(std::min(x + count, 80)); return;
    case AnsiCommand::kCursorBack: x = static_cast<uint16_t>(std::max(x - count, 1)); return;
    case AnsiCommand::kEraseDisplay:
      x = 1;
      y = 1;
      return;
    default: return;
  }
}

}  // namespace screen
