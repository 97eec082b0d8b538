// molvane2-tool export FILE.Dat DIR: every article of a magazine file as plain UTF-8 text and
// as an HTML page with its colours, and an index page by section, for screen readers,
// archives and the web.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/bound_machine.h"
#include "platform/pc/clock.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "platform/runtime/console.h"
#include "platform/runtime/text_file.h"
#include "tools/commands.h"
#include "tools/magazine_export.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  out.close();
  if (out) return true;
  std::cerr << "molvane2-tool export: cannot write " << path.string() << "\n";
  return false;
}

}  // namespace

int RunExportCommand(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: molvane2-tool export FILE.Dat DIR\n";
    return kExitUsage;
  }
  const std::filesystem::path source = argv[1], target = argv[2];
  std::error_code error;
  if (!std::filesystem::is_regular_file(source, error)) {
    std::cerr << "molvane2-tool export: cannot read " << source.string() << "\n";
    return kExitFailed;
  }
  std::filesystem::create_directories(target, error);
  if (!std::filesystem::is_directory(target, error)) {
    std::cerr << "molvane2-tool export: cannot make the directory " << target.string() << "\n";
    return kExitFailed;
  }

  // A machine of its own reads the file through the model's DOS, from the file's directory.
  platform::VirtualClock clock;
  platform::Machine pc{clock};
  platform::Bind(pc);
  const std::string directory = source.parent_path().empty() ? "." : source.parent_path().string();
  pc.dos_files.SetDirectories(directory, directory);
  platform::TextFile file;
  platform::Assign(file, source.filename().string());
  std::vector<tools::ExportedArticle> articles;
  if (platform::RunProgram([&] { articles = tools::ReadArticles(file); }) != 0) {
    std::cerr << "molvane2-tool export: cannot read " << source.string() << "\n";
    return kExitFailed;
  }
  const tools::ExportColours colours = tools::ColoursOf(pc);
  for (const tools::ExportedArticle& article : articles) {
    const std::string name = tools::ArticleFileName(article);
    if (!WriteFile(target / (name + ".txt"), tools::ArticleText(article)) ||
        !WriteFile(target / (name + ".html"), tools::ArticleHtml(article, colours)))
      return kExitFailed;
  }
  if (!WriteFile(target / "index.html", tools::IndexHtml(articles))) return kExitFailed;
  std::cout << articles.size() << " articles written to " << target.string() << "\n";
  return 0;
}
