// The magazine file checker: what a writer of the magazine file must know before the readers
// see it -- missing or misplaced section headers, item counts against the section table,
// markers, closing markers, the lengths that the menu, the viewer and the readers cut, control
// characters in the plain-text fields, and articles longer than the viewer counts.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/text_file.h"

namespace tools {

// One finding, at a 1-based line of the file as the readers split it. A note tells how the
// magazine shows a line that it reads as written (an article line past column 80): it refuses
// no build, so that unpack and pack give such a file back.
struct MagazineProblem {
  int line = 0;
  std::string message;
  bool note = false;
};

// The most a description may hold to fit the section menu's row (columns 4 to 79).
constexpr size_t kDescriptionFitLength = 76;
// The most columns an article line may draw before the writer wraps it onto the next row.
constexpr int kArticleColumns = 80;

// Reads an open file from its start to its end through the text-file reader, holding no more
// of a line than one byte past the 255 a reader keeps (a longer line is told as "over 255"),
// and returns the problems in line order; an empty list means the file is clean.
std::vector<MagazineProblem> CheckMagazine(platform::TextFile& file);
// The same check of lines already split as the readers split them.
std::vector<MagazineProblem> CheckMagazineLines(const std::vector<std::string_view>& lines);

// The columns an article line draws: escape sequences take none, TAB goes on to the next
// multiple of 8, VT and FF go back to column 1 (a line holds no CR), BS one column left, a
// lone LF only moves down. The widest column reached by a character, 0 for none.
int DrawnColumns(std::string_view line);

// An article line followed through the writer: the widest column a character reaches (0 for
// none), the characters it draws, and what in its escape sequences the screen does not act on
// or that breaks the viewer's frame.
struct ArticleLineWalk {
  int widest = 0;
  std::string drawn;
  std::vector<std::string> faults;
};
ArticleLineWalk WalkArticleLine(std::string_view line);

// A finding as the reports tell it, and the count of findings for a summary line.
std::string Told(const MagazineProblem& problem);
std::string Counted(size_t problems, size_t notes);

// Writes "FILE:LINE: message" for every problem ("FILE:LINE: note: message" for a note), then
// a summary line; 0 when nothing but notes was found, else 1.
int WriteCheckReport(std::ostream& out, std::string_view file_label, const std::vector<MagazineProblem>& problems);

}  // namespace tools
