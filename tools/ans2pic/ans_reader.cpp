/*
 * Draws .ANS bytes the way a small terminal would, in one pass over the text. ReadAns strips the
 * trailing record and gives the rest to Reader, whose loop sends a character to Put and an ESC to
 * Sequence. The fields hold the cursor and the colours between bytes, and Put and Erase turn those
 * colours into an attribute only when they write a cell. A handler that cannot go on returns false
 * through Fail, which notes the cursor's place in the shared result and so ends the loop.
 */
#include "tools/ans2pic/ans_reader.h"

#include <algorithm>

#include "platform/common/ansi_sequences.h"

namespace tools::ans2pic {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kEndOfFile = 0x1A;
constexpr size_t kSauceSize = 128;
constexpr size_t kSauceCommentsOffset = 104;
constexpr size_t kCommentLineSize = 64;
// Caps parsed numbers and downward moves alike, so neither long digit strings nor repeated moves
// can overflow an int.
constexpr int kLargestParameter = 9999;

using platform::AnsiCommand;
using platform::AnsiGraphic;

class Reader {
 public:
  explicit Reader(ReadResult& result) : r_(result) {}

  // Reads everything; false at the first problem.
  bool Read(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<uint8_t>(text[i]);
      if (byte == kEndOfFile) break;
      if (byte == '\r') {
        column_ = 1;
      } else if (byte == '\n') {
        column_ = 1;
        ++row_;
      } else if (byte == kEsc) {
        if (!Sequence(text, i)) return false;
      } else if (!Put(byte)) {
        return false;
      }
    }
    // Set only when the loop ends without a problem; after a failure both keep their default of 1.
    r_.end_column = column_;
    r_.end_row = row_;
    return true;
  }

 private:
  // The swap comes before the bright bit is added, so brightness belongs to whichever colour ends
  // up in front. With foreground 2, background 0 and reverse on, the result is 20h.
  uint8_t Attr() const {
    uint8_t fg = fg_, bg = bg_;
    if (reverse_) std::swap(fg, bg);
    return static_cast<uint8_t>(fg | (bright_ ? 0x08 : 0) | bg << 4 | (blink_ ? 0x80 : 0));
  }

  bool Fail(std::string reason) {
    r_.problems.push_back({row_, column_, std::move(reason)});
    return false;
  }

  bool Put(uint8_t ch) {
    // Checked before the write because the row may lie past 100 without harm until something is
    // drawn there. Filling column 80 of row 100 leaves the cursor at row 101, and only the next
    // character is a problem.
    if (row_ > kRows) return Fail("text below row 100, the picture's last row");
    r_.canvas.At(column_, row_) = {ch, Attr()};
    if (++column_ > kColumns) {
      column_ = 1;
      ++row_;
    }
    return true;
  }

  // Clears a run in reading order, not a rectangle: the first row from from_column, the last up to
  // to_column, and whole rows between. A cursor below row 100 is allowed, since the loop stops at
  // kRows.
  void Erase(int from_column, int from_row, int to_column, int to_row) {
    const Cell blank{32, Attr()};
    for (int row = from_row; row <= std::min(to_row, kRows); ++row) {
      const int first = row == from_row ? from_column : 1;
      const int last = row == to_row ? to_column : kColumns;
      for (int column = first; column <= last; ++column) r_.canvas.At(column, row) = blank;
    }
  }

  // The numbers of a sequence's body, -1 for one left empty; false for a byte that is no
  // digit or ';'.
  static bool Parameters(std::string_view body, std::vector<int>& params) {
    // Tells an empty number from a written 0: "5;;0" gives 5, -1, 0.
    bool has_digit = false;
    int value = 0;
    for (char c : body) {
      if (c >= '0' && c <= '9') {
        // Capping at each digit keeps the next step at 99999 or less, however many digits follow.
        value = std::min(value * 10 + (c - '0'), kLargestParameter);
        has_digit = true;
      } else if (c == ';') {
        params.push_back(has_digit ? value : -1);
        value = 0;
        has_digit = false;
      } else {
        return false;
      }
    }
    // The last number has no ';' after it. An empty body therefore still yields one entry, -1,
    // which is what makes ESC[m run Graphics(0), a reset.
    params.push_back(has_digit ? value : -1);
    return true;
  }

  // The sequence starting with the ESC at text[i]; i ends on its final byte.
  bool Sequence(std::string_view text, size_t& i) {
    if (i + 1 >= text.size() || text[i + 1] != '[') return Fail("ESC not followed by [");
    // Scans for the first byte from 40h to 7Eh. Other bytes stay in the body, where Parameters
    // refuses what is neither a digit nor ';'.
    size_t end = i + 2;
    while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E)) ++end;
    if (end >= text.size()) return Fail("escape sequence without its final letter");
    const std::string_view body = text.substr(i + 2, end - i - 2);
    const char final_byte = text[end];
    // The loop in Read then steps past the final byte, so it is not drawn as text.
    i = end;
    // Must come before Parameters, which would refuse the '?'.
    if (!body.empty() && body[0] == '?' && (final_byte == 'h' || final_byte == 'l')) return true;

    std::vector<int> params;
    if (!Parameters(body, params)) return Unsupported(body, final_byte);
    // Parameter k, or `fallback` when it is missing or empty.
    auto param = [&](size_t k, int fallback) { return k < params.size() && params[k] >= 0 ? params[k] : fallback; };
    // A count of 0 moves one cell, the same as a missing count.
    const int count = std::max(param(0, 1), 1);

    switch (platform::AnsiCommandOf(final_byte)) {
      case AnsiCommand::kGraphicRendition:
        // Parameters apply from left to right, so 0;36 resets first and then sets the colour.
        for (size_t k = 0; k < params.size(); ++k) {
          if (!Graphics(param(k, 0))) return Unsupported(body, final_byte);
        }
        return true;
      case AnsiCommand::kCursorPosition:
        // The row is not limited to 100 as the column is to 80, so that Put reports text placed
        // too low instead of drawing it on the last row.
        row_ = std::max(param(0, 1), 1);
        column_ = std::clamp(param(1, 1), 1, kColumns);
        return true;
      case AnsiCommand::kCursorUp: row_ = std::max(row_ - count, 1); return true;
      case AnsiCommand::kCursorDown: row_ = std::min(row_ + count, kLargestParameter); return true;
      case AnsiCommand::kCursorForward: column_ = std::min(column_ + count, kColumns); return true;
      case AnsiCommand::kCursorBack: column_ = std::max(column_ - count, 1); return true;
      // Saves the position only, not the colours. A restore without a save goes to column 1, row
      // 1.
      case AnsiCommand::kSaveCursor:
        saved_column_ = column_;
        saved_row_ = row_;
        return true;
      case AnsiCommand::kRestoreCursor:
        column_ = saved_column_;
        row_ = saved_row_;
        return true;
      case AnsiCommand::kEraseDisplay:
        switch (param(0, 0)) {
          case 0: Erase(column_, row_, kColumns, kRows); return true;
          case 1: Erase(1, 1, column_, row_); return true;
          case 2:
            Erase(1, 1, kColumns, kRows);
            column_ = row_ = 1;
            return true;
        }
        return Unsupported(body, final_byte);
      case AnsiCommand::kEraseLine:
        switch (param(0, 0)) {
          case 0: Erase(column_, row_, kColumns, row_); return true;
          case 1: Erase(1, row_, column_, row_); return true;
          case 2: Erase(1, row_, kColumns, row_); return true;
        }
        return Unsupported(body, final_byte);
      case AnsiCommand::kNone: break;
    }
    return Unsupported(body, final_byte);
  }

  bool Graphics(int p) {
    const platform::AnsiRendition rendition = platform::AnsiRenditionOf(p);
    switch (rendition.graphic) {
      case AnsiGraphic::kReset:
        fg_ = 7;
        bg_ = 0;
        bright_ = blink_ = reverse_ = false;
        return true;
      case AnsiGraphic::kBright: bright_ = true; return true;
      case AnsiGraphic::kBlink: blink_ = true; return true;
      // Kept as a flag rather than swapping the fields, so 7;32 and 32;7 give the same attribute.
      case AnsiGraphic::kReverse: reverse_ = true; return true;
      case AnsiGraphic::kForeground: fg_ = rendition.pc_colour; return true;
      case AnsiGraphic::kBackground: bg_ = rendition.pc_colour; return true;
      case AnsiGraphic::kNone: return false;
    }
    return false;
  }

  bool Unsupported(std::string_view body, char final_byte) {
    return Fail("unsupported escape sequence ESC[" + std::string(body) + final_byte);
  }

  // Refers to the caller's result, which must outlive the reader.
  ReadResult& r_;
  int column_ = 1, row_ = 1;
  int saved_column_ = 1, saved_row_ = 1;
  // Text starts as 07h, which differs from the 0Fh of a cell never drawn.
  uint8_t fg_ = 7, bg_ = 0;
  bool bright_ = false, blink_ = false, reverse_ = false;
};

}  // namespace

std::string_view StripSauce(std::string_view bytes) {
  // The size test comes first, as the subtraction would wrap around on a shorter file.
  if (bytes.size() < kSauceSize || bytes.substr(bytes.size() - kSauceSize, 7) != "SAUCE00") return bytes;
  const auto comments = static_cast<uint8_t>(bytes[bytes.size() - kSauceSize + kSauceCommentsOffset]);
  bytes.remove_suffix(kSauceSize);
  // Five bytes of "COMNT" and 64 for each line: two lines make 133 bytes.
  const size_t block = 5 + kCommentLineSize * comments;
  // Without the "COMNT" mark in the expected place, only the record is dropped.
  if (comments > 0 && bytes.size() >= block && bytes.substr(bytes.size() - block, 5) == "COMNT") {
    bytes.remove_suffix(block);
  }
  return bytes;
}

ReadResult ReadAns(std::string_view file_bytes) {
  ReadResult result;
  Reader(result).Read(StripSauce(file_bytes));
  return result;
}

}  // namespace tools::ans2pic
