// What a DOS open and close of a file costs in a directory of a few files and in one of
// 200,000: the name as it is on disk, the name in another case, and a name that is not there.
// The magazine opens its file again for every page it shows, so a lookup must not grow with
// the directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "platform/dos/dos.h"
#include "platform/testing/test_machine.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A directory of `files` files: Molvane2.Dat, Molvane2.DSM and empty others, made once per
// size and removed at the end of the run.
class FilledDirectory {
 public:
  explicit FilledDirectory(int files) {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    path_ = base / ("molvane-bench-" + std::to_string(getpid()) + "-" + std::to_string(files));
    fs::create_directories(path_);
    std::ofstream(path_ / "Molvane2.Dat") << "text";
    std::ofstream(path_ / "Molvane2.DSM") << "module";
    for (int i = 2; i < files; ++i) std::ofstream(path_ / ("file" + std::to_string(i) + ".txt"));
    // A directory just changed is listed anew on every lookup (its stamp may not have moved
    // yet); one that has rested is what a reader's issue directory is.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ~FilledDirectory() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& DirectoryOf(int files) {
  static std::map<int, FilledDirectory> made;
  return made.try_emplace(files, files).first->second.path();
}

constexpr const char* kNames[] = {"Molvane2.Dat", "MOLVANE2.DSM", "SOUND.CFG"};

void BM_OpenAndClose(benchmark::State& state) {
  const fs::path& directory = DirectoryOf(static_cast<int>(state.range(0)));
  const char* name = kNames[state.range(1)];
  TestMachine t;
  t.pc.dos_files.SetDirectories(directory.string(), directory.string());
  for (auto _ : state) {
    const DosResult opened = dos::OpenFile(name, DosOpenMode::kRead);
    if (opened.ok()) dos::CloseFile(static_cast<uint16_t>(opened.value));
    benchmark::DoNotOptimize(opened);
  }
  state.SetLabel(name);
}
BENCHMARK(BM_OpenAndClose)->ArgsProduct({{8, 200'000}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace platform
