// The run-time library's text files, read-only: Assign, Reset, ReadLn, Eof, Close over the
// DOS handle files, through a read buffer. A line ends at CR; an LF right after the CR
// belongs to the line end, any other LF is an ordinary character. Ctrl-Z or the end of the
// data ends the file. Every I/O error ends the program with the run-time error report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Run-time I/O error numbers beyond the DOS codes that are passed through.
constexpr int kIoDiskReadError = 100;
constexpr int kIoFileNotOpen = 103;

// Lines that are only compared or skipped are read with this maximum.
constexpr size_t kMaxLineLength = 255;

struct TextFile {
  // Bytes asked of DOS per read (the DOS run time used 128): each read is a host system
  // call, and the viewer reads its file from the start for every page.
  static constexpr size_t kBufferBytes = 32768;
  std::string name;
  bool open = false;
  uint16_t handle = 0;
  std::vector<uint8_t> buffer;  // kBufferBytes from the first Reset on, off the stack
  size_t pos = 0;               // next unread byte of the buffer
  size_t end = 0;               // bytes held in the buffer
  bool ended = false;           // DOS has answered a read with no bytes: the file is read to its end
};

// Binds the file variable to a DOS name in the current directory; does not open it.
void Assign(TextFile& file, std::string_view name);
// Opens the file for reading from its start (closing it first if it was open).
void Reset(TextFile& file);
// Reads one line, storing at most `max_length` characters; the rest of the line is skipped.
// At the end of the file it gives an empty line.
std::string ReadLn(TextFile& file, size_t max_length = kMaxLineLength);
// Reads one line and keeps none of it (ReadLn without a variable).
void SkipLn(TextFile& file);
// Reads one line and tells whether it is `text`, as ReadLn(file) == text would, without
// building the string.
bool ReadLnEquals(TextFile& file, std::string_view text);
// True at the end of the data or at a Ctrl-Z.
bool Eof(TextFile& file);
void Close(TextFile& file);

}  // namespace platform
