// The issue's words as its author writes them: issue.txt beside contents.txt gives the
// magazine's name, the issue's number, the two sentences of the running text, and per
// section its name and item count and its main-menu entry, normal and highlighted.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/issue_file.h"

namespace tools {

constexpr std::string_view kIssueWordsFile = "issue.txt";

struct IssueWordsRead {
  std::optional<shell::IssueWords> words;  // none when the file is not there or has faults
  std::vector<std::string> faults;         // "issue.txt:LINE[:COLUMN]: what is wrong"
};

// The words of the issue.txt text; `file` names it in the faults.
IssueWordsRead ParseIssueWords(std::string_view text, std::string_view file);
// issue.txt of `directory`: no words and no faults when it has none.
IssueWordsRead ReadIssueWords(const std::filesystem::path& directory);
// The issue.txt text of the words, with a comment that says how to write it; ParseIssueWords
// gives the words back.
std::string IssueWordsText(const shell::IssueWords& words);

}  // namespace tools
