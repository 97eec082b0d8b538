// For tests: a check run in a child process that sees a directory on a read-only mount, so
// that it is read-only even to root (who may write wherever the permissions say no): a bind
// mount of it in a mount namespace of the child's own, through a user namespace where the
// process may not make one directly.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform {

namespace read_only_mount_detail {
inline bool WriteText(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

// In the child: a mount namespace of its own with `directory` bound read-only; the reason
// when none can be had.
inline std::string MakeReadOnly(const std::string& directory) {
  if (::unshare(CLONE_NEWNS) != 0) {
    const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
      return std::string("no mount namespace (") + std::strerror(errno) + ")";
    // The same user inside as outside, with the namespace's capabilities.
    if (!WriteText("/proc/self/setgroups", "deny") || !WriteText("/proc/self/uid_map", uid + " " + uid + " 1") ||
        !WriteText("/proc/self/gid_map", gid + " " + gid + " 1"))
      return std::string("no user mapping (") + std::strerror(errno) + ")";
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount(directory.c_str(), directory.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      ::mount(nullptr, directory.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
    return std::string("no read-only bind mount (") + std::strerror(errno) + ")";
  return {};
}
}  // namespace read_only_mount_detail

// What `check` returns, run where `directory` is read-only; none, with the reason in *why,
// when this host lets the process make no such mount.
inline std::optional<std::string> OnReadOnlyMount(const std::filesystem::path& directory,
                                                  const std::function<std::string()>& check, std::string* why) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    *why = std::strerror(errno);
    return std::nullopt;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    const std::string problem = read_only_mount_detail::MakeReadOnly(directory.string());
    // First byte: 'y' and the check's answer, or 'n' and why there is no mount.
    const std::string answer = problem.empty() ? "y" + check() : "n" + problem;
    const bool written = ::write(out[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(out[1]);
  std::string answer;
  char chunk[4096];
  for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    answer.append(chunk, static_cast<size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      answer.empty()) {
    *why = "the child that makes the mount failed";
    return std::nullopt;
  }
  if (answer[0] == 'n') {
    *why = answer.substr(1);
    return std::nullopt;
  }
  return answer.substr(1);
}

}  // namespace platform
