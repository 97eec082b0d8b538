// Where a run finds the issue: the directory that holds the issue's files, searched in a
// fixed order, and the user's directory, where SOUND.CFG is read and written.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc/machine.h"

namespace app {

inline constexpr std::array<std::string_view, 2> kIssueFiles = {"Molvane2.Dat", "Molvane2.DSM"};

// What the search looks at; every path absolute, or empty when unknown.
struct IssuePlaces {
  std::string option;       // --issue DIR; when given, the only candidate
  std::string current;      // the current directory
  std::string program;      // the directory of the running program
  std::string config_home;  // $XDG_CONFIG_HOME
  std::string home;         // $HOME
};

struct IssueDirectories {
  std::string issue;  // holds the issue's files
  std::string user;   // SOUND.CFG lives here
};

// The installed data directory of a program in PREFIX/bin: PREFIX/share/molvane2.
std::string DataDirectoryOf(const std::string& program_directory);

// The first candidate that holds every issue file: --issue DIR when given, else the current
// directory, the program's directory and the installed data directory. The user's directory
// is the issue's when that is writable and not the installed data directory, else
// $XDG_CONFIG_HOME/molvane2 (when absolute) or $HOME/.config/molvane2, made when missing.
// None when no candidate holds them all; `error` then names the files and every directory
// looked in.
std::optional<IssueDirectories> FindIssue(const IssuePlaces& places, std::string* error);

// The places of this process; `option` is the --issue argument, made absolute.
IssuePlaces PlacesOfThisProcess(const std::string& option);

// How the sound card of this run is chosen.
enum class SoundChoice {
  kAsSetUp,     // SOUND.CFG as it is; the setup asks when there is none
  kSetUpAgain,  // SOUND.CFG is removed first, so the setup asks and writes it anew
  kNone,        // card None for this run; SOUND.CFG is neither read nor written
};

// Points the machine's DOS at the directories and applies the sound choice.
void UseIssue(platform::Machine& pc, const IssueDirectories& directories, SoundChoice sound);

}  // namespace app
