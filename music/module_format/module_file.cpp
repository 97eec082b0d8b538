/*
 * Wraps the platform's DOS file calls for reading, turning their results into true on failure for
 * open and seek and a byte count for reads. The open flag guards each call on a handle.
 */
#include "music/module_format/module_file.h"

#include "platform/platform.h"

namespace music {

bool FileOpenExisting(BinaryFile& file, std::string_view name) {
  const platform::DosResult r = platform::dos::OpenFile(name, platform::DosOpenMode::kRead);
  if (!r.ok()) return true;
  file.handle = static_cast<uint16_t>(r.value);
  file.open = true;
  return false;
}

void FileClose(BinaryFile& file) {
  if (!file.open) return;
  platform::dos::CloseFile(file.handle);
  file.open = false;
}

bool FileSeekFrom(BinaryFile& file, int32_t offset, uint8_t origin) {
  // Tested before the open flag, so an unknown origin counts as success even on a closed file.
  if (origin > 2) return false;
  if (!file.open) return true;
  return !platform::dos::SeekFile(file.handle, offset, static_cast<platform::DosSeek>(origin)).ok();
}

uint16_t FileReadBlock(BinaryFile& file, void* buffer, uint16_t count) {
  if (!file.open) return 0;
  // A read fault still reports the bytes that arrived before it.
  return static_cast<uint16_t>(platform::dos::ReadFile(file.handle, buffer, count).value);
}

}  // namespace music
