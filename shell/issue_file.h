// The issue file, Molvane2.Iss: what an issue brings in place of the program's own words and
// pictures (its name and number, the running text, the six sections with their menu entries,
// any of the nine pictures), read at start beside the magazine file and the module.
//
// Layout, little-endian: "MVIS", then chunks of a 4-character tag, a 32-bit length and the
// data. "WORD": the name, the number and the 192-character running text, then per section
// its header name and item count, then per menu entry its normal and highlighted text; every
// text a length byte and its bytes (code page 437), a count one byte. "PICT": the picture's
// place in screen::AllPictures (one byte) and the 16006 bytes of the ScreenPicture. Each
// chunk at most once, each picture at most once; nothing else.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "screen/pictures/pictures.h"
#include "shell/magazine_file.h"

namespace shell {

constexpr std::string_view kIssueFileName = "Molvane2.Iss";
constexpr size_t kIssueFileMaxBytes = 256 * 1024;

// A section's name is SectionName (at most 20 characters), the header line of the magazine
// file; its items are at most as many as the section index holds.
constexpr size_t kMaxSectionName = 20;
constexpr size_t kScrollerLength = 192;
// The running text's two sentences: characters 25-67 and 93-144, blanks around them.
constexpr size_t kScrollerFirstAt = 24, kScrollerFirstLength = 43;
constexpr size_t kScrollerSecondAt = 92, kScrollerSecondLength = 52;

struct IssueSection {
  std::string SectionName;
  int16_t SectionItemCount = 0;
};
struct IssueMenuText {
  std::string normal, highlighted;  // ANSI, drawn at column 7 of the entry's row
};

struct IssueWords {
  std::string magazine_name, issue_number;
  std::string ScrollerText;  // exactly 192 characters
  std::array<IssueSection, 6> sections;
  std::array<IssueMenuText, 7> menu;
};

struct IssueData {
  std::optional<IssueWords> words;  // none: the program's own
  std::array<std::optional<screen::ScreenPicture>, screen::kPictureCount> pictures{};
};

// "NAME #NUMBER", as the titles show an issue.
std::string IssueTitle(std::string_view magazine_name, std::string_view issue_number);
// The running text laid out from its two sentences: none when either is too long.
std::optional<std::string> LayOutScroller(std::string_view first, std::string_view second);

// The file's data, or none with what is wrong in `fault`.
std::optional<IssueData> ParseIssueFile(std::span<const uint8_t> bytes, std::string& fault);
// The bytes of the file; the words must be as ParseIssueFile accepts them.
std::string IssueFileBytes(const IssueData& data);
// What is wrong with the words for the file and the menus, and which of them it is: "name",
// "number", "running text", "section S name", "section S items", "menu E" or "menu E
// highlighted".
struct WordsProblem {
  std::string key, message;
};
std::optional<WordsProblem> WordsFault(const IssueWords& words);

}  // namespace shell
