// molvane2-tool export FILE.Dat DIR: every article of a magazine file as plain UTF-8 text and
// as an HTML page with its colours, and an index page by section, for screen readers,
// archives and the web.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/bound_machine.h"
#include "platform/pc/machine.h"
#include "tools/commands/commands.h"
#include "tools/issue/magazine_export.h"
#include "tools/issue/model_read.h"
#include "tools/issue/output_file.h"

namespace tools {

namespace {
constexpr int kExitFailed = 1;
}  // namespace

int RunExportCommand(int argc, char** argv) {
  if (argc != 3) return CommandLineError("export", "takes a magazine file and a directory");
  const std::string prefix = CommandPrefix("export");
  const std::filesystem::path source = argv[1], target = argv[2];
  std::vector<tools::ExportedArticle> articles;
  tools::ExportColours colours;
  std::string issue_fault;
  const bool read = tools::ReadIssueAsTheMagazine(
      source,
      [&](platform::TextFile& file) {
        // Articles and colours are both collected inside the callback: the colours come from
        // platform::machine() as it stands during the read, straight after the articles were taken
        // from the file.
        articles = tools::ReadArticles(file);
        colours = tools::ColoursOf(platform::machine());
      },
      issue_fault);
  if (!read) {
    std::cerr << prefix << (issue_fault.empty() ? "cannot read " + source.string() : issue_fault) << "\n";
    return kExitFailed;
  }
  std::error_code error;
  std::filesystem::create_directories(target, error);
  // The outcome of create_directories is not looked at; what counts is whether a directory is
  // there now, so one that existed before is accepted and a plain file of that name is refused.
  if (!std::filesystem::is_directory(target, error)) {
    std::cerr << prefix << "cannot make the directory " << target.string() << "\n";
    return kExitFailed;
  }
  for (size_t i = 0; i < articles.size(); ++i) {
    const std::string name = tools::ArticleFileName(articles[i]);
    // Each article gives two files with the same base name. The page is made from the whole list
    // and the article's position in it, the text from the article alone.
    for (const auto& [file, bytes] : {std::pair{name + ".txt", tools::ArticleText(articles[i])},
                                      std::pair{name + ".html", tools::ArticleHtml(articles, i, colours)}}) {
      if (const auto problem = tools::WriteWholeFile(target / file, bytes)) {
        std::cerr << prefix << *problem << "\n";
        return kExitFailed;
      }
    }
  }
  // The index is written last, so a run that fails at an article leaves the earlier articles'
  // files in place but writes no index.
  if (const auto problem = tools::WriteWholeFile(target / "index.html", tools::IndexHtml(articles))) {
    std::cerr << prefix << *problem << "\n";
    return kExitFailed;
  }
  std::cout << articles.size() << " articles written to " << target.string() << "\n";
  return 0;
}

}  // namespace tools
