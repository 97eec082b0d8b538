// The tools' output files, each written whole by the host's one whole-file writer, so that a
// failed or interrupted run leaves the old file as it was; the tools' errors name the path.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_files/whole_file.h"

namespace tools {

class ReplacingFile {
 public:
  // Writes `bytes` to a new file beside `path`; error() says why when it could not.
  ReplacingFile(std::filesystem::path path, std::string_view bytes);

  // The new file, to be read back before it replaces the old one.
  std::filesystem::path written() const { return file_.written(); }
  // "cannot write PATH: reason", or none.
  std::optional<std::string> error() const;
  // Puts the new file in the old one's place (with kOnlyNew only where no file is: errno is
  // EEXIST when one came into being meanwhile); false (with error()) when it cannot.
  bool Commit(platform::host_files::Placing placing = platform::host_files::Placing::kReplace) {
    return file_.Commit(placing);
  }

 private:
  std::filesystem::path path_;
  platform::host_files::ReplacingFile file_;
};

// A whole file written in one step; the message names the path when it cannot be written.
std::optional<std::string> WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tools
