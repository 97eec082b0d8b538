// The issue the magazine shows, and the start-up step that reads its issue file through DOS.
#include "shell/issue.h"

#include <vector>

#include "platform/dos/dos.h"
#include "platform/runtime/program_image.h"
#include "screen/pictures/pictures.h"
#include "shell/main_menu.h"
#include "shell/shell_state.h"

namespace shell {

IssueState issue;
namespace {
[[maybe_unused]] const bool issue_in_image = platform::ModuleState(issue);

constexpr uint32_t kReadChunk = 16384;
}  // namespace

// Builds the words from the compiled-in tables, each section and menu entry keeping its table
// index.
IssueWords OwnWords() {
  IssueWords words{"Molvane", "2", std::string(ScrollerText), {}, {}};
  for (size_t s = 0; s < SectionTable.size(); ++s)
    words.sections[s] = {std::string(SectionTable[s].SectionName), SectionTable[s].SectionItemCount};
  for (size_t e = 0; e < kMenuEntries.size(); ++e)
    words.menu[e] = {std::string(kMenuEntries[e].normal), std::string(kMenuEntries[e].highlighted)};
  return words;
}

// No value with an empty fault means the file does not exist; with a fault text, it could not be
// opened, read or parsed.
std::optional<IssueData> ReadIssueFile(std::string& fault) {
  fault.clear();
  const platform::DosResult opened = platform::dos::OpenFile(kIssueFileName, platform::DosOpenMode::kRead);
  if (opened.error == platform::kDosFileNotFound) return std::nullopt;
  if (!opened.ok()) {
    fault = std::string(kIssueFileName) + " cannot be opened (DOS error " + std::to_string(opened.error) + ")";
    return std::nullopt;
  }
  const uint16_t handle = static_cast<uint16_t>(opened.value);
  std::vector<uint8_t> bytes;
  for (;;) {
    const size_t had = bytes.size();
    // Grows by a full chunk, then shrinks to what DOS delivered: a 20000-byte file gives sizes
    // 16384 and 20000, and the next read of 0 bytes ends the loop.
    bytes.resize(had + kReadChunk);
    const platform::DosResult read = platform::dos::ReadFile(handle, bytes.data() + had, kReadChunk);
    if (!read.ok()) {
      fault = std::string(kIssueFileName) + " cannot be read (DOS error " + std::to_string(read.error) + ")";
      break;
    }
    bytes.resize(had + read.value);
    if (read.value == 0) break;
    // Checked after each chunk, so reading stops at most 16384 bytes past the limit.
    if (bytes.size() > kIssueFileMaxBytes) {
      fault = std::string(kIssueFileName) + " is larger than an issue file can be";
      break;
    }
  }
  // Faults inside the loop break instead of returning, so the handle is closed on those paths too.
  platform::dos::CloseFile(handle);
  if (!fault.empty()) return std::nullopt;
  std::optional<IssueData> data = ParseIssueFile(bytes, fault);
  if (!data) fault = std::string(kIssueFileName) + " is damaged: " + fault;
  return data;
}

// Words are replaced as a set, pictures one by one; whatever data lacks stays as it was.
void UseIssue(const IssueData& data) {
  if (data.words) {
    issue.magazine_name = data.words->magazine_name;
    issue.issue_number = data.words->issue_number;
    issue.ScrollerText = data.words->ScrollerText;
    issue.sections = data.words->sections;
    issue.menu = data.words->menu;
  }
  for (size_t i = 0; i < data.pictures.size(); ++i) {
    if (data.pictures[i]) screen::issue_pictures.pictures[i] = data.pictures[i];
  }
}

// Returns true on failure. A missing file is no failure: the result is false and the issue stays
// unchanged.
bool LoadIssue(std::string& fault) {
  const std::optional<IssueData> data = ReadIssueFile(fault);
  if (data) UseIssue(*data);
  return !fault.empty();
}

}  // namespace shell
