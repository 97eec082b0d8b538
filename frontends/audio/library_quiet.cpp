// Standard error pointed at /dev/null for the length of a sound library's call, and back.
#include "frontends/audio/library_quiet.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace frontends::audio {

LibraryQuiet::LibraryQuiet(bool quiet) {
  if (!quiet) return;
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd < 0) return;
  std::fflush(stderr);
  saved_fd_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved_fd_ >= 0) ::dup2(null_fd, STDERR_FILENO);
  ::close(null_fd);
}

LibraryQuiet::~LibraryQuiet() {
  if (saved_fd_ < 0) return;
  std::fflush(stderr);
  ::dup2(saved_fd_, STDERR_FILENO);
  ::close(saved_fd_);
}

}  // namespace frontends::audio
