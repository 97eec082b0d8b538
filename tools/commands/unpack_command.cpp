// molvane2-tool unpack FILE.Dat DIR: a magazine file as the text sources of an issue (the
// list of contents and one UTF-8 file per item), which pack gives back byte for byte.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>

#include "tools/commands/commands.h"
#include "tools/issue/issue_sources.h"

namespace tools {

// Reads the whole file, unpacks it in memory and writes only when that has succeeded, so a
// magazine with a fault leaves nothing in the target. Wrong usage gives 2, any other failure 1.
int RunUnpackCommand(int argc, char** argv) {
  if (argc != 3) return CommandLineError("unpack", "takes a magazine file and the directory to write its sources in");
  const std::string prefix = CommandPrefix("unpack");
  const std::filesystem::path source = argv[1], target = argv[2];
  std::error_code error;
  std::ifstream in(source, std::ios::binary);
  // Opening a directory as a stream can succeed on Linux and then read as empty, so the type is
  // checked too. The overload with an error code reports a missing path without throwing.
  if (!std::filesystem::is_regular_file(source, error) || !in) {
    std::cerr << prefix << "cannot read " << source.string() << "\n";
    return 1;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const tools::UnpackedIssue unpacked = tools::UnpackMagazine(bytes);
  if (unpacked.fault) {
    // Printed as FILE:LINE: MESSAGE without the tool's prefix, a form that editors can jump to.
    std::cerr << source.string() << ":" << unpacked.fault->line << ": " << unpacked.fault->message << "\n";
    return 1;
  }
  if (const auto problem = tools::WriteNewFiles(target, unpacked.files)) {
    std::cerr << prefix << *problem << "\n";
    return 1;
  }
  // The files are the list of contents, one per item, and the rest: 8 files with 5 items leave 2
  // others. The subtraction is unsigned, so it relies on the list and every item being among the
  // files.
  const size_t others = unpacked.files.size() - 1 - static_cast<size_t>(unpacked.items);
  std::cout << prefix << unpacked.items << (unpacked.items == 1 ? " item" : " items")
            << (others > 0 ? " and " + std::to_string(others) + (others == 1 ? " file" : " files") +
                                 " of what lies outside them"
                           : "")
            << " written to " << target.string() << " (list: " << (target / tools::kContentsFile).string() << ")\n";
  return 0;
}

}  // namespace tools
