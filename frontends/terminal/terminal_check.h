// Whether the magazine can be drawn in the terminal it was started in: standard input and
// output are terminals, and TERM names a kind of terminal that can place the cursor.
#pragma once

#include <string>

#include "frontends/terminal/colour_depth.h"

namespace frontends::terminal {

// Why the screen cannot be drawn here, as one line that says what to do instead; empty when
// it can. A TERM that terminfo does not know is taken to be able to (the sequences drawn are
// those every ANSI terminal reads).
std::string WhyNoScreen(bool input_is_terminal, bool output_is_terminal, const TerminalAnnouncement& announced);

}  // namespace frontends::terminal
