// A served machine: bound while it lives, never leaving the binding on a machine that has
// gone, and its DOS finding files in the directory it serves.
#include "platform/served_machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "platform/dos/dos.h"
#include "platform/platform.h"
#include "platform/testing/scratch_directory.h"

namespace platform {
namespace {

// The earlier machine is destroyed after the later one was bound, so its destructor must leave the
// binding alone. ScreenMemory takes no machine, which makes the write show where the binding
// points.
TEST(ServedMachine, OneGoingLeavesAMachineBoundSinceBound) {
  auto earlier = std::make_unique<ServedMachine>();
  ServedMachine later;
  earlier.reset();
  ScreenMemory()[0] = 'M';
  EXPECT_EQ(later.pc.vga.memory[0], 'M') << "the services act on the machine bound last";
}

TEST(ServedMachine, DosOpensTheFilesOfTheDirectoryItServes) {
  const ScratchDirectory scratch;
  std::filesystem::create_directory(scratch.path() / "issue");
  // The temporary stream closes at the end of this statement, so the bytes are on disk before DOS
  // opens the file.
  std::ofstream(scratch.path() / "issue" / "NOTE.TXT") << "in the issue";
  struct Case {
    const char* name;
    std::optional<std::string> directory;
    bool found;
  };
  const Case cases[] = {
      {"the issue's directory served", (scratch.path() / "issue").string(), true},
      {"no directory given", std::nullopt, false},
  };
  for (const Case& c : cases) {
    // Lives for one pass, so the second case also shows that the directory served in the first
    // does not carry over.
    const std::unique_ptr<ServedMachine> served = c.directory ? std::make_unique<ServedMachine>(*c.directory)
                                                              : std::make_unique<ServedMachine>();
    const DosResult opened = dos::OpenFile("NOTE.TXT", DosOpenMode::kRead);
    EXPECT_EQ(opened.ok(), c.found) << c.name;
    if (!opened.ok()) continue;
    // Exactly the 12 characters of the text with no room for a NUL, hence the explicit length when
    // the string is built.
    char bytes[12] = {};
    EXPECT_EQ(dos::ReadFile(static_cast<uint16_t>(opened.value), bytes, sizeof bytes).value, sizeof bytes) << c.name;
    EXPECT_EQ(std::string(bytes, sizeof bytes), "in the issue") << c.name;
    dos::CloseFile(static_cast<uint16_t>(opened.value));
  }
}

}  // namespace
}  // namespace platform
