// The magazine file's sections and items, and the section index the section menu shows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/text_file.h"

namespace shell {

// A line of exactly these two bytes opens every item and closes the article before it.
constexpr std::string_view ItemMarker = "\x15\x1c";
constexpr std::string_view kEndOfSection = "EOS";
constexpr size_t kTitleLength = 30;
constexpr size_t kAuthorLength = 30;
constexpr size_t kDescriptionLength = 78;
constexpr int kMaxSectionItems = 20;

struct SectionIndexState {
  // Indexed 1 to 20; entry 0 is never written. Never cleared: a read overwrites only the
  // entries of the items it finds.
  std::array<std::string, kMaxSectionItems + 1> Titles;        // at most 30 characters
  std::array<std::string, kMaxSectionItems + 1> Descriptions;  // at most 78 characters
};

extern SectionIndexState SectionIndex;

// Reads the titles and descriptions of section SectionName, at most SectionItemCount items.
// When the file has no header line for the section, every entry up to SectionItemCount gets
// an empty title and a description that says the section is missing.
void ReadSectionIndex();

// The message shown as the description of every item of a missing section.
std::string MissingSectionText(std::string_view section_name);

// Reads from the start of an open file up to the first line that equals SectionName;
// false when the file ended first.
bool FindSectionHeader(platform::TextFile& file);
// Reads on to the `item`-th ItemMarker after the section header and returns the item's title
// line (at most 30 characters), so that the next line is its author; none when the file ends
// first, or the section does: at its closing marker, the marker that "EOS" follows.
std::optional<std::string> FindItem(platform::TextFile& file, int item);

}  // namespace shell
