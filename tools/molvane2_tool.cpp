// molvane2-tool: the developer's tools of the magazine, one subcommand each.
#include "tools/commands.h"

int main(int argc, char** argv) { return RunTool(argc, argv); }
