// How many colours the terminal can show, from what it announces about itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace frontends::terminal {

// k16Ink8Paper: 16 colours for text but only the 8 dark ones for backgrounds, as on the
// Linux console; a bright background is shown by the nearest dark one.
enum class ColourDepth { k16, k16Ink8Paper, k256, kTrueColour };

// What the environment and the terminfo entry say. `terminfo_rgb` is the entry's RGB (or
// tmux's Tc) flag, `terminfo_colours` its colour count and `terminfo_cursor_addressing`
// whether it can place the cursor (cup); none when the entry could not be read (or has no
// count).
struct TerminalAnnouncement {
  std::string colorterm;  // $COLORTERM
  std::string term;       // $TERM
  std::optional<bool> terminfo_rgb;
  std::optional<int> terminfo_colours;
  std::optional<bool> terminfo_cursor_addressing = {};
};

// A forced depth wins; otherwise truecolour when COLORTERM says "truecolor" or "24bit", the
// terminfo entry has RGB or the TERM name ends in "-direct"; 16 colours with dark
// backgrounds on the Linux console; then the terminfo entry's colour count (256 or more:
// 256 colours, fewer: 16); without an entry, 16 colours for VT terminals and dumb ones and
// 256 colours for everything else.
ColourDepth DetectColourDepth(const TerminalAnnouncement& announced, std::optional<ColourDepth> forced = {});

// The announcement of the terminal the process runs in: the environment, and the RGB or Tc
// flag, the colour count and the cursor addressing of $TERM's terminfo entry.
TerminalAnnouncement AnnouncementFromEnvironment();

// "16", "256" or "24" (also "truecolor") as a depth; none for anything else.
std::optional<ColourDepth> ParseColourDepth(std::string_view text);

}  // namespace frontends::terminal
