#include "shell/article_viewer.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/runtime/console.h"
#include "platform/runtime/program_image.h"
#include "platform/runtime/text_file.h"
#include "screen/ansi.h"
#include "screen/effects.h"
#include "screen/pictures/pictures.h"
#include "screen/text_screen.h"
#include "shell/magazine_file.h"
#include "shell/shell_state.h"

namespace shell {

ViewerState viewer;
namespace {
[[maybe_unused]] const bool viewer_in_image = platform::ModuleState(viewer);
}  // namespace

namespace {
constexpr int kPageLines = 19;  // read per page; the first of them is dropped
constexpr int kScrollStep = 3;

// Opens the file and reads the item's title line; none when the file or the section ended
// first.
std::optional<std::string> OpenItem(platform::TextFile& file) {
  platform::Reset(file);
  return FindItem(file, state.SelectedItem);
}

// Counts the article's lines: up to the next ItemMarker, or the end of the file when the
// closing marker is missing.
int CountArticle(platform::TextFile& file) {
  int n = 0;
  while (!platform::Eof(file) && !platform::ReadLnEquals(file, ItemMarker)) n = std::min(n + 1, kMaxArticleLines);
  return n;
}

bool IsViewerKey(uint16_t key) {
  switch (key) {
    case kKeyEnter:
    case kKeyEsc:
    case kKeyHome:
    case kKeyUp:
    case kKeyPgUp:
    case kKeyEnd:
    case kKeyDown:
    case kKeyPgDn: return true;
    default: return false;
  }
}

// The new scroll position for a moving key, clamped to 0..ViewRange; computed wide, so that
// End from far down an article of 32 767 lines still ends at ViewRange.
int16_t Moved(uint16_t key) {
  int top = viewer.ViewTop;
  switch (key) {
    case kKeyDown: top += kScrollStep; break;
    case kKeyUp: top -= kScrollStep; break;
    case kKeyPgDn: top += kPageLines; break;
    case kKeyPgUp: top -= kPageLines; break;
    case kKeyHome: top = 1; break;
    case kKeyEnd: top += viewer.ViewRange; break;
  }
  return static_cast<int16_t>(std::clamp<int>(top, 0, viewer.ViewRange));
}
}  // namespace

void DrawArticlePage() {
  platform::TextFile& file = state.MagazineFile;
  const bool found = OpenItem(file).has_value();
  if (found) {
    platform::SkipLn(file);  // the author and the description
    platform::SkipLn(file);
  }
  if (viewer.ViewTop > viewer.ViewRange) viewer.ViewTop = viewer.ViewRange;
  // At 0 and 1 no line lies above the page, so both show the same first page.
  const int above = viewer.ViewTop >= 2 ? viewer.ViewTop : 0;
  for (int i = 0; found && i < above && !platform::Eof(file); ++i) platform::SkipLn(file);
  for (int k = 0; k < kPageLines; ++k) {
    screen::SetCursorPos(1, k == 0 ? 1 : k);
    platform::Write(std::string(80, ' '));
    // The end of the file ends the article as its closing marker would; an item that is not
    // there has none.
    const bool ended = !found || platform::Eof(file);
    const std::string line = ended ? std::string() : platform::ReadLn(file);
    const bool last = ended || line == ItemMarker;
    if (k >= 1 && !last) {
      screen::AnsiGotoXY(1, static_cast<uint8_t>(k));
      screen::WriteAnsi(line);
    }
    ShowPosition();
    if (last) break;
  }
  platform::Close(file);
}

void ShowPosition() {
  // An article of at most 19 lines fits on one page: it is all in view, so 100. Otherwise
  // the nearest whole percent, halves upward, in integers: 23 of 40 is 57.5, which floating
  // point holds as 57.4999... and would show as 57.
  const int p =
      viewer.ViewRange == 0 ? 100 : std::min((200 * viewer.ViewTop + viewer.ViewRange) / (2 * viewer.ViewRange), 100);
  platform::TextColor(15);
  screen::SetCursorPos(32, 23);
  platform::Write("    ");
  screen::SetCursorPos(32, 23);
  platform::WriteNumber(p, 3);
  platform::TextColor(8);
  platform::Write("%");
  platform::TextColor(7);
}

ArticleHeading OpenArticle() {
  platform::TextFile& file = state.MagazineFile;
  const std::optional<std::string> title = OpenItem(file);
  ArticleHeading heading{std::string(kItemNotFoundTitle), {}};
  int n = 0;
  if (title) {
    heading.title = *title;
    heading.author = platform::ReadLn(file, kAuthorLength);
    const bool description_is_marker = platform::ReadLn(file) == ItemMarker;
    if (!description_is_marker) n = CountArticle(file);
  }
  platform::Close(file);
  viewer.ViewRange = static_cast<int16_t>(n > kPageLines ? n - kPageLines : 0);
  return heading;
}

void ViewArticle() {
  const ArticleHeading heading = OpenArticle();
  platform::TextMode();
  platform::TextColor(7);
  screen::HideCursor();
  screen::FadeOut(0);
  screen::ShowPicture(screen::ArticlePicture(), 1, 1);
  screen::SetCursorPos(45, 24);
  screen::WritePlainText(heading.title);
  screen::SetCursorPos(45, 25);
  screen::WritePlainText(heading.author);
  screen::FadeIn(30);
  viewer.ViewTop = 1;

  for (;;) {
    DrawArticlePage();
    do {
      state.LastKey = platform::ReadKey();
      screen::FlushKeyboard();
    } while (!IsViewerKey(state.LastKey));
    if (state.LastKey == kKeyEnter || state.LastKey == kKeyEsc) break;
    viewer.ViewTop = Moved(state.LastKey);
  }

  screen::WipeLeft();
  screen::FadeOut(30);
  platform::TextMode();
  screen::HideCursor();
}

}  // namespace shell
