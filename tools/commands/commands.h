// The subcommands of molvane2-tool. Each gets the arguments from its own name on (argv[0] is
// the subcommand's name) and returns the process exit code; RunTool picks one by name and
// answers --help and --version for all of them.
#pragma once

#include <string_view>

// render FILE.DSM OUT.wav [options]: RunRenderCommand and the card list of its usage.
#include "tools/commands/render_command.h"

namespace tools {

// picture NAME FILE.png: one of the nine pictures as the magazine shows it, as a PNG.
int RunPictureCommand(int argc, char** argv);

// compose SCORE OUT.DSM: a text score compiled into a music module file.
int RunComposeCommand(int argc, char** argv);

// check FILE.Dat: a magazine file checked against the section table, one line per problem.
int RunCheckCommand(int argc, char** argv);

// mod2dsm IN.mod OUT.DSM: a 4-channel ProTracker module converted into a music module file.
int RunMod2DsmCommand(int argc, char** argv);

// export FILE.Dat DIR: every article as UTF-8 text and as an HTML page, and an index page.
int RunExportCommand(int argc, char** argv);

// pack SRC_DIR OUT.Dat: an issue's sources packed into a magazine file, which is checked.
int RunPackCommand(int argc, char** argv);

// publish DIR OUT: the issue built, and its export and a zip with FILE_ID.DIZ in OUT.
int RunPublishCommand(int argc, char** argv);

// png2ans IN.png OUT.ans [--rows N] [--row R]: a picture's .ans made from a PNG.
int RunPng2AnsCommand(int argc, char** argv);

// preview SOURCE OUT.png: an item's first page, a picture, or a contact sheet of an issue.
int RunPreviewCommand(int argc, char** argv);

// issue SRC_DIR OUT.Iss: an issue's words and pictures made into its issue file, checked.
int RunIssueFileCommand(int argc, char** argv);

// unpack FILE.Dat DIR: a magazine file as the sources that pack gives back byte for byte.
int RunUnpackCommand(int argc, char** argv);

// new DIR: a skeleton issue to write in.
int RunNewCommand(int argc, char** argv);

// build DIR [--watch]: the issue's Molvane2.Dat and Molvane2.DSM made in DIR from its sources.
int RunBuildCommand(int argc, char** argv);

// molvane2-tool itself: argv[0] is the program, argv[1] the command.
int RunTool(int argc, char** argv);

// The start of every message a command writes: "molvane2-tool NAME: ".
std::string CommandPrefix(std::string_view command);
// A command line the command cannot take: what is wrong and its usage line on stderr; 2.
int CommandLineError(std::string_view command, std::string_view message);

}  // namespace tools
