// molvane2-tool: the developer's tools of the magazine, one subcommand each.
#include "tools/commands/commands.h"

int main(int argc, char** argv) { return tools::RunTool(argc, argv); }
