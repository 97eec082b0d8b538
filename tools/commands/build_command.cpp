// molvane2-tool build DIR [--watch]: the issue's Molvane2.Dat, Molvane2.DSM and Molvane2.Iss
// made in DIR from its sources and checked; with --watch it builds again as soon as a source
// changes, until Ctrl+C, woken by the file system's change events (or, where it gives none, by
// a look at the sources twice a second).
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "shell/issue_file.h"
#include "tools/commands/commands.h"
#include "tools/commands/issue_build.h"
#include "tools/issue/issue_sources.h"

namespace tools {

namespace {

constexpr int kPollIntervalMs = 500;  // how often the sources are looked at without change events

volatile sig_atomic_t stop_watching = 0;
void StopWatching(int) { stop_watching = 1; }

// What the build makes or the magazine writes, which are no sources, and hidden files (the
// tools' own temporary files, editors' swap files).
bool IsSource(const std::filesystem::path& path) {
  const std::string name = tools::Lowered(path.filename().string());
  if (name.starts_with('.')) return false;
  const std::string_view made[] = {tools::kMagazineFile, tools::kModuleFile, shell::kIssueFileName, "SOUND.CFG"};
  return std::ranges::none_of(made, [&](std::string_view m) { return name == tools::Lowered(m); });
}

// Every source file under the directory with its time of change and size: a change of
// either, a new file and a removed one all differ.
using Snapshot = std::map<std::filesystem::path, std::pair<std::filesystem::file_time_type, uintmax_t>>;
Snapshot TakeSnapshot(const std::filesystem::path& directory) {
  Snapshot snapshot;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(directory, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (!IsSource(it->path())) {
      if (it->is_directory(error)) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(error)) continue;
    snapshot[it->path()] = {it->last_write_time(error), it->file_size(error)};
  }
  return snapshot;
}

// The change events of every source folder under the directory, from inotify.
class ChangeEvents {
 public:
  // Watches the directory's tree; the reason in error() when the system gives no events.
  explicit ChangeEvents(const std::filesystem::path& directory) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0) {
      error_ = std::strerror(errno);
      return;
    }
    WatchTree(directory);
  }
  ~ChangeEvents() {
    if (fd_ >= 0) ::close(fd_);
  }
  ChangeEvents(const ChangeEvents&) = delete;
  ChangeEvents& operator=(const ChangeEvents&) = delete;

  const std::optional<std::string>& error() const { return error_; }
  int fd() const { return fd_; }

  // Reads every event that has come; true when one of them is a source's (or events were
  // lost, so that one may have been). Folders made since are watched too.
  bool SourceChanged() {
    bool changed = false;
    alignas(inotify_event) char buffer[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->mask & IN_Q_OVERFLOW) {
          changed = true;
          continue;
        }
        const auto folder = folders_.find(event->wd);
        if (folder == folders_.end() || event->len == 0) continue;
        const std::filesystem::path path = folder->second / event->name;
        if (!IsSource(path)) continue;
        changed = true;
        if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO))) WatchTree(path);
      }
    }
    return changed;
  }

 private:
  void WatchTree(const std::filesystem::path& top) {
    Watch(top);
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(top, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (!it->is_directory(error)) continue;
      if (!IsSource(it->path())) {
        it.disable_recursion_pending();
        continue;
      }
      Watch(it->path());
    }
  }
  void Watch(const std::filesystem::path& folder) {
    constexpr uint32_t kChanges = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB |
                                  IN_ONLYDIR;
    const int wd = ::inotify_add_watch(fd_, folder.c_str(), kChanges);
    if (wd >= 0) folders_[wd] = folder;
    else if (!error_ && errno != ENOENT && errno != ENOTDIR) error_ = std::strerror(errno);  // out of watches
  }

  int fd_;
  std::map<int, std::filesystem::path> folders_;  // watch descriptor -> its folder
  std::optional<std::string> error_;
};

bool Build(const std::filesystem::path& directory) {
  const bool built = tools::BuildIssue(directory, std::cout, std::cerr);
  if (built) std::cout << CommandPrefix("build") << "molvane2 --issue " << directory.string() << " opens it\n";
  std::cout.flush();
  return built;
}

// Sleeps until `fd` (when one) can be read or the timeout (-1 for none) has passed; Ctrl+C and
// SIGTERM, blocked elsewhere, come through only here, so none is missed between two waits.
void WaitFor(int fd, int timeout_ms, const sigset_t& unblocked) {
  pollfd ready{fd, POLLIN, 0};
  timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1'000'000L};
  ::ppoll(&ready, fd >= 0 ? 1 : 0, timeout_ms < 0 ? nullptr : &timeout, &unblocked);
}

int Watch(const std::filesystem::path& directory) {
  struct sigaction action {};
  action.sa_handler = StopWatching;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigset_t stops, unblocked;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigprocmask(SIG_BLOCK, &stops, &unblocked);
  sigdelset(&unblocked, SIGINT);
  sigdelset(&unblocked, SIGTERM);

  ChangeEvents events(directory);
  if (events.error())
    std::cout << CommandPrefix("build") << "no change events from the system here (" << *events.error()
              << "); looking at the sources twice a second instead\n";
  const bool polling = events.error().has_value();
  std::cout << CommandPrefix("build") << "watching " << directory.string() << "; Ctrl+C ends\n";
  Snapshot last = polling ? TakeSnapshot(directory) : Snapshot();
  Build(directory);
  while (!stop_watching) {
    WaitFor(polling ? -1 : events.fd(), polling ? kPollIntervalMs : -1, unblocked);
    if (stop_watching) break;
    if (polling) {
      Snapshot now = TakeSnapshot(directory);
      if (now == last) continue;
      last = std::move(now);
    } else if (!events.SourceChanged()) {
      continue;
    }
    std::cout << CommandPrefix("build") << "a source changed; building again\n";
    Build(directory);
  }
  return 0;
}

}  // namespace

int RunBuildCommand(int argc, char** argv) {
  const bool watch = argc == 3 && std::string_view(argv[2]) == "--watch";
  if (argc != 2 && !watch) return CommandLineError("build", "takes an issue's directory, and --watch after it");
  const std::filesystem::path directory = argv[1];
  std::error_code error;
  if (!std::filesystem::is_directory(directory, error)) {
    std::cerr << CommandPrefix("build") << directory.string()
              << " is not a directory; molvane2-tool new DIR makes an issue to build\n";
    return 1;
  }
  if (watch) return Watch(directory);
  return Build(directory) ? 0 : 1;
}

}  // namespace tools
