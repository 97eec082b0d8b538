// The magazine file for readers outside the magazine: every article as plain UTF-8 text and
// as an HTML page with its colours, and an index page by section. The articles are read as
// the viewer reads them and drawn by the magazine's own ANSI writer into the model's screen,
// one line at a time, so that the colours are the ones the reader sees.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/runtime/text_file.h"

namespace tools {

struct ExportCell {
  char32_t glyph;
  uint8_t attribute;  // the VGA text attribute
};
using ExportLine = std::array<ExportCell, platform::pc::kColumns>;

struct ExportedArticle {
  std::string section;                     // the section's header line, from the section table
  int item = 0;                            // 1-based within the section
  std::string title, author, description;  // UTF-8
  std::vector<ExportLine> lines;           // every line the viewer shows: all but the article's first
};

// Reads every item of every section of the table that the open file holds, drawing the lines
// on the bound machine. Runs as the model's program (a read error ends it).
std::vector<ExportedArticle> ReadArticles(platform::TextFile& file);

// The colours the attributes stand for on the machine, as "#rrggbb", and whether bit 7
// blinks (then it is not a bright background).
struct ExportColours {
  std::array<std::string, 16> css;
  bool blink = true;
};
ExportColours ColoursOf(const platform::Machine& machine);

// The file name (without extension) of an article: its section in lower case and its number.
std::string ArticleFileName(const ExportedArticle& article);
// "by AUTHOR", or the author line as written when it says "by" itself ("interview by ...").
std::string Byline(std::string_view author);
std::string ArticleText(const ExportedArticle& article);
// The page of article `index`, with links to the one before it, the index and the one after.
std::string ArticleHtml(const std::vector<ExportedArticle>& articles, size_t index, const ExportColours& colours);
std::string IndexHtml(const std::vector<ExportedArticle>& articles);

// Text made safe inside HTML elements and attribute values.
std::string EscapeHtml(std::string_view utf8);

}  // namespace tools
