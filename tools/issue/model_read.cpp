/*
 * Runs a reading callback as a program on a machine that serves the file's directory, with the
 * issue file loaded first when the caller asks for it.
 */
#include "tools/issue/model_read.h"

#include <system_error>

#include "platform/platform.h"
#include "platform/runtime/console.h"
#include "platform/served_machine.h"
#include "shell/issue.h"

namespace tools {

bool ReadAsTheMagazine(const std::filesystem::path& path, const std::function<void(platform::TextFile& file)>& read) {
  std::error_code error;
  // The error_code form returns false for a path that cannot be examined, where the other form
  // would throw.
  if (!std::filesystem::is_regular_file(path, error)) return false;
  platform::ServedMachine machine(path.parent_path().empty() ? "." : path.parent_path().string());
  platform::TextFile file;
  platform::Assign(file, path.filename().string());
  // An I/O error ends the model's program with a run-time error, as it would the magazine.
  return platform::RunProgram([&] { read(file); }) == 0;
}

bool ReadIssueAsTheMagazine(const std::filesystem::path& path,
                            const std::function<void(platform::TextFile& file)>& read, std::string& fault) {
  // Both states start empty, so that nothing of an issue read earlier stays.
  shell::issue = shell::IssueState{};
  screen::issue_pictures = screen::IssuePicturesState{};
  fault.clear();
  const bool ran = ReadAsTheMagazine(path, [&](platform::TextFile& file) {
    if (!shell::LoadIssue(fault)) read(file);
  });
  // Joining with "" ends the directory in a separator; a bare file name adds nothing.
  if (!fault.empty()) fault = (path.parent_path() / "").string() + fault;
  return ran && fault.empty();
}

}  // namespace tools
