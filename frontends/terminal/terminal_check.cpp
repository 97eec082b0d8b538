/*
 * Tests the two descriptors before TERM and returns the first reason found, or an empty string
 * when none applies.
 */
#include "frontends/terminal/terminal_check.h"

namespace frontends::terminal {

std::string WhyNoScreen(bool input_is_terminal, bool output_is_terminal, const TerminalAnnouncement& announced) {
  const std::string instead = "; use --window or --headless";
  if (!input_is_terminal) return "standard input is not a terminal" + instead;
  if (!output_is_terminal) return "standard output is not a terminal" + instead;
  if (announced.term.empty()) return "TERM is not set, so the kind of terminal is unknown" + instead;
  // An exact false refuses the terminal; a TERM that terminfo does not know gets past this test.
  if (announced.term == "dumb" || announced.terminfo_cursor_addressing == false)
    return "the terminal (TERM=" + announced.term + ") cannot place the cursor" + instead;
  return {};
}

}  // namespace frontends::terminal
