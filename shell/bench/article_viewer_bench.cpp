// Page redraws late in the magazine file: the file is read from its start through the
// section header, the item's marker and the lines above the page.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"
#include "screen/ansi.h"
#include "shell/article_viewer.h"
#include "shell/magazine_file.h"
#include "shell/shell_state.h"

namespace {

const std::string kLine =
    "\x1b[0;36mSome article text with a \x1b[1;37mcolour\x1b[0;36m change, as the issue has it.\r\n";

// Six sections of short articles and the last item of "Promos" at the end, with
// `last_article` as its article; the first article is padded so that the file holds at
// least `file_bytes`.
std::string Magazine(const std::string& last_article, size_t file_bytes) {
  const std::string marker = std::string(shell::ItemMarker) + "\r\n";
  const std::string header = "Title\r\nAuthor\r\nDescription\r\n";
  std::string file;
  for (const shell::SectionEntry& section : shell::SectionTable) {
    file += std::string(section.SectionName) + "\r\n";
    for (int k = 1; k <= section.SectionItemCount; ++k) {
      const bool last = section.SectionName == "Promos" && k == section.SectionItemCount;
      file += marker + header;
      if (last) {
        file += last_article;
      } else {
        for (int i = 0; i < 20; ++i) file += kLine;
      }
    }
    file += marker + "EOS\r\n";
  }
  std::string padding;
  while (file.size() + padding.size() < file_bytes) padding += kLine;
  file.insert(file.find(header) + header.size(), padding);
  return file;
}

// Draws the last page of the last item of "Promos" in `bytes` again and again.
void RedrawTheLastPage(benchmark::State& bench, const std::string& bytes) {
  platform::ScratchDirectory dir;
  dir.Write(std::string(shell::kMagazineFileName), bytes);
  platform::TestMachine t;
  screen::AnsiInit();
  platform::Assign(shell::state.MagazineFile, shell::kMagazineFileName);
  shell::state.SectionName = "Promos";
  shell::state.SelectedItem = 8;
  shell::OpenArticle();
  for (auto _ : bench) {
    shell::viewer.ViewTop = shell::viewer.ViewRange;
    shell::DrawArticlePage();
  }
  if (t.Text(1, 18, 4) != "Some") bench.SkipWithError("the last page was not drawn");
  bench.counters["file_bytes"] = static_cast<double>(bytes.size());
  bench.counters["lines_above"] = shell::viewer.ViewRange;
}

// An article of 200 lines near the end of a 1 MiB file.
void BM_RedrawPageNearTheEnd(benchmark::State& bench) {
  std::string article;
  for (int i = 0; i < 200; ++i) article += kLine;
  RedrawTheLastPage(bench, Magazine(article, 1 << 20));
}
BENCHMARK(BM_RedrawPageNearTheEnd)->Unit(benchmark::kMillisecond);

// The End key in an article of 10 MiB, as many lines as the viewer counts (32 767) of about
// 320 bytes: almost all of it lies above the page.
void BM_LastPageOfTenMebibyteArticle(benchmark::State& bench) {
  constexpr size_t kArticleBytes = 10 << 20;
  constexpr int kLines = 32'767;
  std::string line = kLine;
  line.insert(line.size() - 2, kArticleBytes / kLines - line.size(), '.');
  std::string article;
  for (int i = 0; i < kLines; ++i) article += line;
  RedrawTheLastPage(bench, Magazine(article, 0));
}
BENCHMARK(BM_LastPageOfTenMebibyteArticle)->Unit(benchmark::kMillisecond);

}  // namespace
