// molvane2-tool preview SOURCE OUT.png: an item's first page or a picture as the magazine
// shows it, or a contact sheet of a whole issue, drawn from the sources.
#include <iostream>

#include "frontends/png_writer.h"
#include "tools/commands/commands.h"
#include "tools/commands/issue_preview.h"

namespace tools {

int RunPreviewCommand(int argc, char** argv) {
  if (argc != 3) return CommandLineError("preview", "takes an issue's directory, item file or picture, and a PNG file");
  const Preview preview = PreviewSource(argv[1]);
  for (const std::string& fault : preview.faults) std::cerr << fault << (fault.ends_with('\n') ? "" : "\n");
  if (!preview.faults.empty()) {
    std::cerr << CommandPrefix("preview") << "nothing drawn; " << argv[2] << " is left as it was\n";
    return 1;
  }
  std::string error;
  if (!frontends::WritePng(argv[2], preview.image, &error)) {
    std::cerr << CommandPrefix("preview") << "cannot write " << argv[2] << ": " << error << "\n";
    return 1;
  }
  std::cout << CommandPrefix("preview") << argv[2] << ": " << preview.image.width << "x" << preview.image.height
            << "\n";
  return 0;
}

}  // namespace tools
