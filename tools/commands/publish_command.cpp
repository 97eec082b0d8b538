// molvane2-tool publish DIR OUT: the issue in DIR built from its sources, then in OUT its
// export (every article as text and as a web page, and their index) and a zip of the issue's
// files with a FILE_ID.DIZ, as a mailbox or an archive takes an issue. make publish adds the
// web site beside them.
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/issue.h"
#include "tools/commands/commands.h"
#include "tools/commands/issue_build.h"
#include "tools/commands/zip_archive.h"
#include "tools/issue/issue_words.h"
#include "tools/issue/output_file.h"

namespace tools {
namespace {

constexpr size_t kDizWidth = 45;  // the width FILE_ID.DIZ lines keep to

// The archive's name: the magazine's name and the issue's number in lower-case letters and
// digits, at most 8 of them, as DOS names a file.
std::string ArchiveName(const shell::IssueWords& words) {
  auto plain = [](std::string_view text) {
    std::string out;
    for (const char c : text)
      if (std::isalnum(static_cast<unsigned char>(c)))
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  const std::string number = plain(words.issue_number).substr(0, 8);
  const std::string name = plain(words.magazine_name).substr(0, 8 - number.size()) + number;
  return (name.empty() ? "issue" : name) + ".zip";
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// FILE_ID.DIZ: the title, what the issue holds, how to read it; lines of at most 45
// characters, CR LF, code page 437 as the words are.
std::string Diz(const shell::IssueWords& words) {
  std::vector<std::string> lines = {shell::IssueTitle(words.magazine_name, words.issue_number),
                                    "an electronic magazine for the text screen"};
  int items = 0;
  std::string sections;
  for (const shell::IssueSection& section : words.sections) {
    items += section.SectionItemCount;
    sections += (sections.empty() ? "" : ", ") + section.SectionName;
  }
  std::string line = std::to_string(items) + " items: ";
  for (size_t at = 0; at <= sections.size();) {
    size_t end = sections.find(' ', at);
    if (end == std::string::npos) end = sections.size();
    const std::string word = sections.substr(at, end - at);
    if (line.size() + word.size() + 1 > kDizWidth) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() || line.ends_with(' ') ? "" : " ") + word;
    at = end + 1;
  }
  lines.push_back(line);
  lines.push_back("read it with: molvane2 --issue DIR");
  std::string diz;
  for (std::string& text : lines) diz += text.substr(0, kDizWidth) + "\r\n";
  return diz;
}

}  // namespace

int RunPublishCommand(int argc, char** argv) {
  if (argc != 3) return CommandLineError("publish", "takes the issue's directory and the folder to publish into");
  const std::filesystem::path issue = argv[1], out = argv[2];
  if (RunBuildCommand(2, std::vector<char*>{argv[0], argv[1]}.data()) != 0) {
    std::cerr << CommandPrefix("publish") << "the build failed; nothing is published\n";
    return 1;
  }
  std::error_code error;
  std::filesystem::create_directories(out, error);
  const std::string magazine = (issue / kMagazineFile).string(), exported = (out / "export").string();
  std::string name = "export";
  char* export_argv[] = {name.data(), const_cast<char*>(magazine.c_str()), const_cast<char*>(exported.c_str())};
  if (RunExportCommand(3, export_argv) != 0) return 1;

  const IssueWordsRead read = ReadIssueWords(issue);
  const shell::IssueWords words = read.words ? *read.words : shell::OwnWords();
  std::vector<ArchivedFile> files = {{"FILE_ID.DIZ", Diz(words)}};
  for (const std::string_view file : {kMagazineFile, kModuleFile, shell::kIssueFileName}) {
    files.push_back({std::string(file), FileBytes(issue / file)});
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const uint16_t date = static_cast<uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  const uint16_t time = static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  const std::filesystem::path archive = out / ArchiveName(words);
  if (const std::optional<std::string> problem = WriteWholeFile(archive, ZipArchive(files, date, time))) {
    std::cerr << CommandPrefix("publish") << *problem << "\n";
    return 1;
  }
  std::cout << CommandPrefix("publish") << archive.string() << ": FILE_ID.DIZ and the issue's files\n"
            << CommandPrefix("publish") << "make publish ISSUE=" << issue.string() << " PUBLISH=" << out.string()
            << " also puts the web site in " << (out / "site").string() << "\n";
  return 0;
}

}  // namespace tools
