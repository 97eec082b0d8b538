// What each of the nine pictures may hold: the rows of its artwork, the places the program
// writes over (kept blank), the labels it carries exactly as the program draws them, and
// the colours of all artwork.
//
// A cell is blank when its character is 32, 0 or 255 on a black background without blink,
// whatever its foreground: it shows nothing. Blanks are stored as (32, 0Fh). Every other
// cell is artwork. All cells must have a black background and no blink; artwork uses only
// the foreground colours 2, 3, 7, 8, 11 and 15.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/ans2pic/ans_reader.h"

namespace tools::ans2pic {

// A block of cells, 1-based and inclusive.
struct Area {
  int first_column, last_column, first_row, last_row;
  std::string_view what;  // who writes there, for the message
};

// Text the picture carries at a place where the program draws the same text again: the
// cells must be what `text` (ANSI, starting in colour 7 on black) draws from there.
struct Label {
  int column, row;
  std::string_view text;
  std::string_view what;
};

struct PictureRules {
  std::string_view name;
  int first_row, last_row;  // rows that may hold artwork
  std::vector<Area> blank;
  std::vector<Label> labels;
};

// The nine, title picture first.
std::span<const PictureRules> AllRules();
// nullptr for a name that is not one of the nine.
const PictureRules* FindRules(std::string_view name);
// The rules with the main menu's seven entry labels as an issue's menu draws them in their
// normal colours (`entries` must outlive them); other pictures' rules as they are.
PictureRules WithMenuLabels(const PictureRules& rules, std::span<const std::string> entries);

bool IsBlank(const Cell& cell);
// Every cell that breaks a rule, in reading order, with the first rule it breaks.
std::vector<Problem> CheckPicture(const PictureRules& rules, const Canvas& canvas);
// Writes every blank cell as (32, 0Fh).
void NormaliseBlanks(Canvas& canvas);

// Reads the .ANS bytes and checks the picture; when nothing is wrong, its blanks are
// normalised and it is ready to be stored.
ReadResult ConvertPicture(const PictureRules& rules, std::string_view file_bytes);
// "FILE: row R, column C: reason".
std::string ProblemLine(std::string_view file_name, const Problem& problem);

}  // namespace tools::ans2pic
