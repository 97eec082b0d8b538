// molvane2-tool check FILE.Dat: a magazine file checked against the section table.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/bound_machine.h"
#include "platform/pc/clock.h"
#include "platform/runtime/console.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "platform/runtime/text_file.h"
#include "tools/magazine_check.h"
#include "tools/commands.h"

namespace {

constexpr int kExitUnreadable = 2;

// The file is read as the magazine reads it: through the model's text files, which name
// files in the current directory, so its directory is made the current one meanwhile.
bool CheckThroughTextFile(const std::filesystem::path& path, std::vector<shell::MagazineProblem>& problems) {
  std::error_code error;
  const std::filesystem::path previous = std::filesystem::current_path(error);
  if (error) return false;
  const std::filesystem::path directory = path.parent_path();
  if (!directory.empty()) std::filesystem::current_path(directory, error);
  if (error) return false;

  // A machine of its own for the one read; nothing of the model is used after it.
  platform::VirtualClock clock;
  platform::Machine pc{clock};
  platform::Bind(pc);
  platform::TextFile file;
  platform::Assign(file, path.filename().string());
  // An I/O error ends the model's program with a run-time error, as it would the magazine.
  const int exit_code = platform::RunProgram([&] {
    platform::Reset(file);
    problems = shell::CheckMagazine(file);
    platform::Close(file);
  });
  std::filesystem::current_path(previous, error);
  return exit_code == 0;
}

}  // namespace

int RunCheckCommand(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: molvane2-tool check FILE.Dat\n";
    return kExitUnreadable;
  }
  const std::filesystem::path path = argv[1];
  std::error_code error;
  std::vector<shell::MagazineProblem> problems;
  if (!std::filesystem::is_regular_file(path, error) || !CheckThroughTextFile(path, problems)) {
    std::cerr << "molvane2-tool check: cannot read " << argv[1] << "\n";
    return kExitUnreadable;
  }
  return shell::WriteCheckReport(std::cout, argv[1], problems);
}
