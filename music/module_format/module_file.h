// Binary files with 1-byte records on DOS handles, for the module loader. None of the
// operations stops the program on an error; each reports it in its result.
#pragma once

#include <cstdint>
#include <string_view>

namespace music {

struct BinaryFile {
  uint16_t handle = 0;
  bool open = false;
};

// Opens an existing file for reading; true on failure.
bool FileOpenExisting(BinaryFile& file, std::string_view name);
// Closes the file; nothing when it is not open.
void FileClose(BinaryFile& file);
// Origin 0: position := offset; 1: current position + offset; 2: file size + offset; any
// other origin: no move. True on failure (a position before the start of the file included).
bool FileSeekFrom(BinaryFile& file, int32_t offset, uint8_t origin);
// Reads up to `count` bytes; returns how many were read (fewer at the end of the file).
uint16_t FileReadBlock(BinaryFile& file, void* buffer, uint16_t count);

}  // namespace music
