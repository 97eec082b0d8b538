// The visible page's words for a screen reader, from the cells of a displayed frame.
#include "frontends/web/screen_reading.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "frontends/cp437.h"

namespace frontends::web {
namespace {

constexpr int kColumns = platform::pc::kColumns;
constexpr uint8_t kBright = 0x08;  // the intensity bit of a foreground colour

// Code page 437's shades, box lines and blocks (176-223) and the small square (254): the
// picture's strokes, which a reader would only hear as noise.
bool IsStroke(uint8_t code) { return (code >= 176 && code <= 223) || code == 254; }
// A cell of the light bar: drawn in a bright colour (dark grey is the dim form of black),
// and no stroke of the picture around it.
bool IsLit(uint8_t code, uint8_t attribute) {
  const uint8_t foreground = attribute & 0x0F;
  return (foreground & kBright) != 0 && foreground != kBright && !IsStroke(code);
}

struct Cell {
  uint8_t code, attribute;
};

Cell At(const platform::pc::DisplayedFrame& frame, int row, int column) {
  const uint8_t* cell = frame.cell((row * kColumns + column) % frame.cell_count());
  return {cell[0], cell[1]};
}

// Whether the letter at (row, column) is drawn bright and the one at the same column of
// `other_row` is the same colour without the intensity.
bool BrighterThan(const platform::pc::DisplayedFrame& frame, int row, int other_row, int column) {
  if (other_row < 0 || other_row >= frame.rows) return false;
  const Cell here = At(frame, row, column), there = At(frame, other_row, column);
  if (!std::isalnum(here.code) || !std::isalnum(there.code)) return false;
  const uint8_t foreground = here.attribute & 0x0F;
  return (foreground & kBright) != 0 && (there.attribute & 0x0F) == (foreground & ~kBright);
}

// The words of `row` from `first` to `end` (columns), strokes as spaces, spaces collapsed.
std::string Words(const platform::pc::DisplayedFrame& frame, int row, int first, int end) {
  std::string text;
  bool space = false;
  for (int column = first; column < end; ++column) {
    const uint8_t code = At(frame, row, column).code;
    if (code == 0 || code == ' ' || code == 255 || IsStroke(code)) {
      space = !text.empty();
      continue;
    }
    if (space) text += ' ';
    space = false;
    AppendUtf8(text, Cp437ToUnicode(code));
  }
  return text;
}

bool IsDecoration(char c) { return std::string_view("<>:[]()").find(c) != std::string_view::npos; }

std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find(' ', at), text.size());
    tokens.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return tokens;
}

bool HasWord(const platform::pc::DisplayedFrame& frame, int row) {
  for (int column = 0; column < kColumns; ++column)
    if (std::isalnum(At(frame, row, column).code)) return true;
  return false;
}

// The chosen entry of `row`: from the first to the last of its letters that are brighter
// than their neighbours above or below, widened over the lit cells beside them.
std::string ChosenIn(const platform::pc::DisplayedFrame& frame, int row) {
  int first = -1, last = -1;
  for (int column = 0; column < kColumns; ++column) {
    if (!BrighterThan(frame, row, row - 1, column) && !BrighterThan(frame, row, row + 1, column)) continue;
    if (first < 0) first = column;
    last = column;
  }
  if (first < 0) return {};
  const auto lit = [&](int column) {
    const Cell cell = At(frame, row, column);
    return IsLit(cell.code, cell.attribute);
  };
  while (first > 0 && lit(first - 1)) --first;
  while (last + 1 < kColumns && lit(last + 1)) ++last;
  // A menu's brackets and colons around its entries are decoration, not words.
  const std::string words = Words(frame, row, first, last + 1);
  std::string chosen;
  for (std::string_view token : Tokens(words)) {
    while (!token.empty() && IsDecoration(token.front())) token.remove_prefix(1);
    while (!token.empty() && IsDecoration(token.back())) token.remove_suffix(1);
    if (token.empty()) continue;
    if (!chosen.empty()) chosen += ' ';
    chosen += token;
  }
  return chosen;
}

}  // namespace

ScreenReading ReadScreen(const platform::pc::DisplayedFrame& frame) {
  ScreenReading reading;
  for (int row = 0; row < frame.rows; ++row) {
    if (!HasWord(frame, row)) continue;
    reading.lines.push_back(Words(frame, row, 0, kColumns));
    if (reading.chosen.empty()) reading.chosen = ChosenIn(frame, row);
  }
  return reading;
}

}  // namespace frontends::web
