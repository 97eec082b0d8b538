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
    if (platform::ReadLn(file) == state.SectionName) return true;
  return false;
}

bool FindItem(platform::TextFile& file, int item) {
  if (!FindSectionHeader(file)) return false;
  for (int markers = 0; markers < item;) {
    if (platform::Eof(file)) return false;
    if (platform::ReadLn(file) == ItemMarker) ++markers;
  }
  return true;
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
      ++n;
      SectionIndex.Titles[n] = platform::ReadLn(file, kTitleLength);
      line = platform::ReadLn(file);  // the author: only the EOS test below sees it
      SectionIndex.Descriptions[n] = platform::ReadLn(file, kDescriptionLength);
    }
    if (line == kEndOfSection || platform::Eof(file)) break;
  }
  platform::Close(file);
}

}  // namespace shell
