// Arbitrary bytes as the magazine file: every section's index is read, one item of each
// section is opened and its pages are read at the first, second, middle and last positions
// and beyond; for one input in 64 (the second byte a multiple of 64) one section's item
// is also viewed whole, paged through with injected keys until the viewer leaves. The whole
// view is rare because its fades and wipe cost far more than the file reading. The run
// works in a temporary directory of its own, so give the corpus and -artifact_prefix as
// absolute paths.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/test_machine.h"
#include "screen/ansi.h"
#include "shell/article_viewer.h"
#include "shell/magazine_file.h"
#include "shell/shell_state.h"

namespace {

// Down, PgDn, End, Up, PgUp, Home, then Esc for as long as the viewer waits. A key is given
// only into an empty buffer, every 100 ms, so a key the viewer flushes is typed again later.
struct KeyFeeder {
  platform::Machine& pc;
  int next = 0;
  void Schedule() {
    pc.At(pc.clock.Now() + 100 * platform::kNsPerMs, [this] {
      static constexpr uint8_t kScript[] = {80, 81, 79, 72, 73, 71};
      if (pc.keyboard.Empty()) {
        if (next < static_cast<int>(sizeof kScript)) pc.keyboard.Push(0, kScript[next++]);
        else pc.keyboard.Push(27, 1);
      }
      Schedule();
    });
  }
};

const std::filesystem::path& WorkDirectory() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("molvane-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    std::filesystem::current_path(d);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WorkDirectory();
  std::ofstream(std::string(shell::kMagazineFileName), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  platform::TestMachine t;
  shell::state = {};
  shell::SectionIndex = {};
  shell::viewer = {};
  screen::ansi = {};
  screen::AnsiInit();
  platform::Assign(shell::state.MagazineFile, shell::kMagazineFileName);
  // The first byte picks the item of each section, one beyond the count included; the
  // second whether a section is viewed whole, the third which one.
  const int pick = size > 0 ? data[0] : 0;
  for (const shell::SectionEntry& section : shell::SectionTable) {
    shell::state.SectionName = section.SectionName;
    shell::state.SectionItemCount = section.SectionItemCount;
    shell::ReadSectionIndex();
    shell::state.SelectedItem = static_cast<int16_t>(pick % (section.SectionItemCount + 1) + 1);
    shell::OpenArticle();
    const int range = shell::viewer.ViewRange;
    for (int top : {1, 0, 2, range / 2, range, std::min(range + 19, 32767)}) {
      shell::viewer.ViewTop = static_cast<int16_t>(top);
      shell::DrawArticlePage();
    }
  }
  if (size < 2 || data[1] % 64 != 0) return 0;
  const shell::SectionEntry& section = shell::SectionTable[(size > 2 ? data[2] : 0) % shell::SectionTable.size()];
  shell::state.SectionName = section.SectionName;
  shell::state.SectionItemCount = section.SectionItemCount;
  shell::state.SelectedItem = static_cast<int16_t>(pick % (section.SectionItemCount + 1) + 1);
  KeyFeeder keys{t.pc};
  keys.Schedule();
  shell::ViewArticle();
  return 0;
}
