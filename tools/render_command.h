// molvane2-tool render FILE.DSM OUT.wav [--card N] [--rate HZ] [--seconds S]: plays a music
// module through the sound kit on a machine in virtual time and writes what the card played.
#pragma once

#include <cstdint>
#include <string>

// The card numbers --card takes, one line each with the rates and format the card plays, for
// the usage texts.
std::string RenderCards();

// What the module loader's error code means for a module file, for a person to act on.
const char* ModuleErrorMeaning(uint16_t error);

// argv[0] is "render"; returns the process exit code.
int RunRenderCommand(int argc, char** argv);
