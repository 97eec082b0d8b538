/*
 * Finds the directory to read the issue from and the one for the user's settings, then gives both
 * to a machine. PlacesOfThisProcess gathers the process's surroundings, FindIssue chooses using
 * only those places and the disk, and UseIssue applies the choice. File system queries take an
 * error_code, so a missing path is an answer and not an exception.
 */
#include "app/issue_files.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "soundsetup/sound_config.h"

namespace app {

namespace fs = std::filesystem;

namespace {
// A relative path would change its meaning with the current directory, so such a setting is passed
// over.
bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// Compares what the paths lead to, so a symbolic link equals its target; a path that cannot be
// examined equals nothing.
bool SameDirectory(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(a, b, error);
}

std::string ConfigDirectory(const IssuePlaces& places) {
  if (IsAbsolute(places.config_home)) return places.config_home + "/molvane2";
  if (IsAbsolute(places.home)) return places.home + "/.config/molvane2";
  return {};
}

// The installed directory is turned down even when it is writable, as it may be for root, so that
// settings do not land among the installed files.
std::string UserDirectory(const IssuePlaces& places, const std::string& issue) {
  if (access(issue.c_str(), W_OK) == 0 && !SameDirectory(issue, DataDirectoryOf(places.program))) return issue;
  const std::string config = ConfigDirectory(places);
  std::error_code error;
  // create_directories returns false for a directory that already exists, so its result is dropped
  // and only `error` decides.
  if (config.empty() || (fs::create_directories(config, error), error)) return issue;  // writes are then refused
  return config;
}

// "" when the directory holds every issue file, else what is missing there.
std::string Missing(const std::string& directory) {
  std::error_code error;
  if (!fs::is_directory(directory, error)) return "no such directory";
  std::string missing;
  for (std::string_view name : kIssueFiles) {
    if (!platform::pc::DosFiles::FindFile(directory, name).empty()) continue;
    missing += (missing.empty() ? "" : " and ") + std::string(name);
  }
  return missing.empty() ? "" : missing + " missing";
}
}  // namespace

std::string DataDirectoryOf(const std::string& program_directory) {
  if (program_directory.empty()) return {};
  // The join and the folding of `..` work on the text alone; the directory need not exist.
  return (fs::path(program_directory) / MOLVANE_DATA_FROM_PROGRAM).lexically_normal().string();
}

std::optional<IssueDirectories> FindIssue(const IssuePlaces& places, std::string* error) {
  std::vector<std::pair<std::string, const char*>> candidates;
  // A wrong --issue must fail by itself and not quietly open an issue found elsewhere.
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
    // An empty path is an unknown place. Repeats are skipped too, so starting in the program's own
    // directory does not list it twice in the error.
    bool seen = directory.empty();
    for (size_t j = 0; j < i; ++j) seen = seen || SameDirectory(candidates[j].first, directory);
    if (seen) continue;
    const std::string missing = Missing(directory);
    if (missing.empty()) return IssueDirectories{directory, UserDirectory(places, directory)};
    looked += "\n  " + directory + " (" + what + "): " + missing;
  }
  std::string files;
  for (std::string_view name : kIssueFiles) files += (files.empty() ? "" : " and ") + std::string(name);
  *error = "the issue's files " + files + " were not found; looked in:" + looked +
           "\nStart molvane2 with --issue DIR, or from the directory that holds them.";
  return std::nullopt;
}

IssuePlaces PlacesOfThisProcess(const std::string& option) {
  IssuePlaces places;
  std::error_code error;
  // An empty option has to stay empty, because FindIssue takes a non-empty one as the only
  // candidate.
  if (!option.empty()) places.option = fs::absolute(option, error).lexically_normal().string();
  places.current = fs::current_path(error).string();
  // The link names the running binary itself, even when it was started through PATH or a symbolic
  // link. If it cannot be read, the program's place stays empty and is skipped.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) places.program = program.parent_path().string();
  if (const char* v = std::getenv("XDG_CONFIG_HOME")) places.config_home = v;
  if (const char* v = std::getenv("HOME")) places.home = v;
  return places;
}

void UseIssue(platform::Machine& pc, const IssueDirectories& directories, SoundChoice sound) {
  pc.dos_files.SetDirectories(directories.issue, directories.user);
  // The directories must be set before this, since the deletion goes through them.
  if (sound == SoundChoice::kSetUpAgain) pc.dos_files.Delete(soundsetup::kSoundConfigFile);
  if (sound == SoundChoice::kNone) {
    // The settings for card None are encoded under the file's own name, so the program receives
    // them in the form of a saved choice.
    soundsetup::SoundCardConfig none;
    none.CardType = soundsetup::CardNone;
    soundsetup::ApplyNoDeviceDefaults(none);
    const auto bytes = soundsetup::EncodeSoundConfig(none);
    pc.dos_files.StandIn(soundsetup::kSoundConfigFile, {bytes.begin(), bytes.end()});
  }
}

}  // namespace app
