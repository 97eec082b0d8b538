/*
 * Reads a text file line by line through a buffer, on top of DOS file handles. Assign names the
 * file, Reset opens it and Close releases the handle; ReadLn and Eof both look ahead with Peek,
 * which refills the buffer and raises a run-time error if the file is not open. Ctrl-Z counts as
 * the end and is not stepped over.
 */
#include "platform/text_file.h"

#include "platform/console.h"
#include "platform/platform.h"

namespace platform {

namespace {
constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr uint8_t kCtrlZ = 26;
constexpr int kEndOfFile = -1;

[[noreturn]] void FailRead(TextFile& file) {
  // The handle is released first because RunError does not return.
  dos::CloseFile(file.handle);
  file.open = false;
  RunError(kIoDiskReadError);
}

// The next character without taking it, kEndOfFile at the end of the data or at a Ctrl-Z.
int Peek(TextFile& file) {
  if (!file.open) RunError(kIoFileNotOpen);
  if (file.pos == file.end) {
    const pc::DosResult r = dos::ReadFile(file.handle, file.buffer.data(), TextFile::kBufferBytes);
    if (!r.ok()) FailRead(file);
    file.pos = 0;
    file.end = r.value;
    if (file.end == 0) return kEndOfFile;
  }
  const uint8_t c = file.buffer[file.pos];
  return c == kCtrlZ ? kEndOfFile : c;
}
}  // namespace

void Assign(TextFile& file, std::string_view name) {
  if (file.open) Close(file);
  file = TextFile{};
  file.name = name;
}

void Reset(TextFile& file) {
  if (file.open) Close(file);
  const pc::DosResult r = dos::OpenFile(file.name, pc::DosOpenMode::kRead);
  if (!r.ok()) RunError(r.error);
  file.handle = static_cast<uint16_t>(r.value);
  file.open = true;
  file.pos = file.end = 0;
}

std::string ReadLn(TextFile& file, size_t max_length) {
  std::string line;
  int c;
  while ((c = Peek(file)) != kEndOfFile && c != kCr) {
    // Characters past max_length are still consumed: "abcdef" with a limit of 3 gives "abc", and
    // the next call starts on the following line.
    if (line.size() < max_length) line += static_cast<char>(c);
    ++file.pos;
  }
  if (c == kCr) {
    ++file.pos;
    // This Peek may refill the buffer, so a CR LF split between two reads is still one line end.
    if (Peek(file) == kLf) ++file.pos;
  }
  return line;
}

bool Eof(TextFile& file) { return Peek(file) == kEndOfFile; }

void Close(TextFile& file) {
  if (!file.open) RunError(kIoFileNotOpen);
  file.open = false;
  const pc::DosResult r = dos::CloseFile(file.handle);
  if (!r.ok()) RunError(r.error);
}

}  // namespace platform
