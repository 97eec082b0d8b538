// The issue's pictures read from its pictures folder and checked.
#include "tools/commands/issue_pictures.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tools/ans2pic/picture_rules.h"
#include "tools/ans2pic/picture_source.h"
#include "tools/issue/issue_words.h"

namespace tools {

// The name must be one that FindRules knows, since its result is used without a test. The labels
// are the entries' normal texts in menu order, and they replace those in the picture's rules
// before the conversion.
ans2pic::ReadResult ConvertIssuePicture(std::string_view name, std::string_view ans,
                                        const std::array<shell::IssueMenuText, 7>& menu) {
  std::vector<std::string> labels;
  for (const shell::IssueMenuText& entry : menu) labels.push_back(entry.normal);
  return ans2pic::ConvertPicture(ans2pic::WithMenuLabels(*ans2pic::FindRules(name), labels), ans);
}

screen::ScreenPicture ScreenPictureOf(const ans2pic::Canvas& canvas) {
  screen::ScreenPicture picture;
  const auto bytes = ans2pic::PictureBytes(canvas);
  // The length copied is that of the source, so PictureBytes must never give more than
  // picture.bytes holds.
  std::memcpy(picture.bytes.data(), bytes.data(), bytes.size());
  return picture;
}

namespace {
// The files of the pictures folder by name, hidden ones left out; none when it cannot be read.
std::vector<std::filesystem::path> PictureFiles(const std::filesystem::path& folder) {
  std::error_code error;
  std::vector<std::filesystem::path> files;
  // A folder that is missing sets the error and ends the loop at once, so an issue without
  // pictures gives an empty list and no fault.
  for (auto it = std::filesystem::directory_iterator(folder, error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::filesystem::directory_entry& entry = *it;
    if (!entry.path().filename().string().starts_with('.')) files.push_back(entry.path());
  }
  // Sorting keeps the faults in the same order from run to run.
  std::sort(files.begin(), files.end());
  return files;
}
}  // namespace

IssuePicturesRead ReadIssuePictures(const std::filesystem::path& directory,
                                    const std::array<shell::IssueMenuText, 7>& menu) {
  IssuePicturesRead read;
  const std::filesystem::path folder = directory / kPicturesFolder;
  std::error_code error;
  for (const std::filesystem::path& path : PictureFiles(folder)) {
    const std::string shown = (std::filesystem::path(kPicturesFolder) / path.filename()).string();
    const std::optional<size_t> index = screen::PictureIndex(path.stem().string());
    // The extension must be ".ans" in lower case; any other file that is not hidden is a fault, so
    // a misspelt name is told and not passed over.
    if (!index || path.extension() != ".ans") {
      std::string names;
      for (const std::string_view name : screen::kPictureNames)
        names += (names.empty() ? "" : ", ") + std::string(name);
      read.faults.push_back(shown + ": not one of the nine pictures; their files are NAME.ans for " + names);
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Opening a folder as a stream can succeed on Linux, so a folder named like a picture is
    // caught by the test for a regular file.
    if (!in || !std::filesystem::is_regular_file(path, error)) {
      read.faults.push_back(shown + ": cannot be read");
      continue;
    }
    const ans2pic::ReadResult converted = ConvertIssuePicture(screen::kPictureNames[*index], bytes.str(), menu);
    for (const ans2pic::Problem& problem : converted.problems)
      read.faults.push_back(ans2pic::ProblemLine(shown, problem));
    // A picture with problems leaves its slot empty. For the main menu picture this means that the
    // check after the loop runs too.
    if (converted.problems.empty()) read.pictures[*index] = ScreenPictureOf(converted.canvas);
  }
  // Without a main menu picture of its own, the issue's entries are drawn over the labels of
  // the magazine's own, which must then be the same.
  const size_t main_menu = *screen::PictureIndex("MainMenuPicture");
  if (!read.pictures[main_menu]) {
    const screen::ScreenPicture& own = *screen::AllPictures()[main_menu].picture;
    ans2pic::Canvas canvas;
    // The picture's bytes lie in pairs, one pair to a cell: cell 3 is made of bytes 6 and 7.
    for (size_t i = 0; i < canvas.cells.size(); ++i) canvas.cells[i] = {own.Cells()[2 * i], own.Cells()[2 * i + 1]};
    std::vector<std::string> labels;
    for (const shell::IssueMenuText& entry : menu) labels.push_back(entry.normal);
    const std::vector<ans2pic::Problem> problems =
        ans2pic::CheckPicture(ans2pic::WithMenuLabels(*ans2pic::FindRules("MainMenuPicture"), labels), canvas);
    if (!problems.empty()) {
      // Only the first problem is quoted, and it is told as a fault of issue.txt because the
      // labels come from there.
      read.faults.push_back(std::string(kIssueWordsFile) +
                            ": its menu entries are not the labels the magazine's own main menu picture carries (" +
                            ans2pic::ProblemLine("MainMenuPicture", problems[0]) + "); draw them in " +
                            (std::filesystem::path(kPicturesFolder) / "MainMenuPicture.ans").string());
    }
  }
  return read;
}

}  // namespace tools
