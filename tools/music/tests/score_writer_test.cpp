// The module writer: packed rows byte for byte, and whole modules through LoadModule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "music/kit.h"
#include "music/module_format/loader.h"
#include "music/module_format/module_writer.h"
#include "music/processor_check.h"
#include "music/tests/loader_fixture.h"
#include "platform/testing/test_machine.h"

namespace music {
namespace {

using Bytes = std::vector<uint8_t>;

// Checks the way from pattern cells and instrument records to module bytes and back. Packing is
// compared with bytes written out by hand; whole modules are built with ModuleBuilder, turned into
// a file by WriteModule and read by LoadModule, and the result is compared with what went in. The
// loading tests share a fixture that resets the global kit, loader and heap state and initialises
// the kit first, while the packing and chunk tests need none of that. This helper's defaults leave
// a field out of the cell, with 0xFF as the absent volume because 0 is a real one.
PatternCell Note(uint8_t note, uint8_t instrument = 0, uint8_t volume = 0xFF, uint8_t command = 0,
                 uint8_t parameter = 0) {
  return {note, instrument, volume, command, parameter};
}

// The control byte holds the channel in its low four bits and one flag for each field that
// follows: 0x80 note, 0x40 instrument, 0x20 volume, 0x10 command with parameter. A note on channel
// 2 is therefore 0x82, and all fields on channel 1 start with 0xF1. A zero byte ends the row, so
// an empty cell must write nothing: on channel 0 its control byte would be that same zero.
TEST(PackPatternRows, EachFieldIsAnnouncedByItsControlBit) {
  const struct {
    const char* name;
    int channel;
    PatternCell cell;
    int channels;
    Bytes row0;
  } cases[] = {
      {"empty cell", 0, {}, 4, {0}},
      {"note only", 2, Note(49), 4, {0x82, 49, 0}},
      {"instrument only", 1, Note(0, 7), 4, {0x41, 7, 0}},
      {"volume 0 is a volume", 3, Note(0, 0, 0), 4, {0x23, 0, 0}},
      {"arpeggio: command 0 with a parameter", 0, Note(0, 0, 0xFF, 0x0, 0x37), 4, {0x10, 0x00, 0x37, 0}},
      {"every field", 1, Note(96, 100, 64, 0xA, 0x0F), 4, {0xF1, 96, 100, 64, 0x0A, 0x0F, 0}},
      {"channel 15", 15, Note(1), 16, {0x8F, 1, 0}},
      {"channel beyond the count is left out", 3, Note(49), 3, {0}},
  };
  for (const auto& c : cases) {
    PatternRows rows{};
    rows[0][c.channel] = c.cell;
    const Bytes packed = PackPatternRows(rows, c.channels);
    // An empty row is one zero byte, so the other 63 rows add 63. The size is asserted first
    // because the slices below would run past the end of a shorter result.
    ASSERT_EQ(packed.size(), c.row0.size() + kPatternRows - 1) << c.name;
    EXPECT_EQ(Bytes(packed.begin(), packed.begin() + static_cast<long>(c.row0.size())), c.row0) << c.name;
    EXPECT_EQ(Bytes(packed.begin() + static_cast<long>(c.row0.size()), packed.end()), Bytes(kPatternRows - 1, 0))
        << c.name << ": the other rows are empty";
  }
}

TEST(PackPatternRows, EntriesOfOneRowStandInChannelOrderAndUnpackAgain) {
  PatternRows rows{};
  // Channel 3 is filled in before channel 0, yet the packed row must list channel 0 first.
  rows[5][3] = Note(13, 2, 0x20);
  rows[5][0] = Note(49, 1, 0xFF, 0xF, 0x06);
  rows[63][1] = Note(0, 0, 0xFF, 0xD, 0x00);
  const Bytes packed = PackPatternRows(rows, 4);
  // 0xD0 is note, instrument and command on channel 0; 0xE3 is note, instrument and volume on
  // channel 3. The row starts at offset 5 because the five empty rows before it take one byte
  // each.
  const Bytes row5 = {0xD0, 49, 1, 0x0F, 0x06, 0xE3, 13, 2, 0x20, 0};
  EXPECT_EQ(Bytes(packed.begin() + 5, packed.begin() + 5 + static_cast<long>(row5.size())), row5);
  EXPECT_EQ(Bytes(packed.end() - 4, packed.end()), (Bytes{0x11, 0x0D, 0x00, 0}));

  // A pattern block starts with a 16-bit length, low byte first, that counts its own two bytes: 76
  // packed bytes give 78.
  std::vector<uint8_t> block = {static_cast<uint8_t>(packed.size() + 2),
                                static_cast<uint8_t>((packed.size() + 2) >> 8)};
  block.insert(block.end(), packed.begin(), packed.end());
  const PatternRows back = UnpackPatternRows(*reinterpret_cast<const ModulePattern*>(block.data()), 4);
  for (int r = 0; r < kPatternRows; ++r) {
    for (int n = 0; n < 4; ++n) {
      const PatternCell& a = rows[r][n];
      const PatternCell& b = back[r][n];
      EXPECT_TRUE(a.note == b.note && a.instrument == b.instrument && a.volume == b.volume && a.command == b.command &&
                  a.parameter == b.parameter)
          << "row " << r << " channel " << n;
    }
  }
}

struct InstrumentCase {
  const char* name;
  uint16_t flags;
  uint8_t volume;
  uint16_t rate;
  uint32_t loop_start, loop_end;
  // The bytes as they stand in the file, which for delta or unsigned samples differ from what the
  // loaded module holds.
  std::vector<int8_t> sample;
};

// What the kit makes of the stored bytes: differences summed, then unsigned bytes flipped.
std::vector<int8_t> AsTheKitConvertsIt(const InstrumentCase& i) {
  std::vector<int8_t> out;
  uint8_t previous = 0;
  for (int8_t b : i.sample) {
    uint8_t v = static_cast<uint8_t>(b);
    // The sum wraps at 8 bits and is kept before any sign flip, so the next difference builds on
    // the unflipped value: 10, 10, -30, 5 becomes 10, 20, -10, -5.
    if (i.flags & kSampleDelta) v = previous = static_cast<uint8_t>(previous + v);
    // Flipping the top bit moves unsigned silence, 0x80, to 0: the stored bytes 0x00, 0x7F, 0x80,
    // 0xFF become -128, -1, 0, 127.
    if (!(i.flags & kSampleSigned)) v ^= 0x80;
    out.push_back(static_cast<int8_t>(v));
  }
  return out;
}

// One module described by its parts. Instruments and patterns take their numbers from their place
// in these lists.
struct ModuleCase {
  const char* name;
  uint16_t channels;
  uint8_t speed, tempo, amplification;
  std::vector<uint8_t> orders;
  std::vector<InstrumentCase> instruments;
  std::vector<PatternRows> patterns;
};

class ModuleWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These objects are global and outlive a test, so each test starts them afresh before KitInit.
    kit = {};
    loader = {};
    heap = {};
    heap.HeapErrorHandler = true;
    soundsetup::SoundCardConfig card;
    card.CardType = soundsetup::CardSoundBlaster16;  // samples stay where the loader put them
    card.Port = 0x220;
    card.Irq = 5;
    card.Dma = 1;
    card.SampleRate = 22050;
    ASSERT_FALSE(KitInit(card));
  }
  // Googletest calls this even after a fatal failure in SetUp or in the test body.
  void TearDown() override { KitDone(); }
  // The caller owns the result and hands it to FreeModule; null means the load failed, with the
  // reason in loader.ModuleError.
  MusicModule* Load(const Bytes& bytes) {
    dir.Write("MOLVANE2.DSM", std::string(bytes.begin(), bytes.end()));
    return LoadModule("Molvane2.DSM", 0);
  }
  platform::TestMachine t;
  fixture::ScratchDirectory dir;
};

// Puts all the cells in one channel. If a row is given twice, the later cell wins.
PatternRows Rows(std::initializer_list<std::pair<int, PatternCell>> cells, int channel = 0) {
  PatternRows rows{};
  for (const auto& [row, cell] : cells) rows[row][channel] = cell;
  return rows;
}

TEST_F(ModuleWriterTest, WrittenModulesLoadFieldForField) {
  const ModuleCase cases[] = {
      {"song header only", 4, 6, 125, 32, {0}, {}, {}},
      {"one looped signed instrument, one pattern",
       4,
       3,
       150,
       48,
       {0, 0, 0xFF},
       {{"LEAD", kSampleSigned | kSampleLoop, 40, 16726, 32, 96, std::vector<int8_t>(96, 50)}},
       {Rows({{0, Note(49, 1, 0x30, 0x4, 0x48)}, {63, Note(0, 0, 0xFF, 0xD, 0x00)}})}},
      {"unsigned and delta samples, 16 channels, two patterns",
       16,
       31,
       255,
       0,
       {1, 0, 1},
       {{"UNSIGNED", 0, 64, 8363, 0, 0, {0, 127, -128, -1}},
        {"DELTA", kSampleSigned | kSampleDelta, 10, 22050, 0, 0, {10, 10, -30, 5}},
        {"EMPTY", kSampleSigned, 64, 8363, 0, 0, {}}},
       {Rows({{0, Note(1, 3)}}, 15), Rows({{10, Note(96, 2, 0, 0xF, 0x20)}}, 7)}},
  };
  for (const ModuleCase& c : cases) {
    ModuleBuilder builder;
    SongHeader& song = builder.Song();
    // Cut to 35 characters, since some case names are longer than that.
    std::memcpy(song.Name, c.name, std::min<size_t>(std::strlen(c.name), 35));
    song.OrderCount = static_cast<uint16_t>(c.orders.size());
    song.ChannelCount = c.channels;
    song.Speed = c.speed;
    song.Tempo = c.tempo;
    song.Amplification = c.amplification;
    // Steps of 17 give each channel its own pan, from 0 for channel 0 to 255 for channel 15, so
    // swapped or shifted entries show up.
    for (int n = 0; n < kModuleChannels; ++n) song.ChannelPan[n] = static_cast<uint8_t>(n * 17);
    std::copy(c.orders.begin(), c.orders.end(), song.Orders);
    for (const InstrumentCase& i : c.instruments) {
      // Length is left at zero here although the loaded record must carry the sample's size, so
      // that number has to come from the data passed to AddInstrument.
      ModuleInstrument record{};
      std::memcpy(record.Name, i.name, std::strlen(i.name));
      record.Flags = i.flags;
      record.Volume = i.volume;
      record.MiddleCRate = i.rate;
      record.LoopStart = i.loop_start;
      record.LoopEnd = i.loop_end;
      builder.AddInstrument(record, i.sample);
    }
    // Keeps the packed bytes of each pattern for the comparison after loading.
    std::vector<Bytes> packed;
    for (const PatternRows& rows : c.patterns) {
      packed.push_back(PackPatternRows(rows, c.channels));
      builder.AddPattern(packed.back());
    }

    MusicModule* module = Load(WriteModule(builder.Module()));
    ASSERT_NE(module, nullptr) << c.name << ": module error " << loader.ModuleError;
    EXPECT_EQ(loader.ModuleError, 0) << c.name;
    // Compares the header as raw bytes, so the unused orders and the rest of the name field must
    // survive as well.
    EXPECT_EQ(std::memcmp(&module->Song, &song, sizeof(SongHeader)), 0) << c.name << ": the song header";
    for (size_t k = 0; k < c.instruments.size(); ++k) {
      const InstrumentCase& i = c.instruments[k];
      const ModuleInstrument* got = module->Instruments[k];
      ASSERT_NE(got, nullptr) << c.name << ": instrument " << k + 1;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(got->Name)), i.name) << c.name;
      EXPECT_EQ(uint16_t{got->Flags}, i.flags) << c.name << " " << i.name;
      EXPECT_EQ(uint8_t{got->Volume}, i.volume) << c.name << " " << i.name;
      EXPECT_EQ(uint32_t{got->Length}, i.sample.size()) << c.name << " " << i.name;
      EXPECT_EQ(uint32_t{got->LoopStart}, i.loop_start) << c.name << " " << i.name;
      EXPECT_EQ(uint32_t{got->LoopEnd}, i.loop_end) << c.name << " " << i.name;
      EXPECT_EQ(uint16_t{got->MiddleCRate}, i.rate) << c.name << " " << i.name;
      // An instrument without data still has a record, but its sample pointer is null.
      if (i.sample.empty()) {
        EXPECT_EQ(got->Sample, nullptr) << c.name << " " << i.name;
      } else {
        const auto* data = reinterpret_cast<const int8_t*>(got->Sample);
        EXPECT_EQ(std::vector<int8_t>(data, data + got->Length), AsTheKitConvertsIt(i)) << c.name << " " << i.name;
      }
    }
    // The slot after the last entry must stay null, which shows that the loader made up no extra
    // instrument.
    EXPECT_EQ(module->Instruments[c.instruments.size()], nullptr) << c.name;
    for (size_t k = 0; k < packed.size(); ++k) {
      const ModulePattern* got = module->Patterns[k];
      ASSERT_NE(got, nullptr) << c.name << ": pattern " << k;
      EXPECT_EQ(uint32_t{got->Length}, packed[k].size() + 2) << c.name << ": pattern " << k;
      EXPECT_EQ(Bytes(got->Rows(), got->Rows() + got->RowBytes()), packed[k]) << c.name << ": pattern " << k;
    }
    EXPECT_EQ(module->Patterns[packed.size()], nullptr) << c.name;
    FreeModule(module);
    // Loading may leave no block behind once the module is freed; a leak is pinned to its case
    // because this is checked in each round.
    EXPECT_EQ(heap.blocks_in_use(), 0u) << c.name;
  }
}

TEST_F(ModuleWriterTest, GapsInTheTablesKeepTheNumbersOfLaterEntries) {
  ModuleBuilder builder;
  builder.Song().ChannelCount = 4;
  builder.Song().OrderCount = 1;
  builder.AddInstrument({}, std::vector<int8_t>(10, 1));
  builder.AddPattern(PackPatternRows({}, 4));
  // A copy of the tables with the same pointers in it: moving entries here leaves the builder's
  // own tables alone, but the builder must live until the file is written.
  MusicModule gapped = builder.Module();
  gapped.Instruments[2] = gapped.Instruments[0];
  gapped.Instruments[0] = nullptr;
  gapped.Patterns[1] = gapped.Patterns[0];
  gapped.Patterns[0] = nullptr;

  MusicModule* module = Load(WriteModule(gapped));
  ASSERT_NE(module, nullptr);
  // Chunks carry no number, so a loaded entry is numbered by its place in the file. The null slots
  // 0 and 1 must therefore be written as empty instruments, or the third would come back as the
  // first.
  for (int k : {0, 1}) {
    ASSERT_NE(module->Instruments[k], nullptr) << "instrument " << k + 1;
    EXPECT_EQ(uint32_t{module->Instruments[k]->Length}, 0u) << "instrument " << k + 1;
  }
  ASSERT_NE(module->Instruments[2], nullptr);
  EXPECT_EQ(uint32_t{module->Instruments[2]->Length}, 10u);
  ASSERT_NE(module->Patterns[0], nullptr);
  // The missing pattern comes back as 64 zero bytes, one end mark for each row, which plays as an
  // empty pattern.
  EXPECT_EQ(Bytes(module->Patterns[0]->Rows(), module->Patterns[0]->Rows() + module->Patterns[0]->RowBytes()),
            Bytes(kPatternRows, 0));
  ASSERT_NE(module->Patterns[1], nullptr);
  // Filling stops at the last entry in use; the null slots after it are not written.
  EXPECT_EQ(module->Patterns[2], nullptr);
  FreeModule(module);
}

TEST(WriteModule, ChunkSizesAddUpToTheFormLength) {
  ModuleBuilder builder;
  builder.AddInstrument({}, std::vector<int8_t>(33, 5));  // an odd size: no padding byte
  builder.AddPattern(PackPatternRows({}, 4));
  const Bytes file = WriteModule(builder.Module());
  // Reads four bytes, lowest first. The top byte is widened to unsigned before its shift, so that
  // its high bit does not land in the sign of an int.
  auto le32 = [&](size_t at) {
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t{file[at + 3]} << 24;
  };
  ASSERT_GE(file.size(), 12u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
  // The form length leaves out the RIFF tag and the length field itself, 8 bytes together.
  EXPECT_EQ(le32(4), file.size() - 8);
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "DSMF");
  std::vector<std::pair<std::string, uint32_t>> chunks;
  // Starts after the 12-byte form header and steps by tag, size field and contents. A padding byte
  // after the odd-sized INST chunk would put the next tag one byte off and spoil the list.
  for (size_t at = 12; at + 8 <= file.size(); at += 8 + le32(at + 4)) {
    chunks.emplace_back(std::string(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 4),
                        le32(at + 4));
  }
  // INST is a 64-byte record plus 33 sample bytes, and PATT a 2-byte length plus one zero for each
  // row. With three 8-byte chunk headers and the 12-byte form header the file has 12 + 200 + 105 +
  // 74 = 391 bytes, so its form length is 383.
  const std::vector<std::pair<std::string, uint32_t>> expected = {{"SONG", 192},
                                                                  {"INST", 64 + 33},
                                                                  {"PATT", 2 + kPatternRows}};
  EXPECT_EQ(chunks, expected);
}

}  // namespace
}  // namespace music
