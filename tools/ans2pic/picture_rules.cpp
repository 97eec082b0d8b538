/*
 * Checks a canvas against the layout its screen needs and gets it ready for storing.
 * ConvertPicture reads the bytes, runs CheckPicture and normalises the blanks only if neither step
 * found a problem. CheckPicture draws the expected labels through ReadAns, so labels and artwork
 * are read by the same code, and then puts each cell through CellProblem. The rules are constant
 * tables, and WithMenuLabels changes a copy of them.
 */
#include "tools/ans2pic/picture_rules.h"

#include <algorithm>
#include <optional>
#include <string>

namespace tools::ans2pic {
namespace {

constexpr uint8_t kAllowedColours[] = {2, 3, 7, 8, 11, 15};
// The same as a default Cell, so a normalised blank cannot be told from a cell never drawn.
constexpr Cell kBlank{32, 0x0F};

// The main menu's entries in their normal colours, at column 7 of their rows.
#define ESC "\x1b"
// The seven entries come first and in menu order, because WithMenuLabels pairs them with its texts
// by index. The first one draws 14 characters, covering columns 7 to 20. Leading spaces are part
// of a label, so the cells under them must be blank.
const std::vector<Label> kMenuLabels = {
    {7, 9, ESC "[1;30m:" ESC "[0;36mintr" ESC "[32m0" ESC "[36mduction" ESC "[1;30m:", "menu entry 1"},
    {7, 10, "  " ESC "[1;30m:" ESC "[0;36mart" ESC "[32m1" ESC "[36mcles" ESC "[1;30m:", "menu entry 2"},
    {7, 11, " " ESC "[1;30m:" ESC "[0;36mintr" ESC "[32m0" ESC "[36mviews" ESC "[1;30m:", "menu entry 3"},
    {7, 12, "  " ESC "[1;30m:" ESC "[0;36martw" ESC "[32m3" ESC "[36mrks" ESC "[1;30m:", "menu entry 4"},
    {7, 14, ESC "[1;30m:" ESC "[0;36mp" ESC "[32m4" ESC "[36mck reviews" ESC "[1;30m:", "menu entry 5"},
    {7, 15, ESC "[1;30m:" ESC "[0;36mgr" ESC "[32m0" ESC "[36mup promos" ESC "[1;30m:", "menu entry 6"},
    {7, 16, "    " ESC "[1;30m:" ESC "[0;36mex" ESC "[32m1" ESC "[36mt" ESC "[1;30m:", "menu entry 7"},
    // The volume percentage is written right after the picture's own "%".
    {65, 16, ESC "[32m%", "volume percent sign"},
};
#undef ESC

// Must stay below kMenuLabels: it copies that vector during start-up, and objects in one source
// file are initialised in order of definition.
const std::vector<PictureRules> kRules = {
    {"TitlePicture", 8, 23, {}, {}},
    {"IntroLogoPicture", 5, 21, {}, {}},
    {"MainMenuPicture",
     1,
     25,
     {
         {32, 48, 9, 9, "VU meter bar of voice 0"},
         {32, 48, 11, 11, "VU meter bar of voice 1"},
         {32, 48, 13, 13, "VU meter bar of voice 2"},
         {32, 48, 15, 15, "VU meter bar of voice 3"},
         {49, 51, 15, 15, "VU meter text \" 04\""},
         {57, 57, 15, 15, "music play mark"},
         {60, 74, 15, 15, "volume bar"},
         {77, 77, 15, 15, "music stop mark"},
         {66, 68, 16, 16, "volume percentage"},
     },
     kMenuLabels},
    {"SectionMenuPicture",
     1,
     28,
     {
         {2, 38, 15, 21, "section item list"},
         {4, 79, 26, 26, "item description"},
     },
     {}},
    {"ArticlePicture",
     19,
     25,
     {
         {32, 35, 23, 23, "position percentage"},
         {45, 74, 24, 24, "article title"},
         {45, 74, 25, 25, "article author"},
     },
     {}},
    {"HelpPicture", 1, 22, {}, {}},
    {"PausePicture", 1, 13, {}, {}},
    // The page digit lands on the picture's own digit cell, white on black.
    {"SoundSetupPicture", 1, 12, {}, {{7, 11, "\x1b[1;37m1", "setup page digit"}}},
    {"ExitPicture", 4, 15, {}, {}},
};

// Names a cell for a message. Characters 33 to 126 appear in quotes, others as a number, such as
// "character 219 in colour 8".
std::string Describe(const Cell& cell) {
  if (IsBlank(cell)) return "a blank";
  const std::string colour = " in colour " + std::to_string(cell.attr & 0x0F);
  if (cell.ch > 32 && cell.ch < 127) return std::string("'") + static_cast<char>(cell.ch) + "'" + colour;
  return "character " + std::to_string(cell.ch) + colour;
}

// The cells a label draws, and the first column after them.
struct DrawnLabel {
  Canvas canvas;
  int end_column;
};

// Puts a cursor move before the text, so the label lands at its real place on an otherwise
// untouched canvas. A label must end before column 80, as the cursor would wrap there and
// end_column would be 1.
DrawnLabel DrawLabel(const Label& label) {
  ReadResult drawn =
      ReadAns("\x1b[" + std::to_string(label.row) + ";" + std::to_string(label.column) + "H" + std::string(label.text));
  return {drawn.canvas, drawn.end_column};
}

// Returns the first broken rule, or nothing for a good cell. The order of the tests matters: blink
// and background hold for the whole canvas, a label then settles its own cells, and the row, area
// and colour tests see only artwork outside the labels.
std::optional<std::string> CellProblem(const PictureRules& rules, const std::vector<DrawnLabel>& labels,
                                       const Canvas& canvas, int column, int row) {
  const Cell& cell = canvas.At(column, row);
  if (cell.attr & 0x80) return "blinking (pictures do not blink)";
  // Comes before the blank test, so a space on a coloured background is reported too.
  if (cell.attr & 0x70)
    return "background colour " + std::to_string((cell.attr >> 4) & 7) + " (pictures use black only)";
  // `labels` holds the drawn form of rules.labels in the same order, so k serves both.
  for (size_t k = 0; k < rules.labels.size(); ++k) {
    const Label& label = rules.labels[k];
    if (row != label.row || column < label.column || column >= labels[k].end_column) continue;
    const Cell& expected = labels[k].canvas.At(column, row);
    // Two blanks match whatever their character or foreground; any other cell must match in both
    // character and attribute.
    if (IsBlank(cell) == IsBlank(expected) && (IsBlank(cell) || cell == expected)) return std::nullopt;
    // A label cell is decided here either way, so a match is not held against the areas or the
    // allowed colours.
    return std::string(label.what) + " differs: expected " + Describe(expected) + ", found " + Describe(cell);
  }
  // Blanks are welcome in any row and inside the reserved areas.
  if (IsBlank(cell)) return std::nullopt;
  if (row < rules.first_row || row > rules.last_row) {
    return "artwork outside rows " + std::to_string(rules.first_row) + "-" + std::to_string(rules.last_row);
  }
  for (const Area& area : rules.blank) {
    if (column >= area.first_column && column <= area.last_column && row >= area.first_row && row <= area.last_row) {
      return "artwork in the " + std::string(area.what) + ", which the program writes there";
    }
  }
  const uint8_t colour = cell.attr & 0x0F;
  if (std::find(std::begin(kAllowedColours), std::end(kAllowedColours), colour) == std::end(kAllowedColours)) {
    return "colour " + std::to_string(colour) + " is not one of 2, 3, 7, 8, 11, 15";
  }
  return std::nullopt;
}

}  // namespace

std::span<const PictureRules> AllRules() { return kRules; }

// The match is exact, and the pointer leads into the constant table, so the caller does not own
// it.
const PictureRules* FindRules(std::string_view name) {
  for (const PictureRules& rules : kRules) {
    if (rules.name == name) return &rules;
  }
  return nullptr;
}

// Replaces texts by position in a copy. With fewer entries than labels the remaining labels keep
// their text, and the test on `what` protects labels that are not menu entries.
PictureRules WithMenuLabels(const PictureRules& rules, std::span<const std::string> entries) {
  PictureRules issue = rules;
  for (size_t i = 0; i < issue.labels.size() && i < entries.size(); ++i) {
    // Stores a view of the caller's string, not a copy.
    if (issue.labels[i].what.starts_with("menu entry")) issue.labels[i].text = entries[i];
  }
  return issue;
}

// The mask F0h covers both the background and the blink bit.
bool IsBlank(const Cell& cell) { return (cell.ch == 32 || cell.ch == 0 || cell.ch == 255) && (cell.attr & 0xF0) == 0; }

// Draws each label once, before the loop, rather than again for each of the 8000 cells.
std::vector<Problem> CheckPicture(const PictureRules& rules, const Canvas& canvas) {
  std::vector<DrawnLabel> labels;
  for (const Label& label : rules.labels) labels.push_back(DrawLabel(label));
  std::vector<Problem> problems;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (auto reason = CellProblem(rules, labels, canvas, column, row)) problems.push_back({row, column, *reason});
    }
  }
  return problems;
}

void NormaliseBlanks(Canvas& canvas) {
  for (Cell& cell : canvas.cells) {
    if (IsBlank(cell)) cell = kBlank;
  }
}

ReadResult ConvertPicture(const PictureRules& rules, std::string_view file_bytes) {
  ReadResult result = ReadAns(file_bytes);
  // The canvas is only partly drawn after a reading problem, so checking it would add misleading
  // messages.
  if (!result.problems.empty()) return result;
  result.problems = CheckPicture(rules, result.canvas);
  // A refused picture keeps its cells as they were read.
  if (result.problems.empty()) NormaliseBlanks(result.canvas);
  return result;
}

std::string ProblemLine(std::string_view file_name, const Problem& problem) {
  return std::string(file_name) + ": row " + std::to_string(problem.row) + ", column " +
         std::to_string(problem.column) + ": " + problem.reason;
}

}  // namespace tools::ans2pic
