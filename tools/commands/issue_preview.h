// What an author sees of an issue without running it: an item's first page or a picture as
// the magazine shows it, drawn from the sources, and a contact sheet of every picture
// and every item's first page.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "frontends/vga_renderer.h"

namespace tools {

struct Preview {
  frontends::Image image;
  std::vector<std::string> faults;  // nothing drawn when there is any
};

// `source`: the directory (the contact sheet), an item file listed in its
// contents.txt (its first page in the article viewer), or a picture's .ans named after the
// picture it is (pictures/MainMenuPicture.ans). The directory of an item or a picture
// is the nearest one above it that holds contents.txt or issue.txt.
Preview PreviewSource(const std::filesystem::path& source);

}  // namespace tools
