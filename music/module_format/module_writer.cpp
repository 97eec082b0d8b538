/*
 * Turns a MusicModule into file bytes in one growing vector, and builds such modules from owned
 * parts. WriteModule nests the chunks: BeginChunk leaves a size of 0 and returns its offset, the
 * body is appended, and EndChunk works out the size from how far the vector has grown.
 * PackPatternRows makes the row bytes that AddPattern puts behind a length word, and PutPattern
 * copies such a block out. Fields must go out in the order of the packed structs, because the
 * loader reads those records back whole.
 */
#include "music/module_format/module_writer.h"

#include <cstring>

namespace music {

namespace {

// Low byte first whatever the host's byte order: 0x1234 goes out as 34 12.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}
void PutId(std::vector<uint8_t>& out, std::string_view id) { out.insert(out.end(), id.begin(), id.end()); }
template <size_t N>
void PutBytes(std::vector<uint8_t>& out, const uint8_t (&bytes)[N]) {
  out.insert(out.end(), bytes, bytes + N);
}

// Writes the chunk header with a size to be filled in; returns where the size goes.
size_t BeginChunk(std::vector<uint8_t>& out, std::string_view id) {
  PutId(out, id);
  Put32(out, 0);
  // An offset rather than a pointer, since later appends may move the vector's storage.
  return out.size() - 4;
}
void EndChunk(std::vector<uint8_t>& out, size_t size_at) {
  // Counts only what follows the size field. No pad byte is added after an odd size, and the
  // loader's walk expects none.
  const auto size = static_cast<uint32_t>(out.size() - size_at - 4);
  for (int i = 0; i < 4; ++i) out[size_at + i] = static_cast<uint8_t>(size >> (8 * i));
}

void PutSong(std::vector<uint8_t>& out, const SongHeader& s) {
  PutBytes(out, s.Name);
  Put16(out, s.OrderCount);
  PutBytes(out, s.Origin);
  Put16(out, s.ChannelCount);
  out.push_back(s.Unused44);
  out.push_back(s.Amplification);
  out.push_back(s.Speed);
  out.push_back(s.Tempo);
  PutBytes(out, s.ChannelPan);
  PutBytes(out, s.Orders);
}

// The 64-byte record, then the sample bytes; a record without sample data says length 0.
void PutInstrument(std::vector<uint8_t>& out, const ModuleInstrument* inst) {
  const ModuleInstrument empty{};
  const ModuleInstrument& i = inst != nullptr ? *inst : empty;
  // The length written must match the bytes appended below, or the loader would look for the next
  // chunk header in the wrong place.
  const uint32_t length = i.Sample != nullptr ? i.Length : 0;
  PutBytes(out, i.Name);
  Put16(out, i.Flags);
  out.push_back(i.Volume);
  Put32(out, length);
  Put32(out, i.LoopStart);
  Put32(out, i.LoopEnd);
  Put32(out, i.SampleField);
  Put16(out, i.MiddleCRate);
  PutBytes(out, i.Unused34);
  out.insert(out.end(), i.Sample, i.Sample + length);
}

void PutPattern(std::vector<uint8_t>& out, const ModulePattern* pattern) {
  if (pattern == nullptr || pattern->Length < 2) {
    // Each zero byte closes one empty row, so the length word is 2 + 64 = 66.
    Put16(out, 2 + kPatternRows);
    out.insert(out.end(), kPatternRows, 0);
    return;
  }
  Put16(out, pattern->Length);
  out.insert(out.end(), pattern->Rows(), pattern->Rows() + pattern->RowBytes());
}

// One past the last filled entry, so gaps count: with entries 0 and 2 filled it gives 3.
template <typename T, size_t N>
int UsedEntries(T* const (&table)[N]) {
  int used = 0;
  for (size_t k = 0; k < N; ++k) {
    if (table[k] != nullptr) used = static_cast<int>(k) + 1;
  }
  return used;
}

// Channel n's entry of one row: its control byte and the fields it names.
void PackCell(std::vector<uint8_t>& out, const PatternCell& c, int n) {
  const bool command = c.command != 0 || c.parameter != 0;
  // Note 49 with instrument 1 on channel 2 gives 0x80 | 0x40 | 2 = 0xC2, and the entry is C2 31
  // 01. Volume is tested against 0xFF because 0 is a real volume.
  const uint8_t control =
      static_cast<uint8_t>((c.note != 0 ? kEntryNote : 0) | (c.instrument != 0 ? kEntryInstrument : 0) |
                           (c.volume != 0xFF ? kEntryVolume : 0) | (command ? kEntryCommand : 0) | n);
  // Cells without a field are left out: channel 0's control byte would be 0, the row's end.
  if ((control & ~kEntryChannelMask) == 0) return;
  out.push_back(control);
  if (c.note != 0) out.push_back(c.note);
  if (c.instrument != 0) out.push_back(c.instrument);
  if (c.volume != 0xFF) out.push_back(c.volume);
  if (command) {
    out.push_back(c.command);
    out.push_back(c.parameter);
  }
}

}  // namespace

std::vector<uint8_t> PackPatternRows(const PatternRows& rows, int channels) {
  std::vector<uint8_t> out;
  for (const PatternRow& row : rows) {
    for (int n = 0; n < channels && n < kModuleChannels; ++n) PackCell(out, row[n], n);
    // Written for empty rows too, since the reader tells rows apart by these zeros alone.
    out.push_back(0);
  }
  return out;
}

PatternRows UnpackPatternRows(const ModulePattern& pattern, int channels) {
  PatternRows rows{};
  const uint8_t* data = pattern.Rows();
  const size_t size = pattern.RowBytes();
  size_t at = 0;
  for (PatternRow& row : rows) {
    while (at < size) {
      const uint8_t control = data[at++];
      if (control == 0) break;
      PatternCell c;
      // Past the end a field reads as 0 and `at` stays put, so a cut-off entry never reads outside
      // the block.
      auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
      if (control & kEntryNote) c.note = next();
      if (control & kEntryInstrument) c.instrument = next();
      if (control & kEntryVolume) c.volume = next();
      if (control & kEntryCommand) {
        c.command = next();
        c.parameter = next();
      }
      const int n = control & kEntryChannelMask;
      // Tested only after the fields are consumed; skipping them earlier would make the next field
      // pass for a control byte.
      if (n < channels) row[n] = c;
    }
  }
  return rows;
}

std::vector<uint8_t> WriteModule(const MusicModule& module) {
  std::vector<uint8_t> out;
  PutId(out, "RIFF");
  Put32(out, 0);
  PutId(out, "DSMF");
  const size_t song = BeginChunk(out, "SONG");
  PutSong(out, module.Song);
  EndChunk(out, song);
  for (int k = 0, used = UsedEntries(module.Instruments); k < used; ++k) {
    const size_t at = BeginChunk(out, "INST");
    PutInstrument(out, module.Instruments[k]);
    EndChunk(out, at);
  }
  for (int k = 0, used = UsedEntries(module.Patterns); k < used; ++k) {
    const size_t at = BeginChunk(out, "PATT");
    PutPattern(out, module.Patterns[k]);
    EndChunk(out, at);
  }
  // The RIFF size sits at offset 4 and covers the form type and the chunks, so it is filled in
  // last. With the song alone it is 4 + 8 + 192 = 204, in a file of 212 bytes.
  EndChunk(out, 4);
  return out;
}

// make_unique value-initialises the module, so both tables start out null.
ModuleBuilder::ModuleBuilder() : module_(std::make_unique<MusicModule>()) {}

int ModuleBuilder::AddInstrument(const ModuleInstrument& record, std::vector<int8_t> sample) {
  if (instruments_.size() >= kModuleInstruments) return 0;
  auto inst = std::make_unique<ModuleInstrument>(record);
  samples_.push_back(std::move(sample));
  std::vector<int8_t>& data = samples_.back();
  inst->Length = static_cast<uint32_t>(data.size());
  // Points into the vector's own heap buffer, which stays in place when samples_ grows and moves
  // its elements.
  inst->Sample = data.empty() ? nullptr : reinterpret_cast<uint8_t*>(data.data());
  module_->Instruments[instruments_.size()] = inst.get();
  instruments_.push_back(std::move(inst));
  // Taken after the push, so the number is the table index plus 1.
  return static_cast<int>(instruments_.size());
}

int ModuleBuilder::AddPattern(const std::vector<uint8_t>& packed_rows) {
  if (patterns_.size() >= kModulePatterns) return -1;
  std::vector<uint8_t> block(2 + packed_rows.size());
  const auto length = static_cast<uint16_t>(block.size());
  // The block has ModulePattern's layout: a little-endian length that counts its own 2 bytes, then
  // the rows. Three row bytes give a length of 5.
  block[0] = static_cast<uint8_t>(length);
  block[1] = static_cast<uint8_t>(length >> 8);
  std::memcpy(block.data() + 2, packed_rows.data(), packed_rows.size());
  patterns_.push_back(std::move(block));
  module_->Patterns[patterns_.size() - 1] = reinterpret_cast<ModulePattern*>(patterns_.back().data());
  return static_cast<int>(patterns_.size()) - 1;
}

}  // namespace music
