// molvane2-tool check FILE.Dat: a magazine file checked against the section table.
#include <iostream>
#include <string>
#include <vector>

#include "tools/commands.h"
#include "tools/magazine_check.h"
#include "tools/model_read.h"

namespace {
// Exit code for a file that could not be read, as opposed to one that was read and checked.
constexpr int kExitUnreadable = 2;
}  // namespace

int RunCheckCommand(int argc, char** argv) {
  // The subcommand's own name counts as argv[0], so one file makes 2.
  if (argc != 2) return CommandLineError("check", "takes one magazine file");
  std::vector<shell::MagazineProblem> problems;
  std::string issue_fault;
  // The check runs inside the callback, which opens and closes the file itself; its problems are
  // kept outside so that they outlast the call.
  const bool read = tools::ReadIssueAsTheMagazine(
      argv[1],
      [&](platform::TextFile& file) {
        platform::Reset(file);
        problems = shell::CheckMagazine(file);
        platform::Close(file);
      },
      issue_fault);
  if (!read) {
    // A fault with a text of its own is printed as it is; without one, the message names the file.
    std::cerr << CommandPrefix("check") << (issue_fault.empty() ? "cannot read " + std::string(argv[1]) : issue_fault)
              << "\n";
    return kExitUnreadable;
  }
  return shell::WriteCheckReport(std::cout, argv[1], problems);
}
