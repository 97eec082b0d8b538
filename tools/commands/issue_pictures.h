// The issue's pictures as its author draws them: pictures/NAME.ans in the issue's directory
// for any of the nine (pictures/MainMenuPicture.ans ...), each checked against the rules of
// its picture, the main menu's with the issue's own entry labels.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/pictures/pictures.h"
#include "shell/issue_file.h"
#include "tools/ans2pic/ans_reader.h"

namespace tools {

constexpr std::string_view kPicturesFolder = "pictures";

// One picture's .ans bytes read and checked as the picture `name`; the menu entries are the
// issue's (the labels the main menu picture carries).
ans2pic::ReadResult ConvertIssuePicture(std::string_view name, std::string_view ans,
                                        const std::array<shell::IssueMenuText, 7>& menu);
screen::ScreenPicture ScreenPictureOf(const ans2pic::Canvas& canvas);

struct IssuePicturesRead {
  std::array<std::optional<screen::ScreenPicture>, screen::kPictureCount> pictures{};
  std::vector<std::string> faults;  // "pictures/NAME.ans: row R, column C: reason"
};
// Every picture in the pictures folder of `directory`; a file there that is not one of the
// nine is a fault too, and so are menu entries that differ from the labels of the magazine's
// own main menu picture when the folder has none of its own.
IssuePicturesRead ReadIssuePictures(const std::filesystem::path& directory,
                                    const std::array<shell::IssueMenuText, 7>& menu);

}  // namespace tools
