// One page redraw of an item near the end of a 1 MiB magazine file: the file is read from
// its start through the section header, the item's marker and the lines above the page.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"
#include "screen/ansi.h"
#include "shell/article_viewer.h"
#include "shell/magazine_file.h"
#include "shell/shell_state.h"

namespace {

constexpr int kArticleLines = 200;

// Six sections of short articles, the last item of "Promos" at the end, and the first
// article padded so that the file holds 1 MiB.
std::string MagazineOfOneMebibyte() {
  constexpr size_t kFileBytes = 1 << 20;
  const std::string line = "\x1b[0;36mSome article text with a \x1b[1;37mcolour\x1b[0;36m change, as the issue has it.\r\n";
  const std::string marker = std::string(shell::ItemMarker) + "\r\n";
  const std::string header = "Title\r\nAuthor\r\nDescription\r\n";
  std::string file;
  for (const shell::SectionEntry& section : shell::SectionTable) {
    file += std::string(section.SectionName) + "\r\n";
    for (int k = 1; k <= section.SectionItemCount; ++k) {
      const bool last = section.SectionName == "Promos" && k == section.SectionItemCount;
      file += marker + header;
      for (int i = 0; i < (last ? kArticleLines : 20); ++i) file += line;
    }
    file += marker + "EOS\r\n";
  }
  std::string padding;
  while (file.size() + padding.size() < kFileBytes) padding += line;
  file.insert(file.find(header) + header.size(), padding);
  return file;
}

void BM_RedrawPageNearTheEnd(benchmark::State& bench) {
  platform::ScratchDirectory dir;
  const std::string bytes = MagazineOfOneMebibyte();
  dir.Write(std::string(shell::kMagazineFileName), bytes);
  {
    platform::TestMachine t;
    screen::AnsiInit();
    platform::Assign(shell::state.MagazineFile, shell::kMagazineFileName);
    shell::state.SectionName = "Promos";
    shell::state.SelectedItem = 8;
    shell::viewer.ViewRange = kArticleLines - 19;
    for (auto _ : bench) {
      shell::viewer.ViewTop = shell::viewer.ViewRange;
      shell::DrawArticlePage();
    }
    if (t.Text(1, 18, 17) != "Some article text") bench.SkipWithError("the page near the end was not drawn");
    bench.counters["file_bytes"] = static_cast<double>(bytes.size());
  }
}
BENCHMARK(BM_RedrawPageNearTheEnd)->Unit(benchmark::kMillisecond);

}  // namespace
