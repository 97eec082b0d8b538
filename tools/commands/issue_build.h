// An issue's files made from its sources: the magazine file packed and then checked as the
// magazine reads it, and the music module compiled from a score or converted from a
// ProTracker module, each replacing the old file only when it is whole and sound.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "shell/issue_file.h"

namespace tools {

// The magazine file and the module the magazine opens in an issue's directory.
constexpr std::string_view kMagazineFile = "Molvane2.Dat";
constexpr std::string_view kModuleFile = "Molvane2.DSM";

// The issue's words and pictures from its sources (issue.txt and the pictures folder), each
// fault with its file and line; the program's own words where it has no issue.txt.
struct IssueSourcesRead {
  shell::IssueData data;
  std::vector<std::string> faults;
};
IssueSourcesRead ReadIssueSources(const std::filesystem::path& directory);

// The words of issue.txt in `sources` (or the program's own) made the section table and the
// menu that the pack and the check go by, as the magazine will; false, with the faults on
// `err`, when issue.txt has any.
bool UseIssueWords(const std::filesystem::path& sources, std::string_view command, std::ostream& err);

// The issue file `target` (Molvane2.Iss) made from the sources in `sources` and read back as
// the magazine reads it; true when it is sound. With neither issue.txt nor pictures it holds
// nothing, and the issue shows the program's own words and pictures.
bool BuildIssueFile(const std::filesystem::path& sources, const std::filesystem::path& target, std::string_view command,
                    std::ostream& out, std::ostream& err);

// Packs the sources of `sources` into `magazine` and checks the file written. Every fault and
// problem goes to `err` at its source line ("FILE:LINE: ..."), the summary to `out`; the old
// file stays when there is any.
bool PackMagazineFile(const std::filesystem::path& sources, const std::filesystem::path& magazine,
                      std::string_view command, std::ostream& out, std::ostream& err);

// The issue's music: its one .mod (a 4-channel ProTracker module) or .score file at the top of
// its directory; none, with the reason in `fault`, when there is none or more than one.
std::optional<std::filesystem::path> MusicSource(const std::filesystem::path& directory, std::string& fault);

// Molvane2.Iss, Molvane2.Dat and Molvane2.DSM in `directory`, made from its sources, and the
// module loaded back as the magazine loads it; true when all are sound.
bool BuildIssue(const std::filesystem::path& directory, std::ostream& out, std::ostream& err);

}  // namespace tools
