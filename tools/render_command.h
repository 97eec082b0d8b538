// molvane2-tool render FILE.DSM OUT.wav [--card N] [--rate HZ] [--seconds S]: plays a music
// module through the sound kit on a machine in virtual time and writes what the card played.
#pragma once

// The card numbers --card takes, one line each, for the usage texts.
extern const char kRenderCards[];

// argv[0] is "render"; returns the process exit code.
int RunRenderCommand(int argc, char** argv);
