// The screenshots a reader takes with F12 in the terminal or the window: a PNG of the screen
// as the headless `shot` makes it, named after the local time, in the directory chosen.
#pragma once

#include <string>
#include <vector>

#include "platform/pc/machine.h"

namespace frontends {

class Screenshots {
 public:
  // `directory` empty: the current directory.
  explicit Screenshots(std::string directory) : directory_(std::move(directory)) {}
  // Writes the machine's screen now into a new file, molvane2-YYYYMMDD-HHMMSS.png (with -2,
  // -3, ... when that is taken); an existing file is never replaced. Returns a short note
  // for the reader to see at once: "saved NAME.png", or that none could be saved.
  std::string Take(const platform::Machine& machine);
  // One line per shot taken: the file written, or why none was.
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  std::string directory_;
  std::vector<std::string> notes_;
};

}  // namespace frontends
