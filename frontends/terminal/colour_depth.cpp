/*
 * Chooses a colour depth from the environment and the terminfo entry of the terminal. Gathering
 * the facts is kept apart from ranking them, so DetectColourDepth depends on nothing but its
 * arguments. A depth parsed from text can be passed to it as the forced one.
 */
#include "frontends/terminal/colour_depth.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>

namespace frontends::terminal {
namespace {

bool EndsWith(std::string_view s, std::string_view tail) {
  // The size test comes first because the unsigned difference would wrap for a short string and
  // make substr throw.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}
bool StartsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// The RGB or Tc flag and the colour count of a terminfo entry, read through libtinfo.
void ReadTerminfo(TerminalAnnouncement& a) {
  if (a.term.empty()) return;
  int error = 0;
  // setupterm replaces the global cur_term, so the caller's terminal is kept and put back on both
  // paths.
  TERMINAL* saved = cur_term;
  // With an error pointer given, a failure is returned; with a null one, setupterm would print a
  // message and exit.
  if (setupterm(const_cast<char*>(a.term.c_str()), -1, &error) != OK) {
    set_curterm(saved);
    return;
  }
  a.terminfo_rgb = tigetflag(const_cast<char*>("RGB")) > 0 || tigetflag(const_cast<char*>("Tc")) > 0;
  const int colours = tigetnum(const_cast<char*>("colors"));
  // An absent count is negative and stays unset, which leaves the choice to the TERM name.
  if (colours > 0) a.terminfo_colours = colours;
  const char* cup = tigetstr(const_cast<char*>("cup"));
  a.terminfo_cursor_addressing = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  // set_curterm returns the entry just read, which is freed only once it is no longer current.
  TERMINAL* loaded = set_curterm(saved);
  del_curterm(loaded);
}

}  // namespace

ColourDepth DetectColourDepth(const TerminalAnnouncement& announced, std::optional<ColourDepth> forced) {
  if (forced) return *forced;
  if (announced.colorterm == "truecolor" || announced.colorterm == "24bit") return ColourDepth::kTrueColour;
  if (announced.terminfo_rgb.value_or(false) || EndsWith(announced.term, "-direct")) return ColourDepth::kTrueColour;
  const std::string_view term = announced.term;
  // Tested before the colour count, which could not express the limit on backgrounds.
  if (term == "linux") return ColourDepth::k16Ink8Paper;
  if (announced.terminfo_colours) return *announced.terminfo_colours >= 256 ? ColourDepth::k256 : ColourDepth::k16;
  if (term.empty() || term == "dumb" || term == "ansi" || term == "cons25" || StartsWith(term, "vt") ||
      EndsWith(term, "-16color")) {
    return ColourDepth::k16;
  }
  return ColourDepth::k256;
}

TerminalAnnouncement AnnouncementFromEnvironment() {
  TerminalAnnouncement a;
  if (const char* v = std::getenv("COLORTERM")) a.colorterm = v;
  if (const char* v = std::getenv("TERM")) a.term = v;
  ReadTerminfo(a);
  return a;
}

std::optional<ColourDepth> ParseColourDepth(std::string_view text) {
  if (text == "16") return ColourDepth::k16;
  if (text == "256") return ColourDepth::k256;
  if (text == "24" || text == "truecolor") return ColourDepth::kTrueColour;
  return std::nullopt;
}

}  // namespace frontends::terminal
