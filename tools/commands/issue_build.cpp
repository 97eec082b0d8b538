/*
 * Turns an issue's sources into its issue file, magazine file and music module. BuildIssue takes
 * them in that order and goes on to the music even when an earlier step failed, so one run can
 * report faults from several steps. The issue file and the magazine file follow one pattern: a
 * ReplacingFile takes the new bytes, they are read back from file.written(), and Commit comes only
 * after they pass. Packing depends on the global shell::issue, which UseIssueWords must set before
 * PackSources and CheckMagazine run.
 */
#include "tools/commands/issue_build.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "music/kit.h"
#include "music/module_format/loader.h"
#include "platform/platform.h"
#include "platform/served_machine.h"
#include "shell/issue.h"
#include "soundsetup/sound_card_config.h"
#include "tools/commands/commands.h"
#include "tools/commands/issue_pictures.h"
#include "tools/issue/issue_sources.h"
#include "tools/issue/issue_words.h"
#include "tools/issue/magazine_check.h"
#include "tools/issue/model_read.h"
#include "tools/issue/output_file.h"
#include "tools/music/module_errors.h"

namespace tools {

namespace {

// The module loaded as the magazine loads it, here with no sound card: the loader's error
// code, 0 when it loads.
uint16_t LoadAsTheMagazine(const std::filesystem::path& module) {
  // A bare file name has an empty parent path, which becomes "."; the module is then asked for by
  // its file name alone, within that directory.
  platform::ServedMachine machine(module.parent_path().empty() ? "." : module.parent_path().string());
  const soundsetup::SoundCardConfig no_card;
  if (music::KitInit(no_card)) return music::kModuleNoCardMemory;
  music::MusicModule* loaded = music::LoadModule(module.filename().string(), 0);
  // The code is taken before FreeModule and KitDone run, and only when no module came back, so a
  // value left in ModuleError does not count against a module that loaded.
  const uint16_t error = loaded == nullptr ? music::loader.ModuleError : 0;
  music::FreeModule(loaded);
  music::KitDone();
  return error;
}
// Says why the magazine file is not replaced: the sources' faults and the problems of what
// the magazine would read. False, for the caller to return.
bool Refused(const PackedIssue& packed, size_t problems, const std::filesystem::path& magazine,
             std::string_view command, std::ostream& err) {
  err << CommandPrefix(command) << "refused: ";
  // The total includes faults that were counted but not listed. With 20 listed, 5 untold and 1
  // problem the line reads "25 faults in the sources (20 told) and 1 problem in what the magazine
  // would read".
  const size_t faults = packed.faults.size() + packed.untold_faults;
  if (faults > 0)
    err << faults << (faults == 1 ? " fault" : " faults") << " in the sources"
        << (packed.untold_faults > 0 ? " (" + std::to_string(packed.faults.size()) + " told)" : "")
        << (problems > 0 ? " and " : "");
  if (problems > 0) err << problems << (problems == 1 ? " problem" : " problems") << " in what the magazine would read";
  err << "; " << magazine.string() << " is left as it was\n";
  return false;
}

}  // namespace

IssueSourcesRead ReadIssueSources(const std::filesystem::path& directory) {
  IssueSourcesRead read;
  IssueWordsRead words = ReadIssueWords(directory);
  read.faults = std::move(words.faults);
  read.data.words = std::move(words.words);
  const shell::IssueWords own = shell::OwnWords();
  // The pictures are checked against the menu the issue will show, so the words have to be read
  // first. Faults in the words do not stop this, and both lists are returned together.
  IssuePicturesRead pictures = ReadIssuePictures(directory, read.data.words ? read.data.words->menu : own.menu);
  read.data.pictures = pictures.pictures;
  read.faults.insert(read.faults.end(), pictures.faults.begin(), pictures.faults.end());
  return read;
}

bool UseIssueWords(const std::filesystem::path& sources, std::string_view command, std::ostream& err) {
  const IssueWordsRead words = ReadIssueWords(sources);
  for (const std::string& fault : words.faults) err << fault << "\n";
  if (!words.faults.empty()) {
    err << CommandPrefix(command) << (sources / kIssueWordsFile).string() << " has faults; nothing is packed\n";
    return false;
  }
  // The state is cleared first, so an issue without issue.txt goes by the program's own words and
  // not by those of an issue used earlier in the same process. Faults return above, before
  // shell::issue is touched.
  shell::issue = shell::IssueState{};
  if (words.words) shell::UseIssue(shell::IssueData{words.words, {}});
  return true;
}

bool BuildIssueFile(const std::filesystem::path& sources, const std::filesystem::path& target, std::string_view command,
                    std::ostream& out, std::ostream& err) {
  const IssueSourcesRead read = ReadIssueSources(sources);
  for (const std::string& fault : read.faults) err << fault << "\n";
  if (!read.faults.empty()) {
    err << CommandPrefix(command) << read.faults.size() << (read.faults.size() == 1 ? " fault" : " faults") << "; "
        << target.string() << " is left as it was\n";
    return false;
  }
  ReplacingFile file(target, shell::IssueFileBytes(read.data));
  if (file.error()) {
    err << CommandPrefix(command) << *file.error() << "\n";
    return false;
  }
  // What was written read back as the magazine reads it at start.
  std::ifstream in(file.written(), std::ios::binary);
  // The bytes come from the file just written, not from memory, so the parse below also covers the
  // writing itself.
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string fault;
  // Commit is reached only when the parse succeeds. In the message, a filled fault is the parser's
  // reason; an empty one means that Commit failed and file.error() has the reason.
  if (!shell::ParseIssueFile(bytes, fault) || !file.Commit()) {
    err << CommandPrefix(command) << target.string() << ": " << (fault.empty() ? *file.error() : fault) << "\n";
    return false;
  }
  const auto pictures = std::count_if(read.data.pictures.begin(), read.data.pictures.end(),
                                      [](const auto& picture) { return picture.has_value(); });
  const shell::IssueWords words = read.data.words ? *read.data.words : shell::OwnWords();
  out << CommandPrefix(command) << target.string() << ": " << shell::IssueTitle(words.magazine_name, words.issue_number)
      << (read.data.words ? "" : " (the program's own words)") << ", " << pictures
      << (pictures == 1 ? " picture" : " pictures") << " of its own\n";
  return true;
}

bool PackMagazineFile(const std::filesystem::path& sources, const std::filesystem::path& magazine,
                      std::string_view command, std::ostream& out, std::ostream& err) {
  // This must come before PackSources, since the section table and menu it sets are what both the
  // packing and the check go by.
  if (!UseIssueWords(sources, command, err)) return false;
  const PackedIssue packed = PackSources(sources);
  for (const std::string& fault : packed.faults) err << fault << "\n";
  const auto refused = [&](size_t problems) { return Refused(packed, problems, magazine, command, err); };
  // A source that cannot be taken at all stops the packing: nothing is written.
  if (packed.stopped) return refused(0);
  ReplacingFile file(magazine, packed.bytes);
  if (file.error()) {
    err << CommandPrefix(command) << *file.error() << "\n";
    return false;
  }
  // The check reads what was written, as the magazine will, and tells each problem at the
  // source line that the file's line came from, with the faults of the sources in one pass.
  std::vector<tools::MagazineProblem> problems;
  // The check runs on the new file before Commit, while the old magazine file is still in place.
  const bool read = ReadAsTheMagazine(file.written(), [&](platform::TextFile& text) {
    platform::Reset(text);
    problems = tools::CheckMagazine(text);
    platform::Close(text);
  });
  if (!read) {
    err << CommandPrefix(command) << "cannot read back " << file.written().string() << "\n";
    return false;
  }
  size_t notes = 0;
  for (const tools::MagazineProblem& problem : problems) {
    const size_t line = std::clamp<size_t>(static_cast<size_t>(problem.line), 1, packed.origins.size()) - 1;
    const std::string at = packed.origins[line].file + ":" + std::to_string(packed.origins[line].line) + ": ";
    // A finding the sources keep as it was (unpack lists those of the file it unpacked) is a note.
    const bool kept = !problem.note && KeptAsItWas(packed, at + problem.message);
    // The text looked up in KeptAsItWas holds the source's file and line as well as the message,
    // so the same finding at another line is not excused.
    err << at << (kept ? "note: kept as it was: " + problem.message : tools::Told(problem)) << "\n";
    notes += problem.note || kept ? 1 : 0;
  }
  // Notes alone do not stop the build: 5 findings with 2 notes are refused as 3 problems, while 2
  // findings that are both notes pass if the sources have no faults.
  if (!packed.faults.empty() || problems.size() > notes) return refused(problems.size() - notes);
  if (!file.Commit()) {
    err << CommandPrefix(command) << *file.error() << "\n";
    return false;
  }
  out << CommandPrefix(command) << magazine.string() << ": " << packed.sections << " sections, " << packed.items
      << " items, " << packed.bytes.size() << " bytes, checked: " << tools::Counted(0, notes) << "\n";
  return true;
}

std::optional<std::filesystem::path> MusicSource(const std::filesystem::path& directory, std::string& fault) {
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    const std::string extension = Lowered(entry.path().extension().string());
    // The extension is compared in lower case, so TUNE.MOD counts, and a folder with such a name
    // does not.
    if ((extension == ".mod" || extension == ".score") && entry.is_regular_file(error)) found.push_back(entry.path());
  }
  if (found.size() == 1) return found[0];
  // Sorted only for the message below, because the order of a directory listing is unspecified.
  std::sort(found.begin(), found.end());
  if (found.empty()) {
    fault = (directory / "").string() +
            ": no music; put the issue's tune here as one .mod file (4 channels, "
            "ProTracker) or one .score file";
  } else {
    fault = (directory / "").string() + ": more than one tune (";
    for (size_t i = 0; i < found.size(); ++i) fault += (i ? ", " : "") + found[i].filename().string();
    fault += "); keep one .mod or .score file";
  }
  return std::nullopt;
}

bool BuildIssue(const std::filesystem::path& directory, std::ostream& out, std::ostream& err) {
  const bool issue_file = BuildIssueFile(directory, directory / shell::kIssueFileName, "build", out, err);
  // The text is checked against issue.txt's sections: with faults there (told just now), it
  // waits until they are mended.
  const bool words = ReadIssueWords(directory).faults.empty();
  // The words are read again by themselves because BuildIssueFile also fails on picture faults,
  // and those need not keep the text from being packed and checked.
  if (!words)
    err << CommandPrefix("build") << (directory / kMagazineFile).string()
        << " is left as it was until issue.txt, which gives its sections, is mended\n";
  // issue_file stands last so that packing still runs when only the pictures are at fault; the
  // result is false all the same.
  const bool magazine = words && PackMagazineFile(directory, directory / kMagazineFile, "build", out, err) &&
                        issue_file;
  std::string fault;
  const std::optional<std::filesystem::path> music = MusicSource(directory, fault);
  if (!music) {
    err << CommandPrefix("build") << fault << "\n";
    return false;
  }
  // The music goes through its own command, which reports as that command does.
  const bool score = Lowered(music->extension().string()) == ".score";
  std::string name = score ? "compose" : "mod2dsm", source = music->string(),
              target = (directory / kModuleFile).string();
  // The commands take char**, so the names are held in strings of their own that outlive the call.
  char* argv[] = {name.data(), source.data(), target.data()};
  // The music commands write to the process's own output and not to these streams, so what is
  // pending goes out first to keep the messages in order.
  out.flush();
  err.flush();
  if ((score ? RunComposeCommand(3, argv) : RunMod2DsmCommand(3, argv)) != 0) return false;
  if (const uint16_t error = LoadAsTheMagazine(target)) {
    err << CommandPrefix("build") << target << ": the magazine cannot load it: " << ModuleErrorMeaning(error)
        << " (module error " << error << ")\n";
    return false;
  }
  // The music was good if this is reached, so the result rests on the two earlier files.
  return magazine;
}

}  // namespace tools
