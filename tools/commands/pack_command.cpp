// molvane2-tool pack SRC_DIR OUT.Dat: an issue's text sources packed into a magazine file,
// which is checked as the magazine reads it before it replaces the old one.
#include <iostream>

#include "tools/commands/commands.h"
#include "tools/commands/issue_build.h"

namespace tools {

int RunPackCommand(int argc, char** argv) {
  if (argc != 3) return CommandLineError("pack", "takes the sources' directory and the magazine file to write");
  return tools::PackMagazineFile(argv[1], argv[2], "pack", std::cout, std::cerr) ? 0 : 1;
}

}  // namespace tools
