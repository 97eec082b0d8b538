// How many colours the terminal can show, from what it announces about itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace frontends::terminal {

enum class ColourDepth { k16, k256, kTrueColour };

// What the environment and the terminfo entry say. `terminfo_rgb` is the entry's RGB (or
// tmux's Tc) flag; none when the entry could not be read.
struct TerminalAnnouncement {
  std::string colorterm;  // $COLORTERM
  std::string term;       // $TERM
  std::optional<bool> terminfo_rgb;
};

// A forced depth wins; otherwise truecolour when COLORTERM says "truecolor" or "24bit", the
// terminfo entry has RGB or the TERM name ends in "-direct"; 16 colours for the Linux
// console, VT terminals and dumb ones; 256 colours for everything else.
ColourDepth DetectColourDepth(const TerminalAnnouncement& announced, std::optional<ColourDepth> forced = {});

// The announcement of the terminal the process runs in: the environment and the RGB or Tc
// flag of $TERM's terminfo entry.
TerminalAnnouncement AnnouncementFromEnvironment();

// "16", "256" or "24" (also "truecolor") as a depth; none for anything else.
std::optional<ColourDepth> ParseColourDepth(std::string_view text);

}  // namespace frontends::terminal
