// The table of molvane2-tool's subcommands: their names, arguments and summaries, the usage
// texts made from it, and the choice of a command by its name.
#include <iostream>
#include <string>

#include "screen/pictures/pictures.h"
#include "tools/commands/commands.h"

namespace tools {

namespace {

// One row per subcommand, used both to dispatch and to print usage, so a command added to the
// table is runnable and documented at once.
struct Command {
  std::string_view name;
  // Gets argv with the subcommand's own name at index 0, and its result becomes the tool's exit
  // code.
  int (*run)(int argc, char** argv);
  std::string_view arguments;
  std::string_view summary;
  // A function rather than a text, because some details are put together at run time from other
  // tables; this way the command table can still be constexpr.
  std::string (*details)();  // more for its own usage text, or none
};

std::string PackDetails() {
  return "  an item file is .txt (UTF-8) or .ans (code page 437); an .ans with no Title:, Author: and\n"
         "  Description: lines takes its title and author from its SAUCE record, and its lines that draw\n"
         "  past column 80 or hold more than 255 bytes become one line per screen row. Every fault is told\n"
         "  in one pass, and any refuses the build; notes refuse nothing. What is past the format's\n"
         "  limits is refused unread (a list of contents over 1 MiB, an item over what 32767 article\n"
         "  lines can hold, a section's items past 20), and so is a file linked out of SRC_DIR.\n";
}

std::string UnpackDetails() {
  return "  unpack then pack gives the file back byte for byte: the list of contents keeps what the items\n"
         "  do not (\"Line ends: CR\", \"Last line: no line end\", \"After a Ctrl-Z: FILE\", the lines before\n"
         "  the sections, before a section's items and after its \"EOS\" as .lines files), and every finding\n"
         "  of the check in the file as it was (\"Kept as it was: FILE:LINE: ...\"), which pack then tells\n"
         "  as a note; any other finding is refused as ever. Refused: lines ending in CR alone and in CR LF\n"
         "  in one file, no section, a section with no item marker, a file ending inside an item or its\n"
         "  article, more than 20 items in a section. A line feed inside a line stands as \u25d9 in the\n"
         "  sources. Nothing is written over, and a run writes all its files or none.\n";
}

// Built from the same list the pictures come from, so the usage text cannot fall behind it.
std::string PictureNames() {
  std::string text = "the pictures are:";
  for (const screen::NamedPicture& named : screen::AllPictures()) text += " " + std::string(named.name);
  return text + "\n";
}

// The order here is the order in the tool's usage text. Names must be unique, since the search
// stops at the first match, and a command without further details needs an explicit or default
// null, which PrintUsage tests.
constexpr Command kCommands[] = {
    {"new", RunNewCommand, "DIR", "a skeleton issue to write in: every section's items, a README, a tune", nullptr},
    {"build", RunBuildCommand, "DIR [--watch]",
     "Molvane2.Dat, Molvane2.DSM and Molvane2.Iss made in DIR from its sources and checked; --watch builds again "
     "on every change",
     nullptr},
    {"pack", RunPackCommand, "SRC_DIR OUT.Dat", "an issue's text sources packed into a magazine file, checked",
     PackDetails},
    {"publish", RunPublishCommand, "DIR OUT",
     "the issue in DIR built, then in OUT its export (export/) and a zip of its files with a FILE_ID.DIZ; make "
     "publish ISSUE=DIR PUBLISH=OUT adds the web site (site/)",
     nullptr},
    {"png2ans", RunPng2AnsCommand, "IN.png OUT.ans [--rows N] [--row R]",
     "a picture's .ans made from a PNG: 80 columns, N rows (by default its shape) from row R, the nearest colours a "
     "picture may use, half blocks where they help",
     nullptr},
    {"preview", RunPreviewCommand, "SOURCE OUT.png",
     "an item's first page or a picture as the magazine shows it, or a contact sheet of every picture and every "
     "item's first page when SOURCE is the issue's directory",
     nullptr},
    {"issue", RunIssueFileCommand, "SRC_DIR OUT.Iss",
     "an issue's issue.txt and pictures made into its issue file (Molvane2.Iss), checked", nullptr},
    {"unpack", RunUnpackCommand, "FILE.Dat DIR", "a magazine file as text sources that pack gives back byte for byte",
     UnpackDetails},
    {"check", RunCheckCommand, "FILE.Dat", "a magazine file checked against the section table, one line per problem",
     nullptr},
    {"export", RunExportCommand, "FILE.Dat DIR",
     "every article as UTF-8 text and as an HTML page with its colours, and an index page by section", nullptr},
    {"compose", RunComposeCommand, "SCORE OUT.DSM", "a text score compiled into a music module file", nullptr},
    {"mod2dsm", RunMod2DsmCommand, "IN.mod OUT.DSM", "a 4-channel ProTracker module converted into a music module file",
     nullptr},
    {"picture", RunPictureCommand, "NAME FILE.png", "one of the nine pictures as the magazine shows it, as a PNG",
     PictureNames},
    {"render", RunRenderCommand, "FILE.DSM OUT.wav [--card N] [--rate HZ] [--seconds S]",
     "a music module played through the sound kit into a WAV file", RenderCards},
};

// Matches the whole name with its case, so "Pack" or "pac" finds nothing and gives null. The
// result points into the static table and stays valid for the whole run.
const Command* Find(std::string_view name) {
  for (const Command& command : kCommands)
    if (command.name == name) return &command;
  return nullptr;
}

// The stream is the caller's choice: stdout when help was asked for, stderr when the usage follows
// an error.
void PrintUsage(std::ostream& out, const Command& command) {
  out << "usage: molvane2-tool " << command.name << " " << command.arguments << "\n  " << command.summary << "\n";
  if (command.details) out << command.details();
}

// Prints each command's arguments and summary but not its details, except for the sound card list,
// which is added at the end and so appears here as well as in render's own usage.
void PrintToolUsage(std::ostream& out) {
  out << "usage: molvane2-tool COMMAND [ARGUMENTS]\n       molvane2-tool COMMAND --help\n\ncommands:\n";
  for (const Command& command : kCommands)
    out << "  " << command.name << " " << command.arguments << "\n      " << command.summary << "\n";
  out << "  --help, --version\n\n" << RenderCards();
}

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

}  // namespace

// Ends in a colon and a space, so a message can follow directly, as in "molvane2-tool unpack:
// cannot read ...".
std::string CommandPrefix(std::string_view command) { return "molvane2-tool " + std::string(command) + ": "; }

// Returns 2 so that a command can report and leave in one statement, as unpack does. For a name
// that is not in the table the message is still printed, just without a usage text.
int CommandLineError(std::string_view command, std::string_view message) {
  std::cerr << CommandPrefix(command) << message << "\n";
  if (const Command* found = Find(command)) PrintUsage(std::cerr, *found);
  return 2;
}

// Settles the tool's own options first, then finds the command and hands over the rest. Help that
// was asked for goes to stdout with 0; a missing or unknown command goes to stderr with 2.
int RunTool(int argc, char** argv) {
  if (argc < 2) {
    PrintToolUsage(std::cerr);
    return 2;
  }
  const std::string_view name = argv[1];
  // Tested before the table is searched, so a subcommand called "help" could never be reached.
  if (IsHelp(name) || name == "help") {
    PrintToolUsage(std::cout);
    return 0;
  }
  if (name == "--version") {
    // Adjacent literals are joined by the compiler, so MOLVANE_VERSION has to expand to a string
    // literal.
    std::cout << "molvane2-tool " MOLVANE_VERSION "\n";
    return 0;
  }
  const Command* command = Find(name);
  if (command == nullptr) {
    std::cerr << "molvane2-tool: unknown command \"" << name << "\"; molvane2-tool --help lists them\n";
    return 2;
  }
  // Help is recognised only directly after the command's name. In "render a.dsm --help" the option
  // is passed on to render like any other argument. Testing here means that the commands need no
  // help handling for the usual form.
  if (argc >= 3 && IsHelp(argv[2])) {
    PrintUsage(std::cout, *command);
    return 0;
  }
  // Dropping the tool's name shifts everything by one: "molvane2-tool unpack A.Dat out" arrives
  // with argc 4 and reaches the command with 3, its own name at argv[0] and its operands from
  // argv[1].
  return command->run(argc - 1, argv + 1);
}

}  // namespace tools
