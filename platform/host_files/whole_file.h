// The one way a host file is replaced whole: the new bytes go to a new file beside the old
// one, are flushed to the disk, and the new file is renamed over the old one, which stays as
// it was until then. A kill, a full disk or a failed write never leaves half a file.
// - The new file is made with O_EXCL under a name of its own (".ENTRY.PID-N"), so it never
//   opens an existing file or follows a link; it gets the old file's mode, or, for a new
//   name, what the umask leaves of 0666.
// - The target must be a regular file or nothing: a directory, a FIFO or a device stays as
//   it is. A symbolic link there is replaced by the file, never written through.
// - After the rename the directory is flushed too, so the new name reaches the disk.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace platform::host_files {

// The host's write(2); a test gives another to stand for a full medium.
using HostWrite = ssize_t (*)(int fd, const void* buffer, size_t count);

// Writes every byte to `fd`, again after a signal; false with errno set (ENOSPC when the
// medium takes no more).
bool WriteAll(int fd, std::span<const uint8_t> bytes, HostWrite write = &::write);

// Where Commit may put the new file: over the target, or only where nothing is yet.
enum class Placing { kReplace, kOnlyNew };

// A new file written beside `target`, to be read back before Commit puts it in the old one's
// place; dropped when it is destroyed uncommitted.
class ReplacingFile {
 public:
  ReplacingFile(std::string target, std::span<const uint8_t> bytes, HostWrite write = &::write);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // The new file while it waits; empty when none was made.
  const std::string& written() const { return temporary_; }
  // Why the file could not be written or put in place, as the host says it; empty when all
  // is well.
  const std::string& error() const { return error_; }
  // Renames the new file over the target (with kOnlyNew, never over one that came into
  // being meanwhile: errno is EEXIST then); false (with error() and errno) when it cannot.
  bool Commit(Placing placing = Placing::kReplace);

 private:
  std::string target_, temporary_, error_;
  bool committed_ = false;
};

// Replaces `target` with `bytes` in one step; the reason when it could not, else empty.
std::string ReplaceWholeFile(const std::string& target, std::span<const uint8_t> bytes, HostWrite write = &::write);

// Removes what saves killed before their rename left in `directory`: regular files named
// ".ENTRY.PID-N" (PID and N decimal) with `ours(ENTRY)`, whose process is gone, or whose pid
// now belongs to a process that started after the file was last written. Nothing else is
// touched, nor a file a live save may still be writing.
void RemoveLeftovers(const std::string& directory, const std::function<bool(std::string_view entry)>& ours);

}  // namespace platform::host_files
