// DOS handle files on the host: names are matched case-insensitively, as DOS matches them,
// in two directories: the user's directory (where files are created, and looked up first)
// and the issue's directory; both are the current directory unless the host says otherwise.
// A name with a path in it is refused, so no name reaches beyond the two, and so is anything
// but a regular file (a directory, a FIFO, a device), without waiting for it. The host can
// also stand in a file for one run, held in an unnamed temporary file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/dos_codes.h"

namespace platform::pc {

class DosFiles {
 public:
  static constexpr int kFirstHandle = 5;  // 0..4 are the standard devices
  static constexpr int kMaxOpen = 15;

  DosFiles() { fds_.fill(-1); }
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  DosResult Open(std::string_view name, DosOpenMode mode);  // INT 21h AH=3Dh
  DosResult Create(std::string_view name);                  // INT 21h AH=3Ch
  DosResult Read(uint16_t handle, void* buffer, uint32_t count);
  DosResult Write(uint16_t handle, const void* buffer, uint32_t count);
  DosResult Seek(uint16_t handle, int32_t offset, DosSeek from);
  DosResult Close(uint16_t handle);
  int open_count() const;

  // Where the names live from now on; an empty path is the current directory.
  void SetDirectories(std::string issue, std::string user);
  // For this run, `name` reads as `bytes` and writes to it go nowhere; the host's file of
  // that name, if any, is left alone.
  void StandIn(std::string_view name, std::vector<uint8_t> bytes);
  // Deletes the file of that name, as DOS does (INT 21h AH=41h): the user directory's is
  // removed, and the issue directory's, which stays on the host, is not seen until a file of
  // that name is created again.
  DosResult Delete(std::string_view name);

  // The host path of the regular file in `directory` (empty: the current one) whose name
  // matches the DOS name case-insensitively; empty when there is none or the name is refused.
  static std::string FindFile(const std::string& directory, std::string_view name);

 private:
  DosResult OpenRegular(const std::string& path, int flags);
  struct StandInFile {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  int* Slot(uint16_t handle);
  DosResult Adopt(int fd);
  const StandInFile* FindStandIn(std::string_view name) const;
  bool Deleted(std::string_view name) const;
  DosResult OpenStandIn(const std::vector<uint8_t>& bytes);
  std::array<int, kMaxOpen> fds_;
  std::string issue_directory_, user_directory_;
  std::vector<StandInFile> stand_ins_;
  std::vector<std::string> deleted_;  // names whose issue directory file is not seen
};

}  // namespace platform::pc
