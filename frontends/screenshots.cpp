/*
 * Takes a screenshot in two steps: Claim creates an empty file under a name built from the local
 * time, and Write encodes the screen into the descriptor Claim opened. Each outcome leaves a line
 * in notes_, and Write also returns a short text for the reader.
 */
#include "frontends/screenshots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "frontends/png_writer.h"
#include "frontends/vga_renderer.h"

namespace frontends {

ClaimedFile::~ClaimedFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<ClaimedFile> Screenshots::Claim() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "molvane2-%Y%m%d-%H%M%S", &local);
  const std::string base = (directory_.empty() ? std::string() : directory_ + "/") + stamp;
  std::string path;
  int fd = -1;
  // O_EXCL tests and creates in one step. A second shot in the same second gets -2, and so on up
  // to -100; an error other than a taken name ends the search, as another number would not help.
  for (int n = 1; fd < 0 && n <= 100; ++n) {
    path = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    claim_error_ = std::strerror(errno);
    notes_.push_back("cannot write a screenshot as " + path + ": " + claim_error_);
    return std::nullopt;
  }
  return ClaimedFile(path, fd);
}

std::string Screenshots::Write(ClaimedFile file, const platform::Machine& machine) {
  const std::string& path = file.path();
  const int fd = file.Release();
  struct stat claimed {};
  // The file's identity is read now because WritePngTo closes the descriptor.
  const bool known = ::fstat(fd, &claimed) == 0;
  std::string error;
  const bool written = WritePngTo(fd, RenderScreen(machine), &error);
  // Whether the name still leads to the file claimed: a file renamed over it in between is
  // someone else's, neither written nor removed.
  struct stat named {};
  // Device and inode together identify a file, whatever its name.
  const bool ours = known && ::stat(path.c_str(), &named) == 0 && named.st_dev == claimed.st_dev &&
                    named.st_ino == claimed.st_ino;
  if (!ours) {
    notes_.push_back("the screenshot " + path + " was lost: another file took its name before it was written");
    return "no screenshot saved: another file took its name";
  }
  if (written) {
    notes_.push_back("screenshot " + path);
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    return "saved " + path.substr(path.rfind('/') + 1);
  }
  ::unlink(path.c_str());
  notes_.push_back("cannot write the screenshot " + path + ": " + error);
  return "no screenshot saved: " + error;
}

}  // namespace frontends
