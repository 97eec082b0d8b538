/*
 * Wraps the host's whole-file writer so that its errors name the path.
 */
#include "tools/issue/output_file.h"

#include <cstdint>
#include <span>

namespace tools {

namespace {
std::span<const uint8_t> Bytes(std::string_view bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}
}  // namespace

// path_ is declared before file_, so it already holds the moved path when file_ is built from it.
ReplacingFile::ReplacingFile(std::filesystem::path path, std::string_view bytes)
    : path_(std::move(path)), file_(path_.string(), Bytes(bytes)) {}

std::optional<std::string> ReplacingFile::error() const {
  if (file_.error().empty()) return std::nullopt;
  return "cannot write " + path_.string() + ": " + file_.error();
}

std::optional<std::string> WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  ReplacingFile file(path, bytes);
  // The result can be dropped, because error() tells of a failed write or a failed commit.
  file.Commit();
  return file.error();
}

}  // namespace tools
