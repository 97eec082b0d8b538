// The nine pictures by name, and the one shown of each: the issue's or the program's own.
#include <array>

#include "platform/runtime/program_image.h"
#include "screen/pictures/pictures.h"

namespace screen {

IssuePicturesState issue_pictures;
namespace {
// Exists for the call to ModuleState on the issue's pictures; nothing reads the bool.
[[maybe_unused]] const bool issue_pictures_in_image = platform::ModuleState(issue_pictures);

// The order is that of kPictureNames, while the sets are ordered differently. A place here is also
// the index into issue_pictures, so moving an entry would pair a picture with another one's
// replacement.
constexpr std::array<NamedPicture, kPictureCount> kNamedPictures = {{
    {kPictureNames[0], &kShellSet[0]},
    {kPictureNames[1], &kSetupSet[3]},
    {kPictureNames[2], &kShellSet[1]},
    {kPictureNames[3], &kShellSet[2]},
    {kPictureNames[4], &kShellSet[3]},
    {kPictureNames[5], &kSetupSet[2]},
    {kPictureNames[6], &kSetupSet[1]},
    {kPictureNames[7], &kSetupSet[0]},
    {kPictureNames[8], &kExitSet[0]},
}};

}  // namespace

std::span<const NamedPicture> AllPictures() { return kNamedPictures; }

std::optional<size_t> PictureIndex(std::string_view name) {
  for (size_t i = 0; i < kNamedPictures.size(); ++i) {
    // The whole name must match, case included.
    if (kNamedPictures[i].name == name) return i;
  }
  return std::nullopt;
}

const ScreenPicture* FindPicture(std::string_view name) {
  const std::optional<size_t> index = PictureIndex(name);
  // Gives the program's own picture even where the issue has replaced it; ShownPicture is the one
  // that looks at the issue.
  return index ? kNamedPictures[*index].picture : nullptr;
}

const ScreenPicture& ShownPicture(size_t index) {
  // The index is not checked and must be below kPictureCount. The reference returned may point
  // into this optional, so it lasts only until that entry is replaced or emptied.
  const std::optional<ScreenPicture>& issue = issue_pictures.pictures[index];
  return issue ? *issue : *kNamedPictures[index].picture;
}

// The numbers here and below are places in kPictureNames and must change along with it.
const ScreenPicture& TitlePicture() { return ShownPicture(0); }
const ScreenPicture& IntroLogoPicture() { return ShownPicture(1); }
const ScreenPicture& MainMenuPicture() { return ShownPicture(2); }
const ScreenPicture& SectionMenuPicture() { return ShownPicture(3); }
const ScreenPicture& ArticlePicture() { return ShownPicture(4); }
const ScreenPicture& HelpPicture() { return ShownPicture(5); }
const ScreenPicture& PausePicture() { return ShownPicture(6); }
const ScreenPicture& SoundSetupPicture() { return ShownPicture(7); }
const ScreenPicture& ExitPicture() { return ShownPicture(8); }

}  // namespace screen
