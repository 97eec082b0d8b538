// Arbitrary bytes through the ANSI writer, checked after every byte against a small model
// of its rules: the cursor, the attribute and the state of a sequence, and at the end every
// cell of the 204-row canvas. The first three bytes are where the cursor starts (column,
// row) and the attribute; the rest is the text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/runtime/console.h"
#include "platform/testing/test_machine.h"
#include "screen/ansi.h"
#include "screen/text_screen.h"

namespace {

// The writer's rules, written out plainly.
struct AnsiModel {
  struct Cell {
    uint8_t character, attribute;
  };
  uint16_t x = 0, y = 0;
  uint8_t attribute = 0;
  uint8_t saved_x = 0, saved_y = 0;
  // The order must match screen::AnsiMode, since the two are compared as numbers after each byte.
  enum class Mode { kText, kEscape, kSequence } mode = Mode::kText;
  std::string parameters;  // the first 255 digits and semicolons of a sequence
  size_t next_parameter = 0;
  std::array<Cell, 80 * screen::kCanvasRows> cells{};

  void Put(uint8_t c) {
    if (x >= 1 && x <= 80 && y >= 1 && y <= screen::kCanvasRows) cells[(y - 1) * 80 + (x - 1)] = {c, attribute};
  }

  // The next parameter, 0 when none is left; numbers stop growing at 32767.
  int Parameter() {
    long value = 0;
    while (next_parameter < parameters.size() && parameters[next_parameter] != ';')
      value = std::min(value * 10 + (parameters[next_parameter++] - '0'), 32767L);
    // Steps over the ';' that ended the number. In "5;10" the first call gives 5 and leaves the
    // index at the 1.
    if (next_parameter < parameters.size()) ++next_parameter;
    return static_cast<int>(value);
  }
  int Count() {
    const int n = Parameter();
    return n == 0 ? 1 : n;
  }

  void Rendition() {
    // Runs at least once, so an empty list gives a single 0 and resets the attribute. In "1;" the
    // index has reached the end after the 1, so no 0 follows.
    do {
      const int n = Parameter();
      if (n == 0) attribute = 0x07;
      if (n == 1) attribute |= 0x08;
      if (n == 5) attribute |= 0x80;
      if (n == 7) {  // ink and paper change places; bright ink is lost, blink stays
        const int ink = attribute & 0x07, paper = (attribute >> 4) & 0x07;
        attribute = static_cast<uint8_t>((attribute & 0x80) | ink << 4 | paper);
      }
      static constexpr uint8_t kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
      if (n >= 30 && n <= 37) attribute = static_cast<uint8_t>((attribute & ~0x07) | kPc[n - 30]);
      if (n >= 40 && n <= 47) attribute = static_cast<uint8_t>((attribute & ~0x70) | kPc[n - 40] << 4);
    } while (next_parameter < parameters.size());
  }

  void Command(uint8_t c) {
    next_parameter = 0;
    switch (c) {
      case 'H':
      case 'f': {
        // The initializers run from left to right, so the row is read before the column.
        const int row = Count(), column = Count();
        y = static_cast<uint16_t>(std::min(row, 25));
        x = static_cast<uint16_t>(std::min(column, 80));
        break;
      }
      case 'A': y = static_cast<uint16_t>(std::max(int{y} - Count(), 1)); break;
      case 'B': y = static_cast<uint16_t>(std::min(int{y} + Count(), 25)); break;
      case 'C': x = static_cast<uint16_t>(std::min(int{x} + Count(), 80)); break;
      case 'D': x = static_cast<uint16_t>(std::max(int{x} - Count(), 1)); break;
      case 'J':
        // Only the first 25 rows are cleared; canvas rows below keep their contents. Parameters
        // make no difference.
        for (int i = 0; i < 80 * 25; ++i) cells[i] = {' ', attribute};
        x = y = 1;
        break;
      case 'K': {
        const uint16_t from = x;
        for (; x <= 80; ++x) Put(' ');
        x = from;
        break;
      }
      case 'm': Rendition(); break;
      case 's':
        saved_x = static_cast<uint8_t>(x);
        saved_y = static_cast<uint8_t>(y);
        break;
      case 'u':
        x = saved_x;
        y = saved_y;
        break;
    }
  }

  void Text(uint8_t c) {
    switch (c) {
      case 7: break;  // the bell sounds; nothing is drawn
      case 8:
        // At the top left a backspace neither moves nor erases; otherwise the cell it arrives at
        // is blanked.
        if (x <= 1 && y <= 1) break;
        if (x > 1) {
          --x;
        } else {
          x = 80;
          --y;
        }
        Put(' ');
        break;
      case 9:
        x = static_cast<uint16_t>((x / 8 + 1) * 8);
        if (x > 80) x = 1, ++y;
        break;
      case 10: attribute &= 0x8F, ++y; break;
      case 11: x = y = 1; break;
      case 12: attribute &= 0x8F, x = y = 1; break;
      case 13: attribute &= 0x8F, x = 1; break;
      default:
        Put(c);
        if (++x == 81) x = 1, ++y;
    }
  }

  void Feed(uint8_t c) {
    switch (mode) {
      case Mode::kText:
        if (c == 27) mode = Mode::kEscape;
        else Text(c);
        break;
      case Mode::kEscape:
        mode = c == '[' ? Mode::kSequence : Mode::kText;
        // Clearing here is enough for each sequence to start empty, so Command can leave its
        // parameters behind.
        parameters.clear();
        break;
      case Mode::kSequence:
        if ((c >= '0' && c <= '9') || c == ';') {
          // Once 255 characters are held, further ones are dropped but do not end the sequence.
          if (parameters.size() < 255) parameters += static_cast<char>(c);
        } else if (c != '?') {
          // An unknown character, Escape included, matches no command and still ends the sequence,
          // so what follows is text.
          Command(c);
          mode = Mode::kText;
        }
        break;
    }
  }
};

// Aborting makes the fuzzer report the input as a crash. For the checks after each byte, `at` is
// the index into the whole input, counting the three setup bytes.
void Require(bool holds, const char* what, size_t at) {
  if (holds) return;
  std::fprintf(stderr, "ansi fuzz: %s after byte %zu\n", what, at);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // The model begins in text mode with nothing saved, so the writer has to be in its initial state
  // here as well; AnsiInit sets only the segment.
  platform::TestMachine t;
  screen::AnsiInit();
  screen::AnsiGotoXY(data[0], data[1]);
  platform::CurrentAttr() = data[2];
  AnsiModel model;
  model.x = data[0];
  model.y = data[1];
  model.attribute = data[2];
  const uint8_t* memory = platform::ScreenMemory();
  // The model takes over what the screen already holds, so cells that are not drawn on compare
  // equal at the end. A cell is a character byte followed by an attribute byte.
  for (size_t i = 0; i < model.cells.size(); ++i) model.cells[i] = {memory[2 * i], memory[2 * i + 1]};

  for (size_t i = 3; i < size; ++i) {
    screen::AnsiWriteChar(static_cast<char>(data[i]));
    model.Feed(data[i]);
    Require(screen::ansi.AnsiCursorX == model.x && screen::ansi.AnsiCursorY == model.y, "cursor differs", i);
    Require(platform::CurrentAttr() == model.attribute, "attribute differs", i);
    Require(static_cast<int>(screen::ansi.state) == static_cast<int>(model.mode), "sequence state differs", i);
  }
  // The cells are compared once, after the last byte, so a difference here is reported with the
  // input's size and not with the byte that caused it.
  for (size_t i = 0; i < model.cells.size(); ++i)
    Require(memory[2 * i] == model.cells[i].character && memory[2 * i + 1] == model.cells[i].attribute,
            "a cell differs", size);
  return 0;
}
