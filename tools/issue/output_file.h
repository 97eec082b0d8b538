// The tools' output files, each written whole under a temporary name beside its place and
// renamed over it, so that a failed or interrupted run leaves the old file as it was.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

class ReplacingFile {
 public:
  // Writes `bytes` to a new file beside `path`; error() says why when it could not.
  ReplacingFile(std::filesystem::path path, std::string_view bytes);
  // Removes the new file unless it replaced the old one.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // The new file, to be read back before it replaces the old one.
  const std::filesystem::path& written() const { return temporary_; }
  // "cannot write PATH: reason", or none.
  const std::optional<std::string>& error() const { return error_; }
  // Puts the new file in the old one's place; false (with error()) when it cannot.
  bool Commit();

 private:
  std::filesystem::path path_, temporary_;
  std::optional<std::string> error_;
  bool committed_ = false;
};

// A whole file written in one step; the message names the path when it cannot be written.
std::optional<std::string> WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tools
