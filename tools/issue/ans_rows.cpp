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

}  // namespace

AnsRows::Taken AnsRows::Take(std::string_view line) {
  std::map<int, Row> rows;
  uint16_t x = 1, y = 0;
  bool splittable = true;
  bool open = false;  // the line ends inside a sequence
  for (size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == kEsc) {
      const screen::AnsiSequenceEffect effect = screen::AnsiEffectOf(line.substr(i));
      if (effect.length == 0) {
        open = true;
        break;
      }
      i += effect.length;
      splittable = splittable && effect.bracketed;
      switch (effect.command) {
        case platform::AnsiCommand::kGraphicRendition:
          for (const int number : effect.numbers.empty() ? std::vector<int>{0} : effect.numbers)
            splittable = ApplyRendition(number, attr_) && splittable;
          break;
        case platform::AnsiCommand::kCursorForward:
        case platform::AnsiCommand::kCursorBack: screen::AnsiMoveCursor(effect.command, effect.numbers, x, y); break;
        case platform::AnsiCommand::kEraseLine:
          for (int k = x; k <= kColumns; ++k) rows[y][k] = Cell{' ', attr_};
          break;
        default:
          // A clear before anything is drawn is an editor's fresh page; other moves stay.
          if (!(effect.command == platform::AnsiCommand::kEraseDisplay && rows.empty() && x == 1 && y == 0))
            splittable = false;
      }
      continue;
    }
    ++i;
    if (c == kTab) {
      x = static_cast<uint16_t>((x / 8 + 1) * 8);
      if (x > kColumns) x = 1, ++y;
    } else if (c == 7 || c == 8 || c == 11 || c == 12) {
      splittable = false;  // a bell, a backspace, a return to row 1: kept as written
    } else {
      rows[y][x] = Cell{c, attr_};
      if (++x > kColumns) x = 1, ++y;
    }
  }
  const int last_row = rows.empty() ? 0 : rows.rbegin()->first;
  if (!splittable || open || (last_row == 0 && line.size() <= platform::kMaxLineLength))
    return Taken{{std::string(line)}, std::nullopt};
  Taken taken;
  if (rows.empty()) return Taken{{Rendition(std::nullopt, attr_)}, std::nullopt};  // colour codes alone
  for (int r = 0; r <= last_row; ++r) {
    const auto found = rows.find(r);
    taken.lines.push_back(found == rows.end() ? std::string() : Encoded(found->second));
  }
  // The colour the line leaves, for the lines after it; the last row ends in its last cell's.
  const Row& last = rows.rbegin()->second;
  const auto cell = std::find_if(last.rbegin(), last.rend(), [](const auto& c) { return c.has_value(); });
  if ((*cell)->attr != attr_) taken.lines.back() += Rendition((*cell)->attr, attr_);
  for (size_t r = 0; r < taken.lines.size(); ++r)
    if (taken.lines[r].size() > platform::kMaxLineLength)
      return Taken{{std::string(line)},
                   "screen row " + std::to_string(r + 1) + " of this line needs " +
                       std::to_string(taken.lines[r].size()) + " bytes with its colour codes; a magazine line holds " +
                       std::to_string(platform::kMaxLineLength)};
  return taken;
}

}  // namespace tools
