// A zip archive made in memory: each file deflated by zlib, with the local headers, the
// central directory and its end record that every unzip reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct ArchivedFile {
  std::string name;  // a plain name, no directories
  std::string bytes;
};

// The archive's bytes; every file dated `dos_date` and `dos_time` (the MS-DOS forms).
std::string ZipArchive(const std::vector<ArchivedFile>& files, uint16_t dos_date, uint16_t dos_time);

}  // namespace tools
