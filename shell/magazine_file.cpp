#include "shell/magazine_file.h"

#include <algorithm>

#include "platform/runtime/program_image.h"
#include "shell/shell_state.h"

namespace shell {

SectionIndexState SectionIndex;
namespace {
[[maybe_unused]] const bool sectionindex_in_image = platform::ModuleState(SectionIndex);
}  // namespace

std::string MissingSectionText(std::string_view section_name) {
  return "Section \"" + std::string(section_name) + "\" was not found in " + std::string(kMagazineFileName) + ".";
}

bool FindSectionHeader(platform::TextFile& file) {
  while (!platform::Eof(file))
    if (platform::ReadLnEquals(file, state.SectionName)) return true;
  return false;
}

std::optional<std::string> FindItem(platform::TextFile& file, int item) {
  if (!FindSectionHeader(file)) return std::nullopt;
  // Every marker counts, also one where a title belongs; the line after each is looked at
  // for the section's end. The others are only compared with the marker.
  int markers = 0;
  bool after_marker = false;
  while (!platform::Eof(file)) {
    if (after_marker) {
      const std::string line = platform::ReadLn(file, kTitleLength);
      if (line == kEndOfSection) return std::nullopt;
      if (markers == item) return line;
      after_marker = line == ItemMarker;
    } else {
      after_marker = platform::ReadLnEquals(file, ItemMarker);
    }
    if (after_marker) ++markers;
  }
  // The item's marker as the last line: an item with nothing after it.
  if (after_marker && markers == item) return std::string();
  return std::nullopt;
}

void ReadSectionIndex() {
  platform::TextFile& file = state.MagazineFile;
  // The table holds 20 items; every section of the table has at most that many.
  const int limit = std::min<int>(state.SectionItemCount, kMaxSectionItems);
  platform::Reset(file);
  if (!FindSectionHeader(file)) {
    for (int k = 1; k <= limit; ++k) {
      SectionIndex.Titles[k].clear();
      SectionIndex.Descriptions[k] = MissingSectionText(state.SectionName).substr(0, kDescriptionLength);
    }
    platform::Close(file);
    return;
  }
  int n = 0;
  while (n < limit) {
    std::string line = platform::ReadLn(file);
    if (line == ItemMarker) {
      std::string title = platform::ReadLn(file, kTitleLength);
      if (title == kEndOfSection) break;  // the closing marker: the section holds no more items
      ++n;
      SectionIndex.Titles[n] = std::move(title);
      line = platform::ReadLn(file);  // the author: only the EOS test below sees it
      SectionIndex.Descriptions[n] = platform::ReadLn(file, kDescriptionLength);
    }
    if (line == kEndOfSection || platform::Eof(file)) break;
  }
  platform::Close(file);
}

}  // namespace shell
