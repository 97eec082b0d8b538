// For fuzz targets: a new directory of the process's own, in memory where the host has one
// (/dev/shm), made the current one for the whole run and removed at its end. The model's DOS
// finds its files there; a disk file system would write each input back to the disk as it
// is replaced.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace platform {

inline void EnterFuzzDirectory() {
  static std::string name = access("/dev/shm", W_OK) == 0 ? "/dev/shm/molvane-fuzz-XXXXXX" : "/tmp/molvane-fuzz-XXXXXX";
  if (mkdtemp(name.data()) == nullptr || chdir(name.c_str()) != 0) abort();
  atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(name, ignored);
  });
}

}  // namespace platform
