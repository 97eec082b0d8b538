/*
 * Tests the module loader with a fake kit, so that refusals by the kit can be set up and its calls
 * counted. Files are put together from chunks, written to a scratch directory and loaded; the
 * tests then look at the module, the error code, and what remains in the heap, in the file table
 * and with the kit. The heap, the loader's error code and the fake kit are global state, so the
 * fixture resets the fake before each test, and tables of cases reset what they need before each
 * row.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "music/module_format/loader.h"
#include "music/processor_check.h"
#include "music/tests/loader_fake_kit.h"
#include "music/tests/loader_fixture.h"
#include "platform/testing/test_machine.h"

namespace music {
namespace {

using namespace fixture;

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The allocation tests count on this flag: with it set, a failed request comes back to the
    // loader as code 1.
    heap.HeapErrorHandler = true;
    // The fake is global, so call counts and settings from an earlier test would otherwise carry
    // over.
    fake_kit = {};
  }
  // Loads `bytes` as "SONG.DSM".
  MusicModule* Load(std::string_view bytes, int32_t offset = 0) {
    // Each call writes the same file name again, so one test can load several different modules in
    // turn.
    dir.Write("SONG.DSM", bytes);
    return LoadModule("SONG.DSM", offset);
  }
  // Everything given back, every file closed, every kit sample released.
  void ExpectNothingLeft(const std::string& name) const {
    // The three checks cover the three things a load can hold: heap blocks, the open file and
    // samples taken over by the kit.
    EXPECT_EQ(heap.blocks_in_use(), 0u) << name;
    EXPECT_EQ(t.pc.dos_files.open_count(), 0) << name;
    EXPECT_TRUE(fake_kit.samples.empty()) << name;
  }
  platform::TestMachine t;
  ScratchDirectory dir;
};

struct FailureRow {
  const char* name;
  std::string file;
  uint16_t code;
};

TEST_F(LoaderTest, EveryFailureGivesItsCodeAndLeavesNothingBehind) {
  const std::string song = Chunk("SONG", SongData({}));
  const std::string inst = Chunk("INST", Sampled(8));
  const std::string patt = Chunk("PATT", PatternData());
  std::string many_inst, many_patt;
  // One more than the instrument table holds, 101 in all; the patterns below get 129 in the same
  // way.
  for (int i = 0; i < kModuleInstruments + 1; ++i) many_inst += inst;
  for (int i = 0; i < kModulePatterns + 1; ++i) many_patt += patt;
  // A form length beyond the real bytes makes the loader look for more after the file has ended.
  // The song chunk takes 200 bytes, so a form length of 4 + 300 leaves 100 unaccounted for. The
  // song size 0x10000 + 192 would pass for 192 if its high half were ignored. Pattern lengths 0
  // and 1 are less than the length word itself, and a length of 66 promises 64 row bytes where 63
  // follow.
  const FailureRow rows[] = {
      {"fewer than 12 bytes", "RIFF" + Le32(4) + "DSM", kModuleDamaged},
      {"empty file", "", kModuleDamaged},
      {"another form type", Form("", 4, "DSMX"), kModuleBadFormat},
      {"not a RIFF file", "RIFX" + Le32(4) + "DSMF", kModuleBadFormat},
      {"form type in lower case", Form("", 4, "dsmf"), kModuleBadFormat},
      {"short chunk header", Form(song + "INST" + Le16(3), 4 + 300), kModuleDamaged},
      {"chunk sizes short of the form length", Form(song, 4 + 300), kModuleDamaged},
      {"short song data", Form("SONG" + Le32(192) + std::string(100, 'x'), 4 + 200), kModuleDamaged},
      {"song chunk longer than the header", Form(Chunk("SONG", std::string(193, 'x'))), kModuleDamaged},
      {"song size with high bits", Form(Chunk("SONG", SongData({}), 0x10000 + 192)), kModuleDamaged},
      {"short instrument record", Form("INST" + Le32(64) + std::string(63, 'i'), 4 + 72), kModuleDamaged},
      {"short sample data", Form(Chunk("INST", InstrumentData({100, std::string(99, 's')}))), kModuleDamaged},
      {"sample of 65536 bytes", Form(Chunk("INST", InstrumentData({65536, std::string(65536, 's')}))), kModuleDamaged},
      {"sample of 65537 bytes", Form(Chunk("INST", InstrumentData({65537, std::string(65537, 's')}))), kModuleDamaged},
      {"101st instrument", Form(many_inst), kModuleDamaged},
      {"129th pattern", Form(many_patt), kModuleDamaged},
      {"pattern length 1", Form(Chunk("PATT", Le16(1) + std::string(8, '\0'))), kModuleDamaged},
      {"pattern length 0", Form(Chunk("PATT", Le16(0) + std::string(8, '\0'))), kModuleDamaged},
      {"short pattern length", Form("PATT" + Le32(2) + "x", 4 + 10), kModuleDamaged},
      {"short pattern rows", Form(Chunk("PATT", Le16(66) + std::string(63, '\0'))), kModuleDamaged},
      {"failure after instruments and patterns", Form(song + inst + patt + inst + patt + "PATT" + Le32(9), 4 + 2000),
       kModuleDamaged},
      {"unknown chunk past the largest seek", Form(Chunk("TEXT", "", 0xFFFFFFF8u) + song, 4 + 200), kModuleDamaged},
  };
  for (const FailureRow& r : rows) {
    // The error code outlives a load, so without a fresh start the code of the previous row could
    // satisfy this row's check. The heap flag must be set again afterwards.
    platform::LoadFreshProgramImage();
    heap.HeapErrorHandler = true;
    fake_kit = {};
    MusicModule* module = Load(r.file);
    EXPECT_EQ(module, nullptr) << r.name;
    // A failed load returns null, and passing that on to FreeModule must neither do harm nor
    // change the error code checked next.
    FreeModule(module);
    EXPECT_EQ(loader.ModuleError, r.code) << r.name;
    ExpectNothingLeft(r.name);
  }
}

TEST_F(LoaderTest, AMissingFileGivesCode3) {
  // Calls LoadModule directly because the fixture's Load would create the file first.
  EXPECT_EQ(LoadModule("NOSUCH.DSM", 0), nullptr);
  EXPECT_EQ(loader.ModuleError, kModuleNotFound);
  ExpectNothingLeft("missing file");
}

TEST_F(LoaderTest, ANegativeStartOffsetIsASeekFailure) {
  // The file exists and opens, so the failure comes from the seek and is reported as damaged, not
  // as not found.
  EXPECT_EQ(Load(Form(""), -1), nullptr);
  EXPECT_EQ(loader.ModuleError, kModuleDamaged);
  ExpectNothingLeft("negative offset");
}

TEST_F(LoaderTest, LoadingBeforeTheKitIsStartedGivesCode2AtTheFirstSample) {
  fake_kit.initialised = false;
  // The first instrument has no sample and loads without the kit. The second is the first to need
  // it, and a load count of 1 shows that the loader stops there without trying the third.
  const std::string file = Form(Chunk("INST", InstrumentData({})) + Chunk("PATT", PatternData()) +
                                Chunk("INST", Sampled(16)) + Chunk("INST", Sampled(16)));
  EXPECT_EQ(Load(file), nullptr);
  EXPECT_EQ(loader.ModuleError, kModuleNoCardMemory);
  EXPECT_EQ(fake_kit.load_calls, 1);
  ExpectNothingLeft("before KitInit");
}

TEST_F(LoaderTest, ShortCardMemoryGivesCode2AndReleasesTheEarlierSamples) {
  fake_kit.storage = kStorageKitOwned;
  // Room for one sample: the first is accepted and the second refused. The single release expected
  // below means that the refused sample is not given back as well.
  fake_kit.card_room = 1;
  EXPECT_EQ(Load(Form(Chunk("INST", Sampled(16)) + Chunk("INST", Sampled(16)))), nullptr);
  EXPECT_EQ(loader.ModuleError, kModuleNoCardMemory);
  EXPECT_EQ(fake_kit.free_calls, 1) << "the first sample is given back to the kit";
  ExpectNothingLeft("short card memory");
}

TEST_F(LoaderTest, AFailedAllocationGivesCode1WhereverItHappens) {
  // Requests in order: the module, record 1, sample 1, pattern 0, record 2 (no sample).
  const std::string file = Form(Chunk("SONG", SongData({})) + Chunk("INST", Sampled(32)) +
                                Chunk("PATT", PatternData()) + Chunk("INST", InstrumentData({})));
  const struct {
    const char* name;
    long fail_after;
  } rows[] = {{"the module", 0},
              {"the first record", 1},
              {"its sample block", 2},
              {"the pattern", 3},
              {"the second record", 4}};
  for (const auto& r : rows) {
    platform::LoadFreshProgramImage();
    heap.HeapErrorHandler = true;
    fake_kit = {};
    // The value is the number of requests that still succeed: 0 fails the module itself, and 4
    // lets four through and fails the second record.
    heap.fail_after = r.fail_after;
    EXPECT_EQ(Load(file), nullptr) << r.name;
    EXPECT_EQ(loader.ModuleError, kModuleNoMemory) << r.name;
    ExpectNothingLeft(r.name);
  }
  // Five requests make up the whole load, so this limit is not reached. A loader that asked for
  // one more block would fail here.
  heap.fail_after = 5;
  MusicModule* module = Load(file);
  ASSERT_NE(module, nullptr) << "a shortage after the last request";
  FreeModule(module);
  ExpectNothingLeft("after a whole load");
}

TEST_F(LoaderTest, FormLength4GivesAnAllZeroModule) {
  // The form length counts the four bytes of the form type, so 4 means that no chunks follow.
  MusicModule* module = Load(Form("", 4));
  ASSERT_NE(module, nullptr);
  const MusicModule zero{};
  EXPECT_EQ(std::memcmp(&module->Song, &zero.Song, sizeof(SongHeader)), 0);
  for (ModuleInstrument* i : module->Instruments) EXPECT_EQ(i, nullptr);
  for (ModulePattern* p : module->Patterns) EXPECT_EQ(p, nullptr);
  // The one block is the module itself.
  EXPECT_EQ(heap.blocks_in_use(), 1u);
  FreeModule(module);
  ExpectNothingLeft("form length 4");
}

TEST_F(LoaderTest, TheSongHeaderIsTheChunkDataByteForByte) {
  Song s;
  s.order_count = 3;
  // The explicit length is needed because the order list contains zero bytes, which would end a
  // plain C string.
  s.orders = std::string("\x00\x01\x00", 3);
  const std::string data = SongData(s);
  MusicModule* module = Load(Form(Chunk("SONG", data)));
  ASSERT_NE(module, nullptr);
  // Comparing raw bytes covers the whole header, including fields not checked by name below, and
  // relies on the struct having the same layout as the file.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&module->Song), sizeof(SongHeader)), data);
  EXPECT_EQ(module->Song.OrderCount, 3);
  EXPECT_EQ(module->Song.ChannelCount, 4);
  EXPECT_EQ(module->Song.Amplification, 0x40);
  EXPECT_EQ(module->Song.Tempo, 125);
  FreeModule(module);
}

TEST_F(LoaderTest, AShortSongChunkLeavesTheRestZeroAndALaterOneOverwritesItsBytes) {
  const std::string first = SongData({});
  MusicModule* module = Load(Form(Chunk("SONG", first) + Chunk("SONG", "LATER")));
  ASSERT_NE(module, nullptr);
  const std::string header(reinterpret_cast<const char*>(&module->Song), sizeof(SongHeader));
  // The second chunk replaces five bytes and leaves the others: "TEST SONG" turns into
  // "LATERSONG".
  EXPECT_EQ(header, "LATER" + first.substr(5));
  FreeModule(module);
  // The module just freed had a full header, so this load also shows that the rest is zeroed and
  // not left over from old memory.
  module = Load(Form(Chunk("SONG", "ABC")));
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&module->Song), sizeof(SongHeader)),
            "ABC" + std::string(sizeof(SongHeader) - 3, '\0'));
  FreeModule(module);
}

TEST_F(LoaderTest, AnOddSizedUnknownChunkIsPassedOverAndTheNextHeaderFollowsDirectly) {
  // RIFF normally pads an odd chunk to an even length, but here "SONG" comes right after the three
  // bytes of "odd". The lower-case "song" counts as an unknown chunk, as identifiers are compared
  // with case, so it must not overwrite the name.
  MusicModule* module = Load(Form(Chunk("TEXT", "odd") + Chunk("SONG", "SONG DATA") + Chunk("song", "xyz")));
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(module->Song.Name), 9), "SONG DATA");
  FreeModule(module);
}

TEST_F(LoaderTest, TheStartOffsetIsWhereTheRiffHeaderIsRead) {
  const std::string module_bytes = Form(Chunk("SONG", "AT 100"));
  // The bytes after the module lie beyond its form length and must not be read as another chunk.
  const std::string file = std::string(100, 'j') + module_bytes + "trailing";
  MusicModule* module = Load(file, 100);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(module->Song.Name), 6), "AT 100");
  FreeModule(module);
  // Offset 0 finds "jjjj" where "RIFF" should be, and offset 99 finds "jRIF". The loader does not
  // search forward for the header.
  EXPECT_EQ(Load(file, 0), nullptr);
  EXPECT_EQ(loader.ModuleError, kModuleBadFormat);
  EXPECT_EQ(Load(file, 99), nullptr) << "one byte early";
  EXPECT_EQ(loader.ModuleError, kModuleBadFormat);
}

TEST_F(LoaderTest, ModuleErrorKeepsAnEarlierCodeAfterASuccess) {
  EXPECT_EQ(LoadModule("NOSUCH.DSM", 0), nullptr);
  MusicModule* module = Load(Form(""));
  ASSERT_NE(module, nullptr);
  // A successful load leaves the old code in place, so callers have to judge success by the
  // returned pointer and read the code just after a null.
  EXPECT_EQ(loader.ModuleError, kModuleNotFound);
  FreeModule(module);
}

TEST_F(LoaderTest, InstrumentsAndPatternsAreNumberedInFileOrder) {
  // The two kinds are mixed in the file to show that each has its own count. The second instrument
  // has no sample but still takes a slot, so the one with 'c' is at index 2.
  const std::string file = Form(Chunk("INST", Sampled(4, 'a')) + Chunk("PATT", PatternData(std::string(10, '\1'))) +
                                Chunk("INST", InstrumentData({})) + Chunk("PATT", PatternData(std::string(20, '\2'))) +
                                Chunk("INST", Sampled(6, 'c')));
  MusicModule* module = Load(file);
  ASSERT_NE(module, nullptr);
  ASSERT_NE(module->Instruments[0], nullptr);
  ASSERT_NE(module->Instruments[1], nullptr);
  ASSERT_NE(module->Instruments[2], nullptr);
  // The first slot after the last instrument stays null, as does the pattern slot checked below.
  EXPECT_EQ(module->Instruments[3], nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(module->Instruments[0]->Sample), 4), "aaaa");
  EXPECT_EQ(module->Instruments[1]->Sample, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(module->Instruments[2]->Sample), 6), "cccccc");
  EXPECT_EQ(module->Instruments[2]->Length, 6u);
  EXPECT_EQ(module->Instruments[0]->Volume, 64);
  EXPECT_EQ(module->Instruments[0]->MiddleCRate, 8363);
  ASSERT_NE(module->Patterns[0], nullptr);
  ASSERT_NE(module->Patterns[1], nullptr);
  EXPECT_EQ(module->Patterns[2], nullptr);
  // The stored length includes its own two bytes: 10 row bytes give 12, and 20 give 22.
  EXPECT_EQ(module->Patterns[0]->Length, 12);
  EXPECT_EQ(module->Patterns[1]->Length, 22);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(module->Patterns[1]->Rows()), 20), std::string(20, '\2'));
  // Three instruments but two calls, since the one without sample data is not passed to the kit.
  EXPECT_EQ(fake_kit.load_calls, 2);
  FreeModule(module);
  EXPECT_EQ(fake_kit.free_calls, 2);
  ExpectNothingLeft("three instruments, two patterns");
}

TEST_F(LoaderTest, InstrumentsAreReadByTheirContentsNotByTheChunkSize) {
  // The "INST" chunk claims 0 data bytes: the record and its sample are read anyway, the
  // next header follows the sample, and the size only counts down the form length.
  const std::string file = Form(Chunk("INST", Sampled(5, 'q'), 0) + Chunk("SONG", "NEXT"), 4 + 8 + 8 + 4);
  // The form length of 24 is 4 for the form type, 8 for the INST header with its claimed 0 bytes,
  // and 12 for the SONG chunk. The 69 bytes of record and sample are in the file but not in that
  // sum.
  MusicModule* module = Load(file);
  ASSERT_NE(module, nullptr);
  ASSERT_NE(module->Instruments[0], nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(module->Instruments[0]->Sample), 5), "qqqqq");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(module->Song.Name), 4), "NEXT");
  FreeModule(module);
}

TEST_F(LoaderTest, WhereTheSampleDataLivesFollowsTheKitsStorage) {
  const std::string file = Form(Chunk("INST", Sampled(8, 'x')) + Chunk("INST", Sampled(8, 'y')));
  const struct {
    const char* name;
    uint8_t storage;
    size_t blocks_while_loaded;  // module + 2 records (+ 2 sample blocks kept in memory)
  } rows[] = {{"kit keeps its own copy", kStorageKitOwned, 3},
              {"samples stay in system memory", kStorageSystemMemory, 5}};
  for (const auto& r : rows) {
    // Resets the call counts, so the two releases expected below belong to this row alone.
    fake_kit = {};
    fake_kit.storage = r.storage;
    MusicModule* module = Load(file);
    ASSERT_NE(module, nullptr) << r.name;
    EXPECT_EQ(heap.blocks_in_use(), r.blocks_while_loaded) << r.name;
    // When the kit keeps its own copy, the loader's block is already gone, so Sample must point to
    // bytes that are still valid. Reading the last byte of the second sample checks this for both
    // kinds of storage.
    EXPECT_EQ(module->Instruments[1]->Sample[7], 'y') << r.name;
    FreeModule(module);
    EXPECT_EQ(fake_kit.free_calls, 2) << r.name;
    ExpectNothingLeft(r.name);
  }
}

TEST_F(LoaderTest, AnInstrumentWithoutSampleDataNeverReachesTheKit) {
  MusicModule* module = Load(Form(Chunk("INST", InstrumentData({}))));
  ASSERT_NE(module, nullptr);
  ASSERT_NE(module->Instruments[0], nullptr);
  // The reference stored in the file must be replaced by null, or the free path would take it for
  // a real sample.
  EXPECT_EQ(module->Instruments[0]->Sample, nullptr) << "the file's 0xDEADBEEF is not taken";
  FreeModule(module);
  // Load and free are both skipped for such an instrument, which keeps the kit's calls in pairs.
  EXPECT_EQ(fake_kit.load_calls, 0);
  EXPECT_EQ(fake_kit.free_calls, 0);
  ExpectNothingLeft("no sample");
}

TEST_F(LoaderTest, FreeModuleOfNoneDoesNothing) {
  FreeModule(nullptr);
  EXPECT_EQ(fake_kit.free_calls, 0);
  EXPECT_EQ(heap.blocks_in_use(), 0u);
}

TEST_F(LoaderTest, FullTablesLoadAndTheLimitIsRefusedBeforeReading) {
  std::string chunks;
  for (int i = 0; i < kModuleInstruments; ++i) chunks += Chunk("INST", Sampled(2));
  for (int i = 0; i < kModulePatterns; ++i) chunks += Chunk("PATT", PatternData());
  // Exactly 100 instruments and 128 patterns must still load, with the last slot of each table
  // filled.
  MusicModule* module = Load(Form(chunks));
  ASSERT_NE(module, nullptr);
  EXPECT_NE(module->Instruments[kModuleInstruments - 1], nullptr);
  EXPECT_NE(module->Patterns[kModulePatterns - 1], nullptr);
  FreeModule(module);
  // The first load already made 100 calls, so the count has to start again from zero before the
  // refused one.
  fake_kit = {};
  EXPECT_EQ(Load(Form(chunks + Chunk("INST", Sampled(2)))), nullptr);
  EXPECT_EQ(fake_kit.load_calls, kModuleInstruments) << "the 101st sample is not handed to the kit";
  ExpectNothingLeft("101st instrument");
}

}  // namespace
}  // namespace music
