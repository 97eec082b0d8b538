#include "platform/runtime/text_file.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "platform/runtime/console.h"

namespace platform {

namespace {
constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr uint8_t kCtrlZ = 26;
constexpr int kEndOfFile = -1;

[[noreturn]] void FailRead(TextFile& file) {
  dos::CloseFile(file.handle);
  file.open = false;
  RunError(kIoDiskReadError);
}

// The first `c` in [begin, end), or end.
const uint8_t* Find(const uint8_t* begin, const uint8_t* end, uint8_t c) {
  const void* at = std::memchr(begin, c, static_cast<size_t>(end - begin));
  return at ? static_cast<const uint8_t*>(at) : end;
}

// The next character without taking it, kEndOfFile at the end of the data or at a Ctrl-Z.
int Peek(TextFile& file) {
  if (!file.open) RunError(kIoFileNotOpen);
  if (file.pos == file.end) {
    if (file.ended) return kEndOfFile;
    const platform::DosResult r = dos::ReadFile(file.handle, file.buffer.data(), TextFile::kBufferBytes);
    if (!r.ok()) FailRead(file);
    file.pos = 0;
    file.end = r.value;
    file.ended = file.end == 0;
    if (file.ended) return kEndOfFile;
  }
  const uint8_t c = file.buffer[file.pos];
  return c == kCtrlZ ? kEndOfFile : c;
}

// Takes one line, handing it to `take` a buffered run at a time: up to a CR, a Ctrl-Z or the
// end of the buffer. The line end is taken too.
template <typename Take>
void TakeLine(TextFile& file, Take take) {
  while (Peek(file) != kEndOfFile) {
    const uint8_t* run = file.buffer.data() + file.pos;
    const uint8_t* held_end = file.buffer.data() + file.end;
    const uint8_t* stop = Find(run, held_end, kCr);
    stop = Find(run, stop, kCtrlZ);
    const size_t length = static_cast<size_t>(stop - run);
    take(run, length);
    file.pos += length;
    if (stop == held_end) continue;
    if (*stop == kCr) {
      ++file.pos;
      if (Peek(file) == kLf) ++file.pos;
    }
    break;
  }
}
}  // namespace

void Assign(TextFile& file, std::string_view name) {
  if (file.open) Close(file);
  file = TextFile{};
  file.name = name;
}

void Reset(TextFile& file) {
  if (file.open) Close(file);
  const platform::DosResult r = dos::OpenFile(file.name, platform::DosOpenMode::kRead);
  if (!r.ok()) RunError(r.error);
  file.handle = static_cast<uint16_t>(r.value);
  file.buffer.resize(TextFile::kBufferBytes);
  file.open = true;
  file.pos = file.end = 0;
  file.ended = false;
}

std::string ReadLn(TextFile& file, size_t max_length) {
  std::string line;
  TakeLine(file, [&](const uint8_t* run, size_t length) {
    if (line.size() < max_length)
      line.append(reinterpret_cast<const char*>(run), std::min(length, max_length - line.size()));
  });
  return line;
}

void SkipLn(TextFile& file) {
  TakeLine(file, [](const uint8_t*, size_t) {});
}

bool ReadLnEquals(TextFile& file, std::string_view text) {
  size_t kept = 0;  // characters ReadLn would have stored so far
  bool same = true;
  TakeLine(file, [&](const uint8_t* run, size_t length) {
    const size_t n = std::min(length, kMaxLineLength - kept);
    same = same && kept + n <= text.size() && std::memcmp(run, text.data() + kept, n) == 0;
    kept += n;
  });
  return same && kept == text.size();
}

bool Eof(TextFile& file) { return Peek(file) == kEndOfFile; }

void Close(TextFile& file) {
  if (!file.open) RunError(kIoFileNotOpen);
  file.open = false;
  const platform::DosResult r = dos::CloseFile(file.handle);
  if (!r.ok()) RunError(r.error);
}

}  // namespace platform
