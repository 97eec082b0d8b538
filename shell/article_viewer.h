// The article viewer: one item's title and author over the article picture, 18 lines of its
// article per page, every page read afresh from the magazine file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// The most article lines the viewer counts: the line count is a 16-bit number.
constexpr int kMaxArticleLines = 32767;

struct ViewerState {
  int16_t ViewRange = 0;  // largest scroll position: n - 19 for an article of n > 19 lines
  int16_t ViewTop = 0;    // scroll position, 0..ViewRange
};

extern ViewerState viewer;

// Shown as the title when the file or the section ends before the item's marker (a missing
// section, or an item number beyond the section's closing marker or the file's markers); the
// page stays empty.
constexpr std::string_view kItemNotFoundTitle = "Missing from the magazine file";

struct ArticleHeading {
  std::string title;   // at most 30 characters
  std::string author;  // at most 30 characters
};

// The opening's file work: finds item SelectedItem of SectionName, counts its article and
// sets ViewRange. The file is closed again.
ArticleHeading OpenArticle();
// Shows item SelectedItem of SectionName until Enter or Esc; leaves LastKey.
void ViewArticle();
// Draws the page at ViewTop (clamped to ViewRange first), reading the file from its start.
void DrawArticlePage();
// The position indicator on row 23 from ViewTop and ViewRange.
void ShowPosition();

}  // namespace shell
