// molvane2-tool render FILE.DSM OUT.wav [--card N] [--rate HZ] [--seconds S]: plays a music
// module through the sound kit on a machine in virtual time and writes what the card played.
#pragma once

#include <cstdint>
#include <string>

namespace tools {

// The card numbers --card takes, one line each with the rates and format the card plays, for
// the usage texts.
std::string RenderCards();

// argv[0] is "render"; returns the process exit code.
int RunRenderCommand(int argc, char** argv);

}  // namespace tools
