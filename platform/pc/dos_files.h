// DOS handle files on the host: names are matched case-insensitively, as DOS matches them,
// in the issue's directory; the names the host gives the user (SOUND.CFG) are read from the
// user's directory first and saved there. Both are the current directory unless the host
// says otherwise. A name with a path in it is refused, so no name reaches beyond the two, and
// so is anything but a regular file (a directory, a FIFO, a device), without waiting for it.
// A created file is held in memory until it is closed, and then saved whole: written to a new
// file in the same directory, flushed, and renamed over the old one, which stays as it was
// until then; the save never writes through a symbolic link. A file that cannot be saved
// reads, for the rest of the run, as what the program wrote, and the host is told where and
// why. The host can also stand in a file for one run, held in memory. What a save killed
// before its rename left of the user's files is removed when the directories are set.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/dos_codes.h"
#include "platform/host_files/whole_file.h"
#include "platform/pc/dos_files_names.h"

namespace platform::pc {

class DosFiles {
 public:
  static constexpr int kFirstHandle = 5;  // 0..4 are the standard devices
  static constexpr int kMaxOpen = 15;

  DosFiles() = default;
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  DosResult Open(std::string_view name, DosOpenMode mode);  // INT 21h AH=3Dh
  DosResult Create(std::string_view name);                  // INT 21h AH=3Ch
  DosResult Read(uint16_t handle, void* buffer, uint32_t count);
  DosResult Write(uint16_t handle, const void* buffer, uint32_t count);
  DosResult Seek(uint16_t handle, int32_t offset, DosSeek from);
  DosResult Close(uint16_t handle);  // a created file is saved here
  int open_count() const;

  // Where the names live from now on: `user_files` in `user` (none: the user has no place
  // for them, and saving one fails), read from the issue's directory while the user has none
  // of that name; every other name in `issue` alone. An empty path is the current directory.
  // The user's directory is made when the first file is saved in it.
  void SetDirectories(std::string issue, std::optional<std::string> user, std::vector<std::string> user_files = {});
  // For this run, `name` reads as `bytes` and writes to it go nowhere; the host's file of
  // that name, if any, is left alone.
  void StandIn(std::string_view name, std::vector<uint8_t> bytes);
  // For this run, `name` reads as missing until a file of that name is created; the host's
  // file is left alone until the new one replaces it.
  void Hide(std::string_view name);

  // A created file that could not be saved: the run goes on with its bytes standing in.
  struct SaveFailure {
    std::string name;
    std::string path;    // where it was to go; empty when the user has no directory for it
    std::string reason;  // why, as the host says it
  };
  const std::vector<SaveFailure>& save_failures() const { return save_failures_; }

  // What a name finds in a host directory ("" is the current one).
  struct HostFile {
    std::string path;       // the entry the name stands for; empty when none
    int error = 0;          // 0: a regular file that opens for reading; else why not (errno)
    bool regular = false;   // the entry is a regular file
    int listing_error = 0;  // no entry, and the directory could not be listed (errno)
  };
  static HostFile Examine(const std::string& directory, std::string_view name);

  // The host's write(2), which a test replaces to give a full medium.
  using HostWrite = host_files::HostWrite;
  void UseHostWrite(HostWrite write) { host_write_ = write; }

 private:
  // A created file on its way to `directory` / `entry`; no directory: it has no place.
  struct Pending {
    std::string name;
    std::optional<std::string> directory;
    std::string entry;
  };
  struct Handle {
    int fd = -1;                     // the host file; -1: held in `bytes`
    std::vector<uint8_t> bytes;      // a file held in memory
    uint32_t position = 0;           // in `bytes`
    std::optional<Pending> pending;  // a created file, saved when it is closed
    static Handle OnHost(int fd) {
      Handle handle;
      handle.fd = fd;
      return handle;
    }
    static Handle InMemory(std::vector<uint8_t> bytes) {
      Handle handle;
      handle.bytes = std::move(bytes);
      return handle;
    }
  };
  struct StandInFile {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  bool IsUserFile(std::string_view name) const;
  // The directory a name lives in and is created in; none for a user's file without a place.
  std::optional<std::string> HomeOf(std::string_view name) const;
  std::string PathIn(const std::string& directory, std::string_view name);
  DosResult OpenRegular(const std::string& path, int flags);
  DosResult Adopt(Handle handle);
  Handle* Slot(uint16_t handle);
  const StandInFile* FindStandIn(std::string_view name) const;
  bool Hidden(std::string_view name) const;
  void Unhide(std::string_view name);
  // Saves `bytes` whole as `directory` / `entry`; the reason when it could not.
  std::string Save(const std::string& directory, const std::string& entry, const std::vector<uint8_t>& bytes) const;

  std::array<std::optional<Handle>, kMaxOpen> handles_;
  std::string issue_directory_;
  std::optional<std::string> user_directory_ = std::string();
  std::vector<std::string> user_files_;
  std::vector<StandInFile> stand_ins_;
  std::vector<std::string> hidden_;  // names that read as missing until created
  std::vector<SaveFailure> save_failures_;
  DosNames names_;
  HostWrite host_write_ = &::write;
};

}  // namespace platform::pc
