// molvane2-tool: the developer's tools of the magazine, one subcommand each.
#include <cstring>
#include <iostream>
#include <string_view>

#include "tools/commands.h"

namespace {

// One row of the command table, which serves both the dispatch and the help text. The run function
// gets its own name as argv[0] and returns the process's exit code.
struct Command {
  std::string_view name;
  int (*run)(int argc, char** argv);
  std::string_view arguments;
  std::string_view summary;
};

// A new subcommand needs only a row here; the order is the order of the help text.
constexpr Command kCommands[] = {
    {"check", RunCheckCommand, "FILE.Dat", "a magazine file checked against the section table, one line per problem"},
    {"export", RunExportCommand, "FILE.Dat DIR",
     "every article as UTF-8 text and as an HTML page with its colours, and an index page by section"},
    {"compose", RunComposeCommand, "SCORE OUT.DSM", "a text score compiled into a music module file"},
    {"mod2dsm", RunMod2DsmCommand, "IN.mod OUT.DSM", "a 4-channel ProTracker module converted into a music module file"},
    {"picture", RunPictureCommand, "NAME FILE.png", "one of the nine pictures as the magazine shows it, as a PNG"},
    {"render", RunRenderCommand, "FILE.DSM OUT.wav [--card N] [--rate HZ] [--seconds S]",
     "a music module played through the sound kit into a WAV file"},
};

// The stream is the caller's choice: standard output when help was asked for, standard error after
// a mistake. The card list comes from the render command, so both usage texts show the same one.
void PrintUsage(std::ostream& out) {
  out << "usage: molvane2-tool COMMAND [ARGUMENTS]\n\ncommands:\n";
  for (const Command& command : kCommands) {
    out << "  " << command.name << " " << command.arguments << "\n      " << command.summary << "\n";
  }
  out << "  --help\n      this text\n\n" << RenderCards();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(std::cerr);
    return 2;
  }
  const std::string_view name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(std::cout);
    return 0;
  }
  for (const Command& command : kCommands) {
    // Names must match exactly, including case. Shifting the arguments by one makes argv[1] the
    // subcommand's first own argument.
    if (command.name == name) return command.run(argc - 1, argv + 1);
  }
  std::cerr << "molvane2-tool: unknown command \"" << name << "\"\n\n";
  PrintUsage(std::cerr);
  return 2;
}
