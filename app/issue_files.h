// Where a run finds the issue: the directory that holds the issue's files, searched in a
// fixed order, and the user's directory, where SOUND.CFG is read and saved.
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
  std::string issue;                // holds the issue's files, or one of them
  std::optional<std::string> user;  // SOUND.CFG lives here; none when there is no place for it
  std::string incomplete;           // what the issue's directory lacks and where the search looked
};

// The installed data directory of a program in PREFIX/bin: PREFIX/share/molvane2.
std::string DataDirectoryOf(const std::string& program_directory);

// The issue's directory: --issue DIR when given, else the first of the current directory, the
// program's directory and the installed data directory that holds Molvane2.Dat or
// Molvane2.DSM; a file it lacks then meets the magazine's own failure when the magazine opens
// it. The user's directory is the issue's when that is writable and not the installed data
// directory, else $XDG_CONFIG_HOME/molvane2 (when absolute) or $HOME/.config/molvane2, made
// when SOUND.CFG is first saved. None when no candidate holds either file; `error` then
// names every directory looked in and why it was passed over.
std::optional<IssueDirectories> FindIssue(const IssuePlaces& places, std::string* error);

// The places of this process; `option` is the --issue argument, made absolute.
IssuePlaces PlacesOfThisProcess(const std::string& option);

// How the sound card of this run is chosen.
enum class SoundChoice {
  kAsSetUp,     // SOUND.CFG as it is; the setup asks when there is none
  kSetUpAgain,  // SOUND.CFG reads as missing, so the setup asks; it is replaced when saved
  kNone,        // card None for this run; SOUND.CFG is neither read nor written
};

// Points the machine's DOS at the directories and applies the sound choice.
void UseIssue(platform::Machine& pc, const IssueDirectories& directories, SoundChoice sound);

// Once the terminal is the user's again, on stderr: the files the issue's directory lacks, and
// a SOUND.CFG that could not be saved, where and why.
void ReportIssueFiles(const platform::Machine& pc, const IssueDirectories& directories);

}  // namespace app
