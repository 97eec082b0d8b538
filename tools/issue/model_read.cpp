#include "tools/issue/model_read.h"

#include <system_error>

#include "platform/platform.h"
#include "platform/runtime/console.h"
#include "platform/served_machine.h"

namespace tools {

bool ReadAsTheMagazine(const std::filesystem::path& path, const std::function<void(platform::TextFile& file)>& read) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  platform::ServedMachine machine(path.parent_path().empty() ? "." : path.parent_path().string());
  platform::TextFile file;
  platform::Assign(file, path.filename().string());
  // An I/O error ends the model's program with a run-time error, as it would the magazine.
  return platform::RunProgram([&] { read(file); }) == 0;
}

}  // namespace tools
