// The screenshots a reader takes with F12 in the terminal or the window: a PNG of the screen
// as the headless `shot` makes it, named after the local time, in the directory chosen.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/machine.h"

namespace frontends {

// A new, empty file made under a free name, open for writing; closed when it goes.
class ClaimedFile {
 public:
  ClaimedFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  ClaimedFile(ClaimedFile&& other) noexcept : path_(std::move(other.path_)), fd_(other.Release()) {}
  ClaimedFile& operator=(ClaimedFile&&) = delete;
  ~ClaimedFile();
  const std::string& path() const { return path_; }
  // The descriptor, which the caller now closes.
  int Release() { return std::exchange(fd_, -1); }

 private:
  std::string path_;
  int fd_;
};

class Screenshots {
 public:
  // `directory` empty: the current directory.
  explicit Screenshots(std::string directory) : directory_(std::move(directory)) {}
  // Writes the machine's screen now into a new file, molvane2-YYYYMMDD-HHMMSS.png (with -2,
  // -3, ... when that is taken); an existing file is never replaced. Returns a short note
  // for the reader to see at once: "saved NAME.png", or that none could be saved.
  std::string Take(const platform::Machine& machine) {
    auto file = Claim();
    return file ? Write(std::move(*file), machine) : "no screenshot saved: " + claim_error_;
  }
  // Take's two steps. Claim makes the new file with O_EXCL (none, and a note, when no name
  // is free); Write writes the picture through that very descriptor, never through the
  // name, so a file put at the name in between is left alone (the shot is then lost, and
  // the note says so). Write returns Take's note.
  std::optional<ClaimedFile> Claim();
  std::string Write(ClaimedFile file, const platform::Machine& machine);

  // One line per shot taken: the file written, or why none was.
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  std::string directory_;
  std::vector<std::string> notes_;
  std::string claim_error_;  // why the last Claim found no name
};

}  // namespace frontends
