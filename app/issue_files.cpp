/*
 * Decides which directory the issue is read from and where its settings are saved, then applies
 * both to a machine. PlacesOfThisProcess gathers the candidate paths, FindIssue checks them in
 * order and picks one, and UseIssue hands the result to the machine's DOS files before the run.
 * ReportIssueFiles belongs after it, when the failed saves are known.
 */
#include "app/issue_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "soundsetup/sound_config.h"

namespace app {

namespace fs = std::filesystem;

namespace {
bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// A path that is empty or doesn't exist makes the comparison fail, which counts as different.
bool SameDirectory(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(a, b, error);
}

// A relative XDG_CONFIG_HOME is passed over: "cfg" with a HOME of "/home/u" gives
// "/home/u/.config/molvane2". Empty when neither path is absolute.
std::string ConfigDirectory(const IssuePlaces& places) {
  if (IsAbsolute(places.config_home)) return places.config_home + "/molvane2";
  if (IsAbsolute(places.home)) return places.home + "/.config/molvane2";
  return {};
}

// Saves go beside the issue if it is writable, except in the installed data directory, which is
// avoided even when the user may write there. No value means there is nowhere to save.
std::optional<std::string> UserDirectory(const IssuePlaces& places, const std::string& issue) {
  if (access(issue.c_str(), W_OK) == 0 && !SameDirectory(issue, DataDirectoryOf(places.program))) return issue;
  std::string config = ConfigDirectory(places);
  if (config.empty()) return std::nullopt;
  return config;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  // Three names give "A, B and C", two give "A and B".
  for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

// What one directory holds of the issue's files.
struct DirectoryCheck {
  bool holds_any = false;  // an entry by one of the names, whatever it is
  std::string problem;     // what is wrong there; empty when it holds every file
};

DirectoryCheck Check(const std::string& directory) {
  DirectoryCheck check;
  std::vector<std::string> missing, problems;
  int listing_error = 0;
  for (std::string_view name : kIssueFiles) {
    const platform::pc::DosFiles::HostFile file = platform::pc::DosFiles::Examine(directory, name);
    if (file.path.empty()) {
      if (file.listing_error) listing_error = file.listing_error;
      missing.emplace_back(name);
      continue;
    }
    // Set before the entry is judged, so an unreadable file or a directory of that name still
    // marks this as the issue's place.
    check.holds_any = true;
    if (file.error) {
      problems.push_back(std::string(name) + " cannot be read: " + std::strerror(file.error));
    } else if (!file.regular) {
      problems.push_back(std::string(name) + " is not a regular file");
    }
  }
  // When the directory can't be listed, that one cause replaces the list of missing names. Either
  // goes in front of the problems of single files.
  if (listing_error == ENOENT || listing_error == ENOTDIR) {
    problems.insert(problems.begin(), "no such directory");
  } else if (listing_error) {
    problems.insert(problems.begin(), std::string("the directory cannot be read: ") + std::strerror(listing_error));
  } else if (!missing.empty()) {
    problems.insert(problems.begin(), Joined(missing) + " missing");
  }
  for (const std::string& problem : problems) check.problem += (check.problem.empty() ? "" : "; ") + problem;
  return check;
}
}  // namespace

std::string DataDirectoryOf(const std::string& program_directory) {
  if (program_directory.empty()) return {};
  // Folds "." and ".." by text alone, without asking the disk, so the directory needn't exist.
  return (fs::path(program_directory) / MOLVANE_DATA_FROM_PROGRAM).lexically_normal().string();
}

std::optional<IssueDirectories> FindIssue(const IssuePlaces& places, std::string* error) {
  std::vector<std::pair<std::string, const char*>> candidates;
  // A directory given by option is the only candidate: if it holds nothing of the issue, the
  // search fails instead of falling back.
  if (!places.option.empty()) {
    candidates.emplace_back(places.option, "--issue");
  } else {
    candidates.emplace_back(places.current, "the current directory");
    candidates.emplace_back(places.program, "the program's directory");
    candidates.emplace_back(DataDirectoryOf(places.program), "the installed data directory");
  }
  std::string looked;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const auto& [directory, what] = candidates[i];
    // Unknown places, left empty, are skipped, and so is a directory already met under an earlier
    // candidate, so the report names it once.
    bool seen = directory.empty();
    for (size_t j = 0; j < i; ++j) seen = seen || SameDirectory(candidates[j].first, directory);
    if (seen) continue;
    const DirectoryCheck check = Check(directory);
    if (!check.problem.empty()) looked += "\n  " + directory + " (" + what + "): " + check.problem;
    // The first directory with any of the files wins, even an incomplete one; a complete one
    // further down isn't considered. Its problems travel in `incomplete`, so the run can go on and
    // still report them.
    if (!check.holds_any) continue;
    IssueDirectories found{directory, UserDirectory(places, directory), ""};
    if (!check.problem.empty())
      found.incomplete = "the issue's directory " + directory + " is incomplete (" + check.problem +
                         "); looked in:" + looked;
    return found;
  }
  std::vector<std::string> files(kIssueFiles.begin(), kIssueFiles.end());
  *error = "the issue's files " + Joined(files) + " were not found; looked in:" + looked +
           "\nStart molvane2 with --issue DIR, or from the directory that holds them.";
  return std::nullopt;
}

IssuePlaces PlacesOfThisProcess(const std::string& option) {
  IssuePlaces places;
  std::error_code error;
  if (!option.empty()) places.option = fs::absolute(option, error).lexically_normal().string();
  places.current = fs::current_path(error).string();
  // The link leads to the program file itself, so starting it through a symbolic link elsewhere
  // still gives the directory where it really lies. On failure the place stays empty and FindIssue
  // skips it.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) places.program = program.parent_path().string();
  if (const char* v = std::getenv("XDG_CONFIG_HOME")) places.config_home = v;
  if (const char* v = std::getenv("HOME")) places.home = v;
  return places;
}

void UseIssue(platform::Machine& pc, const IssueDirectories& directories, SoundChoice sound) {
  pc.dos_files.SetDirectories(directories.issue, directories.user, {std::string(soundsetup::kSoundConfigFile)});
  if (sound == SoundChoice::kSetUpAgain) pc.dos_files.Hide(soundsetup::kSoundConfigFile);
  // The choice of no card is encoded as a configuration file in memory and given to the machine
  // under that file's name, so the magazine reads it the usual way.
  if (sound == SoundChoice::kNone) {
    soundsetup::SoundCardConfig none;
    none.CardType = soundsetup::CardNone;
    soundsetup::ApplyNoDeviceDefaults(none);
    const auto bytes = soundsetup::EncodeSoundConfig(none);
    pc.dos_files.StandIn(soundsetup::kSoundConfigFile, {bytes.begin(), bytes.end()});
  }
}

void ReportIssueFiles(const platform::Machine& pc, const IssueDirectories& directories) {
  if (!directories.incomplete.empty()) std::fprintf(stderr, "molvane2: %s\n", directories.incomplete.c_str());
  for (const auto& failure : pc.dos_files.save_failures()) {
    // An empty path means the save had no place to go, so the message names the conditions that
    // left none; otherwise it names the file that failed.
    const std::string what = failure.path.empty()
                                 ? ": " + failure.reason + " (" + directories.issue +
                                       " cannot be written, and neither XDG_CONFIG_HOME nor HOME is set)"
                                 : " as " + failure.path + ": " + failure.reason;
    std::fprintf(stderr, "molvane2: %s could not be saved%s; this run played with the settings chosen\n",
                 failure.name.c_str(), what.c_str());
  }
}

}  // namespace app
