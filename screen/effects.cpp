/*
 * Drives the VGA palette through the DAC ports and moves cells about in text memory. The
 * whole-palette fades share effects.SavedPalette: FadeOut fills it from the hardware, and
 * SetPaletteLevel writes scaled copies of it for both directions. FadeIn therefore needs an
 * earlier FadeOut, or it ramps a palette of zeros and the screen stays black. The fades, flashes
 * and the marquee block the caller until they are done.
 */
#include "screen/effects.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "platform/runtime/console.h"
#include "platform/runtime/program_image.h"
#include "screen/text_screen.h"

namespace screen {

EffectsState effects;
namespace {
// The bool exists for the call to ModuleState on `effects`; nothing reads it.
[[maybe_unused]] const bool effects_in_image = platform::ModuleState(effects);
}  // namespace

namespace {
constexpr int kPaletteRegisters = 64;

// One shift of the first page: each row moves one cell towards `to_left`'s side and the
// freed column becomes spaces in the given colours.
void ShiftScreen(bool to_left, uint8_t background, uint8_t foreground) {
  uint8_t* mem = platform::ScreenMemory();
  // Background in the high four bits, foreground in the low: 1 and 14 give 0x1E.
  const uint8_t attr = static_cast<uint8_t>(background * 16 + foreground);
  for (int row = 1; row <= 25; ++row) {
    if (to_left) {
      // Runs left to right so that each cell is read before it is overwritten; the other order
      // would smear column 80 over the row.
      for (int col = 1; col < 80; ++col) {
        mem[CellOffset(col, row)] = mem[CellOffset(col + 1, row)];
        mem[CellOffset(col, row) + 1] = mem[CellOffset(col + 1, row) + 1];
      }
    } else {
      // The mirror case, so it has to run right to left.
      for (int col = 80; col > 1; --col) {
        mem[CellOffset(col, row)] = mem[CellOffset(col - 1, row)];
        mem[CellOffset(col, row) + 1] = mem[CellOffset(col - 1, row) + 1];
      }
    }
  }
  const int freed = to_left ? 80 : 1;
  for (int row = 1; row <= 25; ++row) {
    mem[CellOffset(freed, row)] = ' ';
    mem[CellOffset(freed, row) + 1] = attr;
  }
}
}  // namespace

void ReadDacColour(uint8_t reg, uint8_t& red, uint8_t& green, uint8_t& blue) {
  // One index write serves all three reads: the DAC hands out red, green and blue in turn, so the
  // order of the reads matters.
  platform::PortOut8(platform::kDacReadIndexPort, reg);
  red = platform::PortIn8(platform::kDacDataPort);
  green = platform::PortIn8(platform::kDacDataPort);
  blue = platform::PortIn8(platform::kDacDataPort);
}

void WriteDacColour(uint8_t reg, uint8_t red, uint8_t green, uint8_t blue) {
  // As with reading, the index is set once and the three parts must follow in this order, each
  // 0..63.
  platform::PortOut8(platform::kDacWriteIndexPort, reg);
  platform::PortOut8(platform::kDacDataPort, red);
  platform::PortOut8(platform::kDacDataPort, green);
  platform::PortOut8(platform::kDacDataPort, blue);
}

void SetPaletteLevel(uint8_t level) {
  for (int i = 0; i < kPaletteRegisters; ++i) {
    const DacColour& c = effects.SavedPalette[i];
    // Multiplied before dividing, in int, so nothing is lost early: 42 at level 31 is 1302 / 63 =
    // 20. Level 63 gives the saved colour exactly and level 0 black.
    WriteDacColour(static_cast<uint8_t>(i), static_cast<uint8_t>(c.r * level / 63),
                   static_cast<uint8_t>(c.g * level / 63), static_cast<uint8_t>(c.b * level / 63));
  }
}

void FadeIn(uint16_t delay_ms) {
  // 64 levels, each followed by the delay, so 35 ms makes 2240 ms in all.
  for (int level = 0; level <= 63; ++level) {
    SetPaletteLevel(static_cast<uint8_t>(level));
    platform::Delay(delay_ms);
  }
}

void FadeOut(uint16_t delay_ms) {
  // The palette must be saved before the first level is written. On a screen already faded out
  // this saves black, and a later FadeIn has no colours to bring back.
  for (int i = 0; i < kPaletteRegisters; ++i) {
    DacColour& c = effects.SavedPalette[i];
    ReadDacColour(static_cast<uint8_t>(i), c.r, c.g, c.b);
  }
  for (int level = 63; level >= 0; --level) {
    SetPaletteLevel(static_cast<uint8_t>(level));
    platform::Delay(delay_ms);
  }
}

// The loops end only on exactly 63 or 0; the steps in use (1, 21, 63) divide 63. Another
// step would run past the end forever on the PC, so here the level is held within 0..63.
void FlashBackgroundUp(uint16_t step) {
  if (step == 0) return;  // it would never reach white
  // The first value written is already one step up: a step of 21 writes 21, 42, 63, and a step of
  // 40 writes 40, 63.
  int level = 0;
  do {
    level = std::min(level + step, 63);
    SetDacRegister(0, static_cast<uint8_t>(level), static_cast<uint8_t>(level), static_cast<uint8_t>(level));
    WaitVerticalRetrace();
  } while (level != 63);
}

void FlashBackgroundDown(uint16_t step) {
  if (step == 0) return;  // it would never reach black
  int level = 63;
  do {
    level = std::max(level - step, 0);
    SetDacRegister(0, static_cast<uint8_t>(level), static_cast<uint8_t>(level), static_cast<uint8_t>(level));
    WaitVerticalRetrace();
  } while (level != 0);
}

void FadeDacRegister(uint16_t reg, uint8_t r1, uint8_t g1, uint8_t b1, uint8_t r2, uint8_t g2, uint8_t b2,
                     uint8_t steps, uint8_t delay_ms, uint8_t passes) {
  // Zero steps would divide by zero below.
  if (steps == 0 || passes == 0) return;
  const double first[3] = {double(r1), double(g1), double(b1)};
  const double second[3] = {double(r2), double(g2), double(b2)};
  // Kept as fractions and carried from pass to pass, so small steps add up. From 0 to 63 in 4
  // steps it holds 15.75, 31.5, 47.25 and 63, written as 15, 31, 47 and 63.
  double acc[3] = {first[0], first[1], first[2]};
  for (int pass = 1; pass <= passes; ++pass) {
    // Odd passes go to the second colour and even ones back, so an even number of passes ends near
    // the first colour.
    const bool towards_second = pass % 2 == 1;
    for (int j = 1; j <= steps; ++j) {
      for (int k = 0; k < 3; ++k) {
        const double d = std::abs(first[k] - second[k]) / steps;
        const double sign = first[k] > second[k] ? -1.0 : first[k] < second[k] ? 1.0 : 0.0;
        acc[k] += towards_second ? sign * d : -sign * d;
      }
      SetDacRegister(reg, static_cast<uint8_t>(std::trunc(acc[0])), static_cast<uint8_t>(std::trunc(acc[1])),
                     static_cast<uint8_t>(std::trunc(acc[2])));
      if (delay_ms > 0) platform::Delay(delay_ms);
    }
  }
}

void ShiftScreenLeft(uint8_t background, uint8_t foreground) { ShiftScreen(true, background, foreground); }
void ShiftScreenRight(uint8_t background, uint8_t foreground) { ShiftScreen(false, background, foreground); }

void WipeLeft() {
  // Each shift frees one black column, so 80 of them clear the 25 rows. There is no wait between
  // them.
  for (int i = 0; i < 80; ++i) ShiftScreenLeft(0, 0);
}

void WipeRight() {
  for (int i = 0; i < 80; ++i) ShiftScreenRight(0, 0);
}

void RunMarquee(uint16_t first, uint16_t last, uint8_t row, std::string_view text) {
  // Both end columns count: 10 to 20 is 11 cells. `last` must not be below `first`.
  const size_t width = static_cast<size_t>(last) - first + 1;
  std::string field(text);
  // Short text is padded to fill the window; longer text is kept whole and passes through it.
  if (field.size() < width) field.resize(width, ' ');
  // Checked once per 250 ms frame; if a key is already waiting, nothing is drawn.
  while (!platform::KeyPressed()) {
    SetCursorPos(first, row);
    platform::TextColor(8);
    platform::Write(std::string_view(field).substr(0, width));
    platform::Delay(250);
    // Moves the first character to the end, so the text circles: "ABC " becomes "BC A".
    field = field.substr(1) + field[0];
  }
}

}  // namespace screen
