// The subcommands of molvane2-tool. Each gets the arguments from its own name on
// (argv[0] is the subcommand's name) and returns the process exit code.
#pragma once

// picture NAME FILE.png: one of the nine pictures as the magazine shows it, as a PNG.
int RunPictureCommand(int argc, char** argv);

// render FILE.DSM OUT.wav [options]: a music module played through the sound kit into a
// WAV file. Defined by the music library; present when MOLVANE_TOOL_RENDER is on.
int RunRenderCommand(int argc, char** argv);
