// Tiny modules built in the test: chunks with named fields, written into a scratch
// directory that is the model's current DOS directory for the length of one test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "music/module_format/module.h"
#include "platform/testing/scratch_directory.h"

namespace music::fixture {

inline std::string Le16(uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string Le32(uint32_t v) { return Le16(static_cast<uint16_t>(v)) + Le16(static_cast<uint16_t>(v >> 16)); }

// A chunk; `size` defaults to the data's own length.
inline std::string Chunk(std::string_view id, std::string_view data, int64_t size = -1) {
  return std::string(id) + Le32(static_cast<uint32_t>(size < 0 ? data.size() : size)) + std::string(data);
}

// "RIFF", the form length (by default the form type and chunks), the form type, the chunks.
inline std::string Form(std::string_view chunks, int64_t form_length = -1, std::string_view type = "DSMF") {
  return "RIFF" + Le32(static_cast<uint32_t>(form_length < 0 ? chunks.size() + 4 : form_length)) + std::string(type) +
         std::string(chunks);
}

struct Song {
  uint16_t order_count = 1;
  uint16_t channels = 4;
  uint8_t amplification = 0x40, speed = 6, tempo = 125;
  std::string orders = std::string(1, '\0');
};

// The 192-byte song header.
inline std::string SongData(const Song& s) {
  std::string d(sizeof(SongHeader), '\0');
  d.replace(0, 9, "TEST SONG");
  d.replace(36, 2, Le16(s.order_count));
  d.replace(42, 2, Le16(s.channels));
  d[45] = static_cast<char>(s.amplification);
  d[46] = static_cast<char>(s.speed);
  d[47] = static_cast<char>(s.tempo);
  for (int c = 0; c < 16; ++c) d[48 + c] = static_cast<char>(c % 2 ? 0xC0 : 0x40);
  d.replace(64, s.orders.size(), s.orders);
  return d;
}

struct Instrument {
  uint32_t length = 0;  // the record's sample length
  std::string sample;   // the bytes that follow the record
  uint8_t volume = 64;
  uint16_t flags = 2;  // signed bytes
  uint16_t rate = 8363;
};

// The 64-byte record followed by the sample bytes.
inline std::string InstrumentData(const Instrument& i) {
  std::string d(kInstrumentRecordBytes, '\0');
  d.replace(0, 5, "INSTR");
  d.replace(13, 2, Le16(i.flags));
  d[15] = static_cast<char>(i.volume);
  d.replace(16, 4, Le32(i.length));
  d.replace(24, 4, Le32(i.length));
  d.replace(28, 4, Le32(0xDEADBEEF));  // a file's sample reference is ignored
  d.replace(32, 2, Le16(i.rate));
  return d + i.sample;
}
inline std::string Sampled(uint32_t length, char fill = 0x20) {
  return InstrumentData(Instrument{length, std::string(length, fill)});
}

// A pattern block: its length word, then 64 empty rows (or the rows given).
inline std::string PatternData(const std::string& rows = std::string(kPatternRows, '\0')) {
  return Le16(static_cast<uint16_t>(rows.size() + 2)) + rows;
}

// A scratch directory made the current one for the length of a test.
using platform::ScratchDirectory;

}  // namespace music::fixture
