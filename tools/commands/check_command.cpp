// molvane2-tool check FILE.Dat: a magazine file checked against the section table.
#include <iostream>
#include <string>
#include <vector>

#include "tools/commands/commands.h"
#include "tools/issue/magazine_check.h"
#include "tools/issue/model_read.h"

namespace tools {

namespace {
// Returned when the magazine or its issue file cannot be read; otherwise the exit code comes from
// WriteCheckReport.
constexpr int kExitUnreadable = 2;
}  // namespace

int RunCheckCommand(int argc, char** argv) {
  if (argc != 2) return CommandLineError("check", "takes one magazine file");
  std::vector<tools::MagazineProblem> problems;
  std::string issue_fault;
  const bool read = tools::ReadIssueAsTheMagazine(
      argv[1],
      [&](platform::TextFile& file) {
        // The callback opens the text for reading, checks it and closes it; the findings go into
        // the outer vector, so the report can be written after the read has ended.
        platform::Reset(file);
        problems = tools::CheckMagazine(file);
        platform::Close(file);
      },
      issue_fault);
  if (!read) {
    // An empty issue_fault means that the magazine file itself could not be read.
    std::cerr << CommandPrefix("check") << (issue_fault.empty() ? "cannot read " + std::string(argv[1]) : issue_fault)
              << "\n";
    return kExitUnreadable;
  }
  return tools::WriteCheckReport(std::cout, argv[1], problems);
}

}  // namespace tools
