// The issue file's reader on any bytes: it never reads outside them, and what it accepts is
// written back into a file that reads as the same and writes as the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "shell/issue_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string fault;
  const std::optional<shell::IssueData> read = shell::ParseIssueFile(std::span<const uint8_t>(data, size), fault);
  if (!read) return 0;
  const std::string written = shell::IssueFileBytes(*read);
  const std::optional<shell::IssueData> again = shell::ParseIssueFile(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(written.data()), written.size()), fault);
  if (!again || shell::IssueFileBytes(*again) != written) std::abort();
  return 0;
}
