// The in-memory music module: the song header as stored in the file, 100 instrument
// references and 128 pattern references. The kit plays it; the loader builds and frees it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace music {

constexpr int kModuleInstruments = 100;
constexpr int kModulePatterns = 128;
constexpr int kModuleOrders = 128;
constexpr int kModuleChannels = 16;
constexpr int kPatternRows = 64;

#pragma pack(push, 1)

// The "SONG" chunk's data, 192 bytes, byte for byte (little-endian).
struct SongHeader {
  uint8_t Name[36];                     // not read
  uint16_t OrderCount;                  // only the low byte counts; 1..128
  uint8_t Origin[4];                    // not read by the loader; kProTrackerOrigin or zero
  uint16_t ChannelCount;                // 1..16
  uint8_t Unused44;                     // not read
  uint8_t Amplification;                // handed to KitSetVoices by the shell
  uint8_t Speed;                        // ticks per row
  uint8_t Tempo;                        // tempo * 2 / 5 ticks per second
  uint8_t ChannelPan[kModuleChannels];  // initial stereo position of channels 0..15
  uint8_t Orders[kModuleOrders];        // pattern numbers; 128 or more are passed over
};
static_assert(sizeof(SongHeader) == 192);

// The song header's Origin in a module converted from a ProTracker module ("M.K."), which
// the kit plays by ProTracker's rules; a native module leaves the 4 bytes zero.
constexpr uint8_t kProTrackerOrigin[4] = {'M', '.', 'K', '.'};

// Sample flags (ModuleInstrument::Flags).
constexpr uint16_t kSampleLoop = 1;    // loops from LoopStart to LoopEnd
constexpr uint16_t kSampleSigned = 2;  // bytes are signed; when clear the top bit is inverted
constexpr uint16_t kSampleDelta = 4;   // bytes are differences, undone before the sign step

// Bytes of the instrument record at the start of an "INST" chunk's data.
constexpr size_t kInstrumentRecordBytes = 64;

// One instrument: the 64-byte record as read from the file, then the host's reference to
// the sample data. The 4 bytes at offset 28 keep whatever the file held there; the
// reference to the data lives in `Sample`, since a host address does not fit in 32 bits.
struct ModuleInstrument {
  uint8_t Name[13];      // not read
  uint16_t Flags;        // kSampleLoop | kSampleSigned | kSampleDelta
  uint8_t Volume;        // default volume 0..64
  uint32_t Length;       // sample bytes 0..65535 (0 = no sample data)
  uint32_t LoopStart;    // byte offset within the sample
  uint32_t LoopEnd;      // byte offset within the sample
  uint32_t SampleField;  // as stored in the file; ignored
  uint16_t MiddleCRate;  // Hz; the pitch is scaled by rate / 8363
  uint8_t Unused34[30];  // not read
  // Address of the sample data: set by the loader (none when Length is 0); from
  // KitLoadSample on the kit may replace it with its own reference.
  uint8_t* Sample;
};
static_assert(offsetof(ModuleInstrument, Sample) == kInstrumentRecordBytes);

// One pattern: the whole "PATT" chunk data, one block of Length bytes. The packed rows
// (Length - 2 bytes) follow the length word directly in the same block.
struct ModulePattern {
  uint16_t Length;  // bytes of the block, counting this word; at least 2

  const uint8_t* Rows() const { return reinterpret_cast<const uint8_t*>(this) + 2; }
  uint8_t* Rows() { return reinterpret_cast<uint8_t*>(this) + 2; }
  size_t RowBytes() const { return Length >= 2 ? Length - 2u : 0u; }
};
static_assert(sizeof(ModulePattern) == 2);

#pragma pack(pop)

// Bits of a packed row entry's control byte; the low 4 bits are the channel number.
constexpr uint8_t kEntryNote = 0x80;
constexpr uint8_t kEntryInstrument = 0x40;
constexpr uint8_t kEntryVolume = 0x20;
constexpr uint8_t kEntryCommand = 0x10;
constexpr uint8_t kEntryChannelMask = 0x0F;

// The in-memory module, created all zero by LoadModule.
struct MusicModule {
  SongHeader Song;                                    // "SongHeader", 192 bytes
  ModuleInstrument* Instruments[kModuleInstruments];  // entry k holds instrument k + 1
  ModulePattern* Patterns[kModulePatterns];           // entry k holds pattern k
};
static_assert(offsetof(MusicModule, Instruments) == sizeof(SongHeader));

}  // namespace music
