// molvane2-tool new DIR: a skeleton issue to write in, which build turns into the issue's files.
#include <iostream>

#include "tools/commands/commands.h"
#include "tools/issue/issue_skeleton.h"

namespace tools {

int RunNewCommand(int argc, char** argv) {
  if (argc != 2) return CommandLineError("new", "takes the directory of the new issue");
  const std::string prefix = CommandPrefix("new");
  if (const auto problem = tools::WriteNewFiles(argv[1], tools::SkeletonIssue())) {
    std::cerr << prefix << *problem << "\n";
    return 1;
  }
  std::cout << prefix << "a new issue in " << argv[1] << "; its README.md tells how to write it.\n"
            << "Make its files (and again on every change) and read it with\n"
            << "  molvane2-tool build " << argv[1] << " --watch\n"
            << "  molvane2 --issue " << argv[1] << "\n";
  return 0;
}

}  // namespace tools
