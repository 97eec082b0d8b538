#include "tools/issue/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tools {

namespace {
std::string Reason(const std::filesystem::path& path) {
  return "cannot write " + path.string() + ": " + std::strerror(errno);
}
}  // namespace

ReplacingFile::ReplacingFile(std::filesystem::path path, std::string_view bytes) : path_(std::move(path)) {
  const std::filesystem::path directory = path_.parent_path().empty() ? "." : path_.parent_path();
  std::string name = (directory / ("." + path_.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    error_ = Reason(path_);
    return;
  }
  temporary_ = name;
  // mkstemp makes the file for its owner alone; the output gets what a new file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  if (!ok) error_ = Reason(path_);
  if (::close(fd) != 0 && !error_) error_ = Reason(path_);
}

ReplacingFile::~ReplacingFile() {
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

bool ReplacingFile::Commit() {
  if (error_) return false;
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    error_ = Reason(path_);
    return false;
  }
  committed_ = true;
  return true;
}

std::optional<std::string> WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  ReplacingFile file(path, bytes);
  file.Commit();
  return file.error();
}

}  // namespace tools
