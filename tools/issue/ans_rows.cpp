#include "tools/issue/ans_rows.h"

#include <algorithm>
#include <array>
#include <map>

#include "platform/common/ansi_sequences.h"
#include "platform/runtime/text_file.h"
#include "screen/ansi.h"

namespace tools {

namespace {

constexpr char kEsc = 27;
constexpr char kTab = 9;
constexpr int kColumns = 80;

struct Cell {
  char c;
  uint8_t attr;
};
using Row = std::array<std::optional<Cell>, kColumns + 1>;  // columns 1 to 80

// The attribute a colour number makes of `attr`, as the writer takes it; false for a number
// the writer does nothing with, or does something else with than an editor means by it.
bool ApplyRendition(int number, uint8_t& attr) {
  const platform::AnsiRendition rendition = platform::AnsiRenditionOf(number);
  attr = screen::AnsiAttrAfter(attr, rendition);
  return rendition.graphic != platform::AnsiGraphic::kNone;
}

// "ESC[...m" that takes any attribute to `to`: from 07h, or from `from` when that is shorter.
// The ANSI colour order and the PC's colour bits are each the other's index.
std::string Rendition(std::optional<uint8_t> from, uint8_t to) {
  const auto codes = [&](uint8_t base) {
    std::string s;
    const auto add = [&](int n) { s += (s.empty() ? "" : ";") + std::to_string(n); };
    if ((to & 0x08) && !(base & 0x08)) add(1);
    if ((to & 0x80) && !(base & 0x80)) add(5);
    if ((to & 0x07) != (base & 0x07)) add(30 + platform::kAnsiToPcColour[to & 0x07]);
    if ((to & 0x70) != (base & 0x70)) add(40 + platform::kAnsiToPcColour[(to >> 4) & 0x07]);
    return s;
  };
  std::string full = "0";
  if (const std::string rest = codes(0x07); !rest.empty()) full += ";" + rest;
  std::string shortest = full;
  if (from && !((*from & 0x08) && !(to & 0x08)) && !((*from & 0x80) && !(to & 0x80))) {
    const std::string step = codes(*from);
    if (step.size() < shortest.size()) shortest = step;
  }
  return std::string(1, kEsc) + "[" + shortest + "m";
}

// One row's cells as a line: gaps as cursor moves, colours where they change.
std::string Encoded(const Row& row) {
  std::string line;
  std::optional<uint8_t> attr;
  int gap = 0;
  for (int x = 1; x <= kColumns; ++x) {
    if (!row[x]) {
      ++gap;
      continue;
    }
    if (gap > 0) line += std::string(1, kEsc) + "[" + std::to_string(gap) + "C";
    gap = 0;
    if (attr != row[x]->attr) line += Rendition(attr, row[x]->attr);
    attr = row[x]->attr;
    line += row[x]->c;
  }
  return line;
}

// What one line draws, cell by cell, and whether its rows can stand as lines of their own.
struct Drawing {
  std::map<int, Row> rows;
  uint16_t x = 1, y = 0;
  bool splittable = true;
  bool open = false;  // the line ends inside a sequence
};

void DrawSequence(const screen::AnsiSequenceEffect& effect, Drawing& drawing, uint8_t& attr) {
  drawing.splittable = drawing.splittable && effect.bracketed;
  switch (effect.command) {
    case platform::AnsiCommand::kGraphicRendition:
      for (const int number : effect.numbers.empty() ? std::vector<int>{0} : effect.numbers)
        drawing.splittable = ApplyRendition(number, attr) && drawing.splittable;
      break;
    case platform::AnsiCommand::kCursorForward:
    case platform::AnsiCommand::kCursorBack:
      screen::AnsiMoveCursor(effect.command, effect.numbers, drawing.x, drawing.y);
      break;
    case platform::AnsiCommand::kEraseLine:
      for (int k = drawing.x; k <= kColumns; ++k) drawing.rows[drawing.y][k] = Cell{' ', attr};
      break;
    default:
      // A clear before anything is drawn is an editor's fresh page; other moves stay.
      if (!(effect.command == platform::AnsiCommand::kEraseDisplay && drawing.rows.empty() && drawing.x == 1 &&
            drawing.y == 0))
        drawing.splittable = false;
  }
}

void DrawCharacter(char c, Drawing& drawing, uint8_t attr) {
  if (c == kTab) {
    drawing.x = static_cast<uint16_t>((drawing.x / 8 + 1) * 8);
    if (drawing.x > kColumns) drawing.x = 1, ++drawing.y;
  } else if (c == 7 || c == 8 || c == 11 || c == 12) {
    drawing.splittable = false;  // a bell, a backspace, a return to row 1: kept as written
  } else {
    drawing.rows[drawing.y][drawing.x] = Cell{c, attr};
    if (++drawing.x > kColumns) drawing.x = 1, ++drawing.y;
  }
}

// The drawn rows as lines, the last one ending in the colour the line leaves (`attr`), for
// the lines after it.
std::vector<std::string> RowLines(const std::map<int, Row>& rows, uint8_t attr) {
  std::vector<std::string> lines;
  for (int r = 0; r <= rows.rbegin()->first; ++r) {
    const auto found = rows.find(r);
    lines.push_back(found == rows.end() ? std::string() : Encoded(found->second));
  }
  const Row& last = rows.rbegin()->second;
  const auto cell = std::find_if(last.rbegin(), last.rend(), [](const auto& c) { return c.has_value(); });
  if ((*cell)->attr != attr) lines.back() += Rendition((*cell)->attr, attr);
  return lines;
}

}  // namespace

AnsRows::Taken AnsRows::Take(std::string_view line) {
  Drawing drawing;
  for (size_t i = 0; i < line.size();) {
    if (line[i] != kEsc) {
      DrawCharacter(line[i++], drawing, attr_);
      continue;
    }
    const screen::AnsiSequenceEffect effect = screen::AnsiEffectOf(line.substr(i));
    if (effect.length == 0) {
      drawing.open = true;
      break;
    }
    i += effect.length;
    DrawSequence(effect, drawing, attr_);
  }
  const int last_row = drawing.rows.empty() ? 0 : drawing.rows.rbegin()->first;
  if (!drawing.splittable || drawing.open || (last_row == 0 && line.size() <= platform::kMaxLineLength))
    return Taken{{std::string(line)}, std::nullopt};
  if (drawing.rows.empty()) return Taken{{Rendition(std::nullopt, attr_)}, std::nullopt};  // colour codes alone
  Taken taken{RowLines(drawing.rows, attr_), std::nullopt};
  for (size_t r = 0; r < taken.lines.size(); ++r)
    if (taken.lines[r].size() > platform::kMaxLineLength)
      return Taken{{std::string(line)},
                   "screen row " + std::to_string(r + 1) + " of this line needs " +
                       std::to_string(taken.lines[r].size()) + " bytes with its colour codes; a magazine line holds " +
                       std::to_string(platform::kMaxLineLength)};
  return taken;
}

}  // namespace tools
