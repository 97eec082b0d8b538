// molvane2-tool picture NAME FILE.png: shows the picture on a fresh machine the way the
// magazine does (80x25 colour text mode, or the 80x28 mode for the section menu; copied
// at row 1 with the page cleared; cursor hidden) and writes the screen as a PNG.
#include <iostream>
#include <string>
#include <string_view>

#include "frontends/png_writer.h"
#include "frontends/vga_renderer.h"
#include "platform/platform.h"
#include "platform/served_machine.h"
#include "screen/pictures/pictures.h"
#include "screen/text_screen.h"
#include "tools/commands/commands.h"
#include "tools/commands/picture_view.h"

namespace tools {

void ShowPictureAsTheMagazineDoes(std::string_view name, const screen::ScreenPicture& picture) {
  if (name == "SectionMenuPicture") {
    screen::SetTextMode80x28();
  } else {
    platform::bios::SetVideoMode(3);
  }
  screen::HideCursor();
  screen::ShowPicture(picture, 1, 1);
}

int RunPictureCommand(int argc, char** argv) {
  if (argc != 3) return CommandLineError("picture", "takes a picture's name and the PNG file to write");
  const std::string_view name = argv[1];
  const screen::ScreenPicture* picture = screen::FindPicture(name);
  if (picture == nullptr) return CommandLineError("picture", "no picture named \"" + std::string(name) + "\"");

  platform::ServedMachine machine;
  ShowPictureAsTheMagazineDoes(name, *picture);

  std::string error;
  if (!frontends::WritePng(argv[2], frontends::RenderScreen(machine.pc), &error)) {
    std::cerr << CommandPrefix("picture") << "cannot write " << argv[2] << ": " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tools
