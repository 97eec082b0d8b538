// Arbitrary bytes as the magazine file, read for one section of the table (the second byte
// picks it): its index is read, one of its items is opened and that item's pages are read at
// the first, second, middle and last positions and beyond; for one input in 64 (by a hash
// of its bytes) the item is also viewed whole, paged through with injected keys until the
// viewer leaves. Every section runs the same readers, and every page reads the file again
// from its start, so one section an input: the sections differ only in their item counts,
// and the byte reaches each. The whole view is rare because its fades and wipe cost ten
// times the file reading; a byte of the input would not keep it rare, since the fuzzer keeps
// the inputs that reach the view's code and their mutations. The run works in a directory
// of its own, so give the corpus and -artifact_prefix as absolute paths.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "platform/testing/fuzz_directory.h"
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
      static constexpr uint8_t kScript[] = {shell::kKeyDown, shell::kKeyPgDn, shell::kKeyEnd,
                                            shell::kKeyUp,   shell::kKeyPgUp, shell::kKeyHome};
      if (pc.keyboard.Empty()) {
        constexpr platform::KeyWord kEsc = platform::PlainWord(platform::Key::kEsc);
        if (next < static_cast<int>(sizeof kScript)) pc.keyboard.Push(0, kScript[next++]);
        else pc.keyboard.Push(kEsc.character, kEsc.scan_code);
      }
      Schedule();
    });
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::EnterFuzzDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(std::string(shell::kMagazineFileName), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  platform::TestMachine t;
  shell::state = {};
  shell::SectionIndex = {};
  shell::viewer = {};
  screen::ansi = {};
  screen::AnsiInit();
  platform::Assign(shell::state.MagazineFile, shell::kMagazineFileName);
  // The first byte picks the item, one beyond the section's count included.
  const shell::SectionEntry& section = shell::SectionTable[(size > 1 ? data[1] : 0) % shell::SectionTable.size()];
  shell::state.SectionName = section.SectionName;
  shell::state.SectionItemCount = section.SectionItemCount;
  shell::ReadSectionIndex();
  shell::state.SelectedItem = static_cast<int16_t>((size > 0 ? data[0] : 0) % (section.SectionItemCount + 1) + 1);
  shell::OpenArticle();
  const int range = shell::viewer.ViewRange;
  for (int top : {1, 0, 2, range / 2, range, std::min(range + 19, 32767)}) {
    shell::viewer.ViewTop = static_cast<int16_t>(top);
    shell::DrawArticlePage();
  }
  if (std::hash<std::string_view>{}({reinterpret_cast<const char*>(data), size}) % 64 != 0) return 0;
  KeyFeeder keys{t.pc};
  keys.Schedule();
  shell::ViewArticle();
  return 0;
}
