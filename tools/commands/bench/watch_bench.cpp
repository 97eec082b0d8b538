// How soon `molvane2-tool build --watch` shows a saved edit, against the build alone, and what
// the watch costs while nothing changes in a folder of 50,000 files.
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/commands/commands.h"
#include "tools/commands/issue_build.h"

namespace {

using Clock = std::chrono::steady_clock;

// A new issue in a temporary folder, removed at the end.
class Issue {
 public:
  Issue() {
    std::string name = (std::filesystem::temp_directory_path() / "molvane-watch-XXXXXX").string();
    path_ = ::mkdtemp(name.data());
    path_ /= "issue";
    std::string command = "new", target = path_.string();
    char* argv[] = {command.data(), target.data()};
    std::ostringstream quiet;
    auto* old = std::cout.rdbuf(quiet.rdbuf());
    tools::RunNewCommand(2, argv);
    std::cout.rdbuf(old);
  }
  ~Issue() { std::filesystem::remove_all(path_.parent_path()); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The watch running on an issue, its output thrown away, until it is dropped.
class Watch {
 public:
  explicit Watch(const std::filesystem::path& issue) {
    pid_ = ::fork();
    if (pid_ == 0) {
      if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) ::_exit(126);
      ::execl(MOLVANE2_TOOL_PROGRAM, "molvane2-tool", "build", issue.c_str(), "--watch", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Watch() {
    ::kill(pid_, SIGINT);
    ::waitpid(pid_, nullptr, 0);
  }
  // The processor time it has used, in seconds.
  double CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string field;
    long ticks = 0;
    for (int i = 1; stat >> field && i <= 15; ++i)
      if (i == 14 || i == 15) ticks += std::stol(field);
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }

 private:
  pid_t pid_;
};

// Waits until Molvane2.Dat in `issue` holds `text`, woken by its folder's events.
void AwaitMagazine(const std::filesystem::path& issue, const std::string& text) {
  const int fd = ::inotify_init1(IN_CLOEXEC);
  ::inotify_add_watch(fd, issue.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  const auto holds = [&] {
    std::ifstream in(issue / tools::kMagazineFile, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return bytes.find(text) != std::string::npos;
  };
  alignas(inotify_event) char buffer[4096];
  while (!holds()) ::read(fd, buffer, sizeof buffer);
  ::close(fd);
}

void WriteTitle(const std::filesystem::path& issue, const std::string& title) {
  std::ofstream(issue / "intro/news.txt") << "Title: " << title << "\nAuthor: Me\nDescription: D\n\n\nText\n";
}

// From the edit's save to the new Molvane2.Dat in place.
void BM_WatchShowsAnEdit(benchmark::State& state) {
  Issue issue;
  Watch watch(issue.path());
  AwaitMagazine(issue.path(), "\r\nNews\r\n");
  int n = 0;
  std::vector<double> seconds;
  for (auto _ : state) {
    const std::string title = "Edit " + std::to_string(++n);
    const auto start = Clock::now();
    WriteTitle(issue.path(), title);
    AwaitMagazine(issue.path(), "\r\n" + title + "\r\n");
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    state.SetIterationTime(seconds.back());
    // The music is built after the text; let that build end before the next edit.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_ms"] = 1000 * seconds[seconds.size() / 2];
  state.counters["max_ms"] = 1000 * seconds.back();
}
BENCHMARK(BM_WatchShowsAnEdit)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The build itself, the least an edit can take to show.
void BM_BuildAlone(benchmark::State& state) {
  Issue issue;
  std::ostringstream out, err;
  for (auto _ : state) tools::PackMagazineFile(issue.path(), issue.path() / tools::kMagazineFile, "build", out, err);
}
BENCHMARK(BM_BuildAlone)->Unit(benchmark::kMillisecond);

// The share of one core the watch takes while nothing changes, with 50,000 files beside the
// sources.
void BM_WatchIdle(benchmark::State& state) {
  Issue issue;
  for (int folder = 0; folder < 50; ++folder) {
    const std::filesystem::path path = issue.path() / "assets" / std::to_string(folder);
    std::filesystem::create_directories(path);
    for (int file = 0; file < 1000; ++file) std::ofstream(path / (std::to_string(file) + ".txt")) << "x";
  }
  Watch watch(issue.path());
  AwaitMagazine(issue.path(), "\r\nNews\r\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (auto _ : state) {
    const double before = watch.CpuSeconds();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["idle_core_percent"] = 100.0 * (watch.CpuSeconds() - before) / seconds;
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_WatchIdle)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
