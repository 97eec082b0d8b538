// The nine pictures by name.
#include <array>

#include "screen/pictures/pictures.h"

namespace screen {
namespace {

// Each entry holds the address of an element inside one of the three sets, so nothing is copied.
constexpr std::array<NamedPicture, 9> kNamedPictures = {{
    {"TitlePicture", &TitlePicture},
    {"IntroLogoPicture", &IntroLogoPicture},
    {"MainMenuPicture", &MainMenuPicture},
    {"SectionMenuPicture", &SectionMenuPicture},
    {"ArticlePicture", &ArticlePicture},
    {"HelpPicture", &HelpPicture},
    {"PausePicture", &PausePicture},
    {"SoundSetupPicture", &SoundSetupPicture},
    {"ExitPicture", &ExitPicture},
}};

}  // namespace

std::span<const NamedPicture> AllPictures() { return kNamedPictures; }

// Scans in table order for an exact, case-sensitive match. The pointer refers to a picture of
// static lifetime, so callers must not free it.
const ScreenPicture* FindPicture(std::string_view name) {
  for (const NamedPicture& named : kNamedPictures) {
    if (named.name == name) return named.picture;
  }
  return nullptr;
}

}  // namespace screen
