// molvane2-tool issue SRC_DIR OUT.Iss: the issue file made from an issue's issue.txt and
// pictures, checked, replacing the old file only when it is whole and sound.
#include <iostream>

#include "tools/commands/commands.h"
#include "tools/commands/issue_build.h"

namespace tools {

int RunIssueFileCommand(int argc, char** argv) {
  if (argc != 3) return CommandLineError("issue", "takes the sources' directory and the issue file to write");
  return BuildIssueFile(argv[1], argv[2], "issue", std::cout, std::cerr) ? 0 : 1;
}

}  // namespace tools
