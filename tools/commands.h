// The subcommands of molvane2-tool. Each gets the arguments from its own name on
// (argv[0] is the subcommand's name) and returns the process exit code.
#pragma once

// render FILE.DSM OUT.wav [options]: RunRenderCommand, from the music library.
#include "tools/render_command.h"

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
