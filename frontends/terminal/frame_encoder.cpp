#include "frontends/terminal/frame_encoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "frontends/cp437.h"

namespace frontends::terminal {
namespace {

constexpr int kColumns = platform::pc::kColumns;

int Square(int v) { return v * v; }
int Distance(const Rgb& a, const Rgb& b) { return Square(a.r - b.r) + Square(a.g - b.g) + Square(a.b - b.b); }

// xterm's 256-colour palette: a 6x6x6 cube from index 16 and 24 greys from index 232.
constexpr std::array<uint8_t, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

int NearestCubeLevel(uint8_t v) {
  int best = 0;
  for (int i = 1; i < 6; ++i)
    if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
  return best;
}

TerminalColour To256(const Rgb& c) {
  const int r = NearestCubeLevel(c.r), g = NearestCubeLevel(c.g), b = NearestCubeLevel(c.b);
  const Rgb cube{kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]};
  const int grey_step = std::min(23, std::max(0, ((c.r + c.g + c.b) / 3 - 3) / 10));
  const uint8_t grey_level = static_cast<uint8_t>(8 + grey_step * 10);
  const Rgb grey{grey_level, grey_level, grey_level};
  if (Distance(c, grey) < Distance(c, cube)) return static_cast<TerminalColour>(232 + grey_step);
  return static_cast<TerminalColour>(16 + 36 * r + 6 * g + b);
}

// The 16 colours as a VGA shows them by default, in PC order.
constexpr std::array<Rgb, 16> kPcColours = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

// The nearest of the first `count` PC colours.
TerminalColour ToPcColour(const Rgb& c, int count) {
  int best = 0;
  for (int i = 1; i < count; ++i)
    if (Distance(c, kPcColours[i]) < Distance(c, kPcColours[best])) best = i;
  return static_cast<TerminalColour>(best);
}

void AppendNumber(std::string& out, int value) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// One colour as SGR parameters: 38/48;2;r;g;b, 38/48;5;n, or 30-37/90-97 (40-47/100-107).
void AppendColour(std::string& out, TerminalColour colour, ColourDepth depth, bool paper) {
  switch (depth) {
    case ColourDepth::kTrueColour:
      out += paper ? "48;2;" : "38;2;";
      AppendNumber(out, static_cast<int>(colour >> 16));
      out += ';';
      AppendNumber(out, static_cast<int>((colour >> 8) & 0xFF));
      out += ';';
      AppendNumber(out, static_cast<int>(colour & 0xFF));
      return;
    case ColourDepth::k256:
      out += paper ? "48;5;" : "38;5;";
      AppendNumber(out, static_cast<int>(colour));
      return;
    case ColourDepth::k16:
    case ColourDepth::k16Ink8Paper: {
      // PC order is blue-green-red from bit 0, ANSI order red-green-blue.
      const int ansi = static_cast<int>((colour & 1) << 2 | (colour & 2) | (colour & 4) >> 2);
      const int base = (colour & 8 ? 90 : 30) + (paper ? 10 : 0);
      AppendNumber(out, base + ansi);
      return;
    }
  }
}

class Encoder {
 public:
  Encoder(TerminalPicture& shown, std::string& out) : shown_(shown), out_(out), wanted_(shown.frame_shown) {}

  void Encode(const CellFrame& next) {
    const bool whole = shown_.rows != next.rows || shown_.cells.size() != next.cells.size();
    if (!next.cursor_shown && shown_.cursor_visible) {
      out_ += "\x1b[?25l";
      shown_.cursor_visible = false;
    }
    if (whole) {
      out_ += "\x1b[0m\x1b[2J";
      shown_.pen_ink.reset();
      shown_.pen_paper.reset();
      shown_.rows = next.rows;
      shown_.cells.assign(next.cells.size(), {});
    }
    // A row with the cells of the frame encoded before keeps its colours as matched then, and
    // the terminal shows it already: every cell that differed was sent.
    if (whole || shown_.frame_cells.size() != next.cells.size()) shown_.frame_cells.clear();
    shown_.frame_cells.resize(next.cells.size());
    wanted_.resize(next.cells.size());
    std::vector<bool> new_rows(static_cast<size_t>(next.rows));
    for (int r = 0; r < next.rows; ++r) {
      const size_t from = static_cast<size_t>(r) * kColumns;
      const auto row = next.cells.begin() + static_cast<long>(from);
      const auto last = shown_.frame_cells.begin() + static_cast<long>(from);
      if (!whole && std::equal(row, row + kColumns, last)) continue;
      new_rows[r] = true;
      std::copy_n(row, kColumns, last);
      for (size_t i = from; i < from + kColumns; ++i) {
        const Cell& c = next.cells[i];
        wanted_[i] = {c.glyph, Quantised(c.ink, false), Quantised(c.paper, true)};
      }
    }
    bool scrolled = false;
    if (!whole) {
      const int changed = ChangedRows(new_rows);
      if (changed >= kMinRowsWorthAScroll) scrolled = ScrollIfItSaves(next.rows, changed);
    }
    for (int row = 0; row < next.rows; ++row)
      if (whole || scrolled || new_rows[row]) EncodeRow(row, whole);
    if (next.cursor_shown) {
      MoveTo(next.cursor_column, next.cursor_row);
      if (!shown_.cursor_visible) out_ += "\x1b[?25h";
      shown_.cursor_visible = true;
    }
  }

 private:
  using Shown = TerminalPicture::Shown;

  static bool Same(const Shown& a, const Shown& b) {
    return a.glyph == b.glyph && a.paper == b.paper && (a.glyph == U' ' || a.ink == b.ink);
  }

  // The rows of new cells that differ from what the terminal shows.
  int ChangedRows(const std::vector<bool>& new_rows) const {
    int changed = 0;
    for (int r = 0; r < static_cast<int>(new_rows.size()); ++r) {
      if (!new_rows[r]) continue;
      const auto from = static_cast<long>(r) * kColumns;
      if (!std::equal(wanted_.begin() + from, wanted_.begin() + from + kColumns, shown_.cells.begin() + from, Same))
        ++changed;
    }
    return changed;
  }

  // A frame has at most 16 colours: each is matched to the terminal's palette once. Cells
  // side by side mostly share their colours, so the last one found is looked at first.
  TerminalColour Quantised(const Rgb& rgb, bool paper) {
    auto& cache = paper ? quantised_paper_ : quantised_;
    size_t& last = paper ? last_paper_ : last_ink_;
    if (last < cache.size() && cache[last].first == rgb) return cache[last].second;
    for (last = 0; last < cache.size(); ++last)
      if (cache[last].first == rgb) return cache[last].second;
    const TerminalColour colour = ToTerminalColour(rgb, shown_.depth, paper);
    cache.emplace_back(rgb, colour);
    return colour;
  }

  static uint64_t RowHash(const Shown* cells) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the visible parts of the cells
    for (int i = 0; i < kColumns; ++i) {
      const Shown& c = cells[i];
      for (uint64_t v : {uint64_t{c.glyph}, uint64_t{c.paper}, c.glyph == U' ' ? 0 : uint64_t{c.ink} + 1})
        h = (h ^ v) * 1099511628211ull;
    }
    return h;
  }

  // When the display start has moved by whole rows (a picture sliding), the terminal moves
  // the rows it shows already: delete or insert lines inside a scrolling region of the page
  // (DL/IL work on the Linux console too, unlike SU/SD). Only the rows that came in are then
  // drawn. The hashes only pick the shift; the cell diff afterwards is exact.
  // True when it scrolled.
  bool ScrollIfItSaves(int rows, int changed) {
    // A shift must keep kMinRowsWorthAScroll rows more than the rows - changed that stay
    // unmoved, and a shift by s keeps rows - |s| at most: only shifts up to changed - that
    // many can, and each is given up once it has missed too many rows. So a frame with a few
    // changed rows (the meters) hashes a few rows, not all.
    std::vector<uint64_t> before(rows, kNoHash), after(rows, kNoHash);
    const auto hash = [&](std::vector<uint64_t>& hashes, const std::vector<Shown>& cells, int r) {
      if (hashes[r] == kNoHash) hashes[r] = RowHash(&cells[static_cast<size_t>(r) * kColumns]);
      return hashes[r];
    };
    const int unmoved = rows - changed;
    int best_shift = 0, best_kept = unmoved + kMinRowsWorthAScroll - 1;
    for (int shift = -(changed - kMinRowsWorthAScroll); shift <= changed - kMinRowsWorthAScroll; ++shift) {
      if (shift == 0) continue;
      int can_keep = rows - (shift > 0 ? shift : -shift);
      for (int r = std::max(0, -shift); r < std::min(rows, rows - shift) && can_keep > best_kept; ++r)
        if (hash(after, wanted_, r) != hash(before, shown_.cells, r + shift)) --can_keep;
      if (can_keep > best_kept) {
        best_kept = can_keep;
        best_shift = shift;
      }
    }
    if (best_shift == 0) return false;

    const int top = shown_.origin_row + 1, bottom = shown_.origin_row + rows;
    const int count = best_shift > 0 ? best_shift : -best_shift;
    // Default colours first, so that the lines coming in are blank also beside the page.
    out_ += "\x1b[0m\x1b[";
    AppendNumber(out_, top);
    out_ += ';';
    AppendNumber(out_, bottom);
    out_ += "r\x1b[";
    if (top != 1) AppendNumber(out_, top);
    out_ += "H\x1b[";
    if (count != 1) AppendNumber(out_, count);
    out_ += best_shift > 0 ? "M" : "L";
    out_ += "\x1b[r";  // whole screen again; this homes the cursor
    shown_.pen_ink.reset();
    shown_.pen_paper.reset();
    shown_.cursor_column = shown_.cursor_row = -1;

    std::vector<Shown> moved(shown_.cells.size(), Shown{kUnknownGlyph, 0, 0});
    for (int r = 0; r < rows; ++r) {
      if (r + best_shift < 0 || r + best_shift >= rows) continue;
      std::copy_n(shown_.cells.begin() + static_cast<long>(r + best_shift) * kColumns, kColumns,
                  moved.begin() + static_cast<long>(r) * kColumns);
    }
    shown_.cells = std::move(moved);
    return true;
  }

  void EncodeRow(int row, bool whole) {
    const size_t base = static_cast<size_t>(row) * kColumns;
    const auto changed = [&](int column) {
      return whole || !Same(shown_.cells[base + column], wanted_[base + column]);
    };
    int column = 0;
    while (column < kColumns) {
      if (!changed(column)) {
        ++column;
        continue;
      }
      MoveTo(column, row);
      for (;;) {
        WriteCell(base + column);
        ++column;
        if (column == kColumns || changed(column)) {
          if (column == kColumns) break;
          continue;
        }
        int gap_end = column;
        while (gap_end < kColumns && !changed(gap_end)) ++gap_end;
        if (gap_end == kColumns || GapCost(base, column, gap_end) > MoveCost(gap_end, row)) {
          column = gap_end;
          break;
        }
      }
      shown_.cursor_column = -1;  // a glyph drawn wide would have moved it further
    }
  }

  // Bytes to rewrite unchanged cells [from, to) of a row in place of a cursor move.
  size_t GapCost(size_t base, int from, int to) const {
    std::optional<TerminalColour> ink = shown_.pen_ink, paper = shown_.pen_paper;
    size_t bytes = 0;
    std::string scratch;
    for (int column = from; column < to; ++column) {
      const Shown& c = wanted_[base + column];
      scratch.clear();
      AppendSgr(scratch, c, ink, paper);
      AppendUtf8(scratch, c.glyph);
      bytes += scratch.size();
    }
    return bytes;
  }

  void AppendSgr(std::string& out, const Shown& c, std::optional<TerminalColour>& ink,
                 std::optional<TerminalColour>& paper) const {
    const bool ink_needed = c.glyph != U' ' && ink != c.ink;
    const bool paper_needed = paper != c.paper;
    if (!ink_needed && !paper_needed) return;
    out += "\x1b[";
    if (ink_needed) {
      AppendColour(out, c.ink, shown_.depth, false);
      ink = c.ink;
    }
    if (paper_needed) {
      if (ink_needed) out += ';';
      AppendColour(out, c.paper, shown_.depth, true);
      paper = c.paper;
    }
    out += 'm';
  }

  void WriteCell(size_t index) {
    const Shown& c = wanted_[index];
    AppendSgr(out_, c, shown_.pen_ink, shown_.pen_paper);
    AppendUtf8(out_, c.glyph);
    shown_.cells[index] = c;
  }

  size_t MoveCost(int column, int row) const {
    std::string s;
    AppendMove(s, column, row);
    return s.size();
  }

  // CUP, or CHA when the cursor is on the row already; a 1 is left out, as the default.
  void AppendMove(std::string& out, int column, int row) const {
    const int terminal_column = shown_.origin_column + column + 1;
    const int terminal_row = shown_.origin_row + row + 1;
    out += "\x1b[";
    if (shown_.cursor_row == terminal_row) {
      if (terminal_column != 1) AppendNumber(out, terminal_column);
      out += 'G';
      return;
    }
    if (terminal_row != 1) AppendNumber(out, terminal_row);
    if (terminal_column != 1) {
      out += ';';
      AppendNumber(out, terminal_column);
    }
    out += 'H';
  }

  void MoveTo(int column, int row) {
    const int terminal_column = shown_.origin_column + column + 1;
    const int terminal_row = shown_.origin_row + row + 1;
    if (shown_.cursor_column == terminal_column && shown_.cursor_row == terminal_row) return;
    AppendMove(out_, column, row);
    shown_.cursor_column = terminal_column;
    shown_.cursor_row = terminal_row;
  }

  static constexpr int kMinRowsWorthAScroll = 3;
  static constexpr char32_t kUnknownGlyph = 0;  // never a glyph of a frame
  static constexpr uint64_t kNoHash = 0;        // a row not hashed yet (one whose hash is 0 is hashed again)

  TerminalPicture& shown_;
  std::string& out_;
  std::vector<Shown>& wanted_;  // the new frame as the terminal is to show it
  std::vector<std::pair<Rgb, TerminalColour>> quantised_, quantised_paper_;
  size_t last_ink_ = 0, last_paper_ = 0;  // where each cache found its colour last
};

}  // namespace

TerminalColour ToTerminalColour(const Rgb& rgb, ColourDepth depth, bool paper) {
  switch (depth) {
    case ColourDepth::kTrueColour: return static_cast<TerminalColour>(rgb.r) << 16 | rgb.g << 8 | rgb.b;
    case ColourDepth::k256: return To256(rgb);
    case ColourDepth::k16: return ToPcColour(rgb, 16);
    case ColourDepth::k16Ink8Paper: return ToPcColour(rgb, paper ? 8 : 16);
  }
  return 0;
}

void EncodeFrame(TerminalPicture& shown, const CellFrame& next, std::string& out) { Encoder(shown, out).Encode(next); }

}  // namespace frontends::terminal
