// DOS handle files on the host: names are looked up in the current directory and matched
// case-insensitively, as DOS matches them. A name with a path in it is refused, and so is
// anything but a regular file (a directory, a FIFO, a device), without waiting for it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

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

  // The host path a DOS name stands for in the current directory: an existing entry whose
  // name matches case-insensitively, else the name itself. Empty for a refused name.
  static std::string HostPath(std::string_view name);

 private:
  DosResult OpenRegular(const std::string& path, int flags);
  int* Slot(uint16_t handle);
  DosResult Adopt(int fd);
  std::array<int, kMaxOpen> fds_;
};

}  // namespace platform::pc
