// molvane2-tool build DIR [--watch]: the issue's Molvane2.Dat and Molvane2.DSM made in DIR from
// its sources and checked; with --watch it looks at the sources twice a second and builds
// again whenever one has changed, until Ctrl+C.
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

#include "tools/commands/commands.h"
#include "tools/commands/issue_build.h"
#include "tools/issue/issue_sources.h"

namespace tools {

namespace {

constexpr long kWatchIntervalNs = 500'000'000;  // how often the sources are looked at

volatile sig_atomic_t stop_watching = 0;
void StopWatching(int) { stop_watching = 1; }

// What the build makes or the magazine writes, which are no sources, and hidden files (the
// tools' own temporary files, editors' swap files).
bool IsSource(const std::filesystem::path& path) {
  const std::string name = tools::Lowered(path.filename().string());
  if (name.starts_with('.')) return false;
  const std::string_view made[] = {tools::kMagazineFile, tools::kModuleFile, "SOUND.CFG"};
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

bool Build(const std::filesystem::path& directory) {
  const bool built = tools::BuildIssue(directory, std::cout, std::cerr);
  if (built) std::cout << CommandPrefix("build") << "molvane2 --issue " << directory.string() << " opens it\n";
  std::cout.flush();
  return built;
}

int Watch(const std::filesystem::path& directory) {
  struct sigaction action {};
  action.sa_handler = StopWatching;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::cout << CommandPrefix("build") << "watching " << directory.string() << "; Ctrl+C ends\n";
  Snapshot last = TakeSnapshot(directory);
  Build(directory);
  while (!stop_watching) {
    timespec interval{0, kWatchIntervalNs};
    while (nanosleep(&interval, &interval) != 0 && errno == EINTR && !stop_watching) {
    }
    if (stop_watching) break;
    Snapshot now = TakeSnapshot(directory);
    if (now == last) continue;
    last = std::move(now);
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
