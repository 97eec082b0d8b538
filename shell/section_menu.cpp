/*
 * Lets the reader pick an item of the current section from a list that moves past a fixed
 * highlight row. Each move redraws the neighbours, the highlight and the description from
 * SectionIndex, which ReadSectionIndex must have filled beforehand. The outcome goes to
 * state.SelectedItem and state.LastKey.
 */
#include "shell/section_menu.h"

#include <string>

#include "platform/runtime/console.h"
#include "screen/text_screen.h"
#include "shell/magazine_file.h"
#include "shell/shell_state.h"

namespace shell {

namespace {
constexpr int kListColumn = 2;
constexpr int kHighlightRow = 18;
constexpr int kClearWidth = 27;  // columns 2 to 28; longer lines keep their tail
constexpr int kDescriptionColumn = 4;
constexpr int kDescriptionRow = 26;
constexpr int kDescriptionWidth = 76;

// Entries beyond the table (only for an item count above 20) show as empty.
const std::string& Entry(const std::array<std::string, kMaxSectionItems + 1>& list, int item) {
  // Static, because the function returns a reference to it.
  static const std::string kNone;
  return item >= 1 && item <= kMaxSectionItems ? list[item] : kNone;
}

void Blanks(int count) { platform::Write(std::string(count, ' ')); }

void WriteNeighbour(int item) {
  platform::TextColor(8);
  platform::Write("<");
  platform::TextColor(7);
  platform::WriteNumber(item);
  platform::TextColor(8);
  platform::Write(">  ");
  platform::TextColor(7);
  screen::WritePlainText(Entry(SectionIndex.Titles, item));
}

// One blank and a bracket stand where a neighbour has two blanks, so titles after numbers of equal
// length start in the same column.
void WriteHighlighted(int item) {
  platform::TextColor(3);
  platform::Write("<");
  platform::TextColor(15);
  platform::WriteNumber(item);
  platform::TextColor(3);
  platform::Write("> ");
  platform::Write("<");
  platform::TextColor(15);
  screen::WritePlainText(Entry(SectionIndex.Titles, item));
  platform::TextColor(3);
  platform::Write(">");
}

void DrawMenu(int h) {
  for (int row = kHighlightRow - 1; row >= kHighlightRow - 3; --row) {
    screen::SetCursorPos(kListColumn, row);
    Blanks(kClearWidth);
  }
  // At h = 5, items 4, 3 and 2 go on rows 17, 16 and 15; at h = 1 all three rows stay blank.
  for (int i = 1; i <= 3 && h - i >= 1; ++i) {
    screen::SetCursorPos(kListColumn, kHighlightRow - i);
    WriteNeighbour(h - i);
  }
  screen::SetCursorPos(kDescriptionColumn, kDescriptionRow);
  Blanks(kDescriptionWidth);
  platform::TextColor(7);
  screen::SetCursorPos(kDescriptionColumn, kDescriptionRow);
  // Cut at column 80 rather than wrapped onto row 27.
  screen::WritePlainText(Entry(SectionIndex.Descriptions, h));
  screen::SetCursorPos(kListColumn, kHighlightRow);
  Blanks(kClearWidth);
  screen::SetCursorPos(kListColumn, kHighlightRow);
  WriteHighlighted(h);
  platform::TextColor(7);
  for (int i = 1; i <= 3; ++i) {
    screen::SetCursorPos(kListColumn, kHighlightRow + i);
    // Cleared before the count is tested, so rows past the last item lose what the previous draw
    // left there.
    Blanks(kClearWidth);
    if (h + i <= state.SectionItemCount) {
      screen::SetCursorPos(kListColumn, kHighlightRow + i);
      WriteNeighbour(h + i);
    }
  }
}
}  // namespace

void SectionMenu() {
  int h = 1;
  for (;;) {
    DrawMenu(h);
    do {
      // Keys typed during the redraw are dropped rather than queued as further moves.
      screen::FlushKeyboard();
      state.LastKey = platform::ReadKey();
    } while (state.LastKey != kKeyEnter && state.LastKey != kKeyEsc && state.LastKey != kKeyUp &&
             state.LastKey != kKeyDown);
    if (state.LastKey == kKeyUp) {
      // The list stops at both ends, unlike the main menu, which wraps.
      h = h - 1 < 1 ? 1 : h - 1;
    } else if (state.LastKey == kKeyDown) {
      h = h + 1 > state.SectionItemCount ? state.SectionItemCount : h + 1;
    } else {
      // Set for Esc as well as Enter; the caller tells them apart by LastKey.
      state.SelectedItem = static_cast<int16_t>(h);
      return;
    }
  }
}

}  // namespace shell
