// One of the nine pictures on the bound machine, shown as the magazine shows it.
#pragma once

#include <string_view>

#include "screen/pictures/pictures.h"

namespace tools {

// Sets the picture's text mode (80x25 colour; 80x28 for SectionMenuPicture), hides the
// cursor and copies the picture at row 1 with the page cleared.
void ShowPictureAsTheMagazineDoes(std::string_view name, const screen::ScreenPicture& picture);

}  // namespace tools
