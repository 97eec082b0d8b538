#include "platform/host_files/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

namespace platform::host_files {

namespace {
// A process's start is known to the second at best: a file written within this margin of it
// may be the process's own.
constexpr time_t kStartMargin_s = 2;

std::string DirectoryOf(const std::string& target) {
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : target.substr(0, slash);
}

std::string Reason(int e) { return std::strerror(e); }

std::optional<long long> Decimal(std::string_view digits) {
  long long value = 0;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// When the process `pid` started, in seconds since the epoch; none when the host cannot say.
std::optional<time_t> StartOf(pid_t pid) {
  std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat_file, line)) return std::nullopt;
  // The fields after the name in parentheses, which may hold spaces, start with the third.
  const size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(name_end + 1));
  std::string field;
  for (int n = 3; n <= 22; ++n) fields >> field;  // the 22nd: the start, in clock ticks after boot
  if (!fields) return std::nullopt;
  const std::optional<long long> ticks = Decimal(field);
  std::ifstream system_stat("/proc/stat");
  long long boot_s = -1;
  for (std::string key; system_stat >> key;) {
    if (key == "btime") {
      system_stat >> boot_s;
      break;
    }
  }
  const long ticks_per_s = sysconf(_SC_CLK_TCK);
  if (!ticks || boot_s < 0 || ticks_per_s <= 0) return std::nullopt;
  return static_cast<time_t>(boot_s + *ticks / ticks_per_s);
}

// Whether a file the process `pid` made, last written at `written_s`, can no longer be
// written by it.
bool Abandoned(pid_t pid, time_t written_s) {
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  const std::optional<time_t> start_s = StartOf(pid);
  return start_s && *start_s > written_s + kStartMargin_s;
}

// The target's name and the pid in a temporary's name ".ENTRY.PID-N"; none for any other.
std::optional<std::pair<std::string_view, pid_t>> LeftoverName(std::string_view name) {
  if (name.size() < 2 || name[0] != '.') return std::nullopt;
  const size_t dash = name.rfind('-');
  if (dash == std::string_view::npos || !Decimal(name.substr(dash + 1))) return std::nullopt;
  const size_t dot = name.rfind('.', dash);
  if (dot == std::string_view::npos || dot < 2) return std::nullopt;
  const std::optional<long long> pid = Decimal(name.substr(dot + 1, dash - dot - 1));
  if (!pid || *pid <= 0 || *pid > INT32_MAX) return std::nullopt;
  return std::pair{name.substr(1, dot - 1), static_cast<pid_t>(*pid)};
}

// rename(2) that fails with EEXIST rather than replace a file; where the C library has no
// renameat2 (the web page's), a hard link and the old name's removal do the same.
int RenameIfNew(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
#else
  if (::link(from.c_str(), to.c_str()) != 0) return -1;
  return ::unlink(from.c_str());
#endif
}

}  // namespace

bool WriteAll(int fd, std::span<const uint8_t> bytes, HostWrite write) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

ReplacingFile::ReplacingFile(std::string target, std::span<const uint8_t> bytes, HostWrite write)
    : target_(std::move(target)) {
  // What the name stands for must be a regular file, or nothing. A symbolic link is only
  // looked at; the rename replaces the link.
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error_ = S_ISDIR(st.st_mode) ? Reason(EISDIR) : "Not a regular file";
    return;
  }
  struct stat old {};
  const bool replaces_a_file = ::lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);

  const size_t entry_at = target_.rfind('/') + 1;  // 0 when there is no directory part (npos + 1)
  const std::string prefix = target_.substr(0, entry_at) + "." + target_.substr(entry_at) + "." +
                             std::to_string(getpid()) + "-";
  static std::atomic<unsigned> serial{0};
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary_ = prefix + std::to_string(serial++);
    fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error_ = Reason(errno);
    temporary_.clear();
    return;
  }
  int error = 0;
  if (replaces_a_file && ::fchmod(fd, old.st_mode & 07777) != 0) error = errno;
  if (!error && !WriteAll(fd, bytes, write)) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (error) error_ = Reason(error);
}

ReplacingFile::~ReplacingFile() {
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

bool ReplacingFile::Commit(Placing placing) {
  if (!error_.empty()) return false;
  const int renamed = placing == Placing::kReplace ? std::rename(temporary_.c_str(), target_.c_str())
                                                   : RenameIfNew(temporary_, target_);
  if (renamed != 0) {
    const int error = errno;
    error_ = Reason(error);
    errno = error;
    return false;
  }
  committed_ = true;
  // The rename itself reaches the disk with the directory.
  const int dir = ::open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::string ReplaceWholeFile(const std::string& target, std::span<const uint8_t> bytes, HostWrite write) {
  ReplacingFile file(target, bytes, write);
  file.Commit();
  return file.error();
}

void RemoveLeftovers(const std::string& directory, const std::function<bool(std::string_view entry)>& ours) {
  DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!listing) return;
  const std::string prefix = directory.empty() ? "" : directory + "/";
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    const auto leftover = LeftoverName(name);
    if (!leftover || !ours(leftover->first)) continue;
    const std::string path = prefix + std::string(name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && Abandoned(leftover->second, st.st_mtime))
      ::unlink(path.c_str());
  }
  ::closedir(listing);
}

}  // namespace platform::host_files
