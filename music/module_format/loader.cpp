#include "music/module_format/loader.h"

#include <bit>
#include <cstring>

#include "music/kit.h"
#include "music/processor_check.h"
#include "platform/runtime/program_image.h"

namespace music {

// The records are read from the file byte for byte.
static_assert(std::endian::native == std::endian::little);

LoaderState loader;
namespace {
[[maybe_unused]] const bool loader_in_image = platform::ModuleState(loader);
}  // namespace

namespace {

constexpr uint32_t kFileHeaderBytes = 12;
constexpr uint32_t kChunkHeaderBytes = 8;

struct ChunkHeader {
  char id[4];
  uint32_t size;  // data bytes after these 8
};
static_assert(sizeof(ChunkHeader) == kChunkHeaderBytes);

bool IdIs(const char* id, const char (&name)[5]) { return std::memcmp(id, name, 4) == 0; }

uint32_t ReadLittle32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

// A failed step: the code, and none to the caller.
template <typename T>
T* Fail(uint16_t code) {
  loader.ModuleError = code;
  return nullptr;
}
bool Refuse(uint16_t code) {
  loader.ModuleError = code;
  return false;
}

// Releases one instrument: the kit's sample, the data block unless the kit keeps its own
// copy (then the block went at load time), and the record.
void FreeInstrument(ModuleInstrument* instrument) {
  if (uint8_t* block = instrument->Sample) {
    KitFreeSample(instrument);
    if (KitSampleStorage() != kStorageKitOwned) HeapRelease(block);
  }
  HeapRelease(instrument);
}

// The tables fill from the first entry without gaps.
template <typename T, size_t N>
bool TableFull(T* const (&table)[N]) {
  return table[N - 1] != nullptr;
}
template <typename T, size_t N>
void StoreInNextFree(T* (&table)[N], T* entry) {
  for (T*& slot : table) {
    if (slot == nullptr) {
      slot = entry;
      return;
    }
  }
}

// One chunk after its header: the song header, an instrument, a pattern, or another chunk
// skipped; false with ModuleError set on a failure.
bool ReadChunk(BinaryFile& file, MusicModule& module, const ChunkHeader& chunk) {
  if (IdIs(chunk.id, "SONG")) {
    if (chunk.size > sizeof(SongHeader)) return Refuse(kModuleDamaged);
    const auto count = static_cast<uint16_t>(chunk.size);
    if (FileReadBlock(file, &module.Song, count) != count) return Refuse(kModuleDamaged);
    return true;
  }
  if (IdIs(chunk.id, "INST")) {
    if (TableFull(module.Instruments)) return Refuse(kModuleDamaged);
    ModuleInstrument* instrument = ReadInstrument(file);
    if (instrument == nullptr) return false;
    StoreInNextFree(module.Instruments, instrument);
    return true;
  }
  if (IdIs(chunk.id, "PATT")) {
    if (TableFull(module.Patterns)) return Refuse(kModuleDamaged);
    ModulePattern* pattern = ReadPattern(file);
    if (pattern == nullptr) return false;
    StoreInNextFree(module.Patterns, pattern);
    return true;
  }
  // The size is unsigned: a size past the largest forward seek cannot lie in the file,
  // and a signed seek by it would step back and read the same header again forever.
  if (chunk.size > INT32_MAX || FileSeekFrom(file, static_cast<int32_t>(chunk.size), 1)) return Refuse(kModuleDamaged);
  return true;
}

// The chunk walk after the file header; false with ModuleError set on a failure.
bool ReadChunks(BinaryFile& file, MusicModule& module, uint32_t remaining) {
  while (remaining != 0) {
    ChunkHeader chunk;
    if (FileReadBlock(file, &chunk, kChunkHeaderBytes) != kChunkHeaderBytes) return Refuse(kModuleDamaged);
    remaining -= chunk.size + kChunkHeaderBytes;
    if (!ReadChunk(file, module, chunk)) return false;
  }
  return true;
}

}  // namespace

ModuleInstrument* ReadInstrument(BinaryFile& file) {
  auto* instrument = static_cast<ModuleInstrument*>(HeapAllocate(sizeof(ModuleInstrument)));
  if (instrument == nullptr) return Fail<ModuleInstrument>(kModuleNoMemory);
  *instrument = ModuleInstrument{};
  if (FileReadBlock(file, instrument, kInstrumentRecordBytes) != kInstrumentRecordBytes) {
    HeapRelease(instrument);
    return Fail<ModuleInstrument>(kModuleDamaged);
  }
  if (instrument->Length == 0) return instrument;  // no sample: the kit is not called
  const auto bytes = static_cast<uint16_t>(instrument->Length);
  auto* block = static_cast<uint8_t*>(HeapAllocate(bytes));
  if (block == nullptr) {
    HeapRelease(instrument);
    return Fail<ModuleInstrument>(kModuleNoMemory);
  }
  instrument->Sample = block;
  if (FileReadBlock(file, block, bytes) != bytes || (instrument->Length >> 16) != 0) {
    HeapRelease(block);
    HeapRelease(instrument);
    return Fail<ModuleInstrument>(kModuleDamaged);
  }
  if (KitLoadSample(instrument)) {
    HeapRelease(block);
    HeapRelease(instrument);
    return Fail<ModuleInstrument>(kModuleNoCardMemory);
  }
  if (KitSampleStorage() == kStorageKitOwned) HeapRelease(block);
  return instrument;
}

ModulePattern* ReadPattern(BinaryFile& file) {
  uint8_t length_bytes[2];
  if (FileReadBlock(file, length_bytes, 2) != 2) return Fail<ModulePattern>(kModuleDamaged);
  const auto length = static_cast<uint16_t>(length_bytes[0] | length_bytes[1] << 8);
  if (length < 2) return Fail<ModulePattern>(kModuleDamaged);
  auto* pattern = static_cast<ModulePattern*>(HeapAllocate(length));
  if (pattern == nullptr) return Fail<ModulePattern>(kModuleNoMemory);
  pattern->Length = length;
  const auto rows = static_cast<uint16_t>(length - 2);
  if (FileReadBlock(file, pattern->Rows(), rows) != rows) {
    HeapRelease(pattern);
    return Fail<ModulePattern>(kModuleDamaged);
  }
  return pattern;
}

MusicModule* LoadModule(std::string_view file_name, int32_t start_offset) {
  auto* module = static_cast<MusicModule*>(HeapAllocate(sizeof(MusicModule)));
  if (module == nullptr) return Fail<MusicModule>(kModuleNoMemory);
  *module = MusicModule{};
  BinaryFile file;
  if (FileOpenExisting(file, file_name)) {
    HeapRelease(module);
    return Fail<MusicModule>(kModuleNotFound);
  }
  bool ok = false;
  uint8_t header[kFileHeaderBytes];
  if (FileSeekFrom(file, start_offset, 0) || FileReadBlock(file, header, kFileHeaderBytes) != kFileHeaderBytes) {
    loader.ModuleError = kModuleDamaged;
  } else if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "DSMF", 4) != 0) {
    loader.ModuleError = kModuleBadFormat;
  } else {
    ok = ReadChunks(file, *module, ReadLittle32(header + 4) - 4);
  }
  FileClose(file);
  if (!ok) {
    FreeModule(module);
    return nullptr;
  }
  return module;
}

void FreeModule(MusicModule* module) {
  if (module == nullptr) return;
  for (ModuleInstrument* instrument : module->Instruments)
    if (instrument != nullptr) FreeInstrument(instrument);
  for (ModulePattern* pattern : module->Patterns) HeapRelease(pattern);
  HeapRelease(module);
}

}  // namespace music
