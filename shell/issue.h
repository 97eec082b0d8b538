// The issue the magazine shows: the running text, the sections and the menu entries as the
// issue file gives them or the program's own, its pictures put in place of the program's, and
// the start-up step that reads the issue file through DOS.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "shell/issue_file.h"

namespace shell {

// The words of issue #2, the program's own.
IssueWords OwnWords();

struct IssueState {
  std::string magazine_name = OwnWords().magazine_name, issue_number = OwnWords().issue_number;
  std::string ScrollerText = OwnWords().ScrollerText;
  std::array<IssueSection, 6> sections = OwnWords().sections;  // main-menu entries 1 to 6 open these
  std::array<IssueMenuText, 7> menu = OwnWords().menu;
};
extern IssueState issue;

// The issue file of the DOS directory: none with an empty `fault` when there is none, none
// with the reason when it cannot be read or is damaged.
std::optional<IssueData> ReadIssueFile(std::string& fault);
// Its words and pictures in place of the program's own.
void UseIssue(const IssueData& data);
// The start-up step: reads the issue file and uses what it holds; true when it is there but
// cannot be used, with the reason in `fault`.
bool LoadIssue(std::string& fault);

}  // namespace shell
