/*
 * Runs the loader against the kit itself on a test machine, to check what depends on both: who
 * holds the sample data, how a full card is reported, and whether a loaded module plays and moves
 * the meters. The tests write a small module file, load it, and compare heap blocks, open files or
 * the kit's free memory with what should be left. The kit must be started before a module with
 * samples can load, and the fixture stops the timer and the kit after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "music/kit.h"
#include "music/module_format/loader.h"
#include "music/processor_check.h"
#include "music/tests/loader_fixture.h"
#include "music/timer.h"
#include "music/vu_meters.h"
#include "platform/testing/test_machine.h"

namespace music {
namespace {

using namespace fixture;

soundsetup::SoundCardConfig Card(uint8_t type) {
  soundsetup::SoundCardConfig c;
  c.CardType = type;
  c.Port = 0x220;
  c.Irq = 7;
  c.Dma = 1;
  c.SampleRate = 22050;
  return c;
}

// One note on each of four channels in row 0: instrument 1 at volumes 64, 48, 32, 16.
std::string FourNotes() {
  std::string rows;
  // Each entry is a control byte, then note 49, instrument 1 and the volume; channel 2 gives 0xE2,
  // 49, 1, 32.
  for (int ch = 0; ch < 4; ++ch)
    rows += std::string{static_cast<char>(0xE0 | ch), 49, 1, static_cast<char>(64 - 16 * ch)};
  // This 0 closes row 0, and the 63 zeros added next are the empty rows 1 to 63.
  rows += '\0';
  rows += std::string(kPatternRows - 1, '\0');
  return rows;
}

class LoaderKitTest : public ::testing::Test {
 protected:
  void SetUp() override { heap.HeapErrorHandler = true; }
  void TearDown() override {
    // The timer goes first because its callback may be KitPoll, which should not run while the kit
    // shuts down.
    TimerStop();
    KitDone();
  }
  MusicModule* Load(std::string_view bytes) {
    // The file is written in upper case and opened in mixed case, so the load also relies on names
    // matching without regard to case.
    dir.Write("MOLVANE2.DSM", bytes);
    return LoadModule("Molvane2.DSM", 0);
  }
  platform::TestMachine t;
  ScratchDirectory dir;
};

TEST_F(LoaderKitTest, LoadingBeforeKitInitGivesCode2) {
  EXPECT_EQ(Load(Form(Chunk("INST", Sampled(100)))), nullptr);
  EXPECT_EQ(loader.ModuleError, kModuleNoCardMemory);
  EXPECT_EQ(heap.blocks_in_use(), 0u);
  EXPECT_EQ(t.pc.dos_files.open_count(), 0);
}

TEST_F(LoaderKitTest, TheSampleBlocksGoAtLoadTimeWhenTheKitKeepsItsOwnCopies) {
  const struct {
    const char* name;
    uint8_t card;
    size_t blocks;  // module, 2 records, 1 pattern (+ 2 samples in system memory)
  } rows[] = {{"silent device", soundsetup::CardNone, 4},
              {"Gravis UltraSound", soundsetup::CardGravisUltraSound, 4},
              {"Sound Blaster 16", soundsetup::CardSoundBlaster16, 6}};
  const std::string file = Form(Chunk("SONG", SongData({})) + Chunk("INST", Sampled(300)) +
                                Chunk("INST", Sampled(200)) + Chunk("PATT", PatternData(FourNotes())));
  for (const auto& r : rows) {
    // Each card starts from fresh program state, so the heap flag from SetUp has to be set again.
    platform::LoadFreshProgramImage();
    heap.HeapErrorHandler = true;
    ASSERT_FALSE(KitInit(Card(r.card))) << r.name;
    // Taken after KitInit and before the load, so a sample that is not given back shows up as a
    // difference.
    const size_t card_free = kit.memory.free_bytes();
    MusicModule* module = Load(file);
    ASSERT_NE(module, nullptr) << r.name;
    EXPECT_EQ(heap.blocks_in_use(), r.blocks) << r.name;
    FreeModule(module);
    EXPECT_EQ(heap.blocks_in_use(), 0u) << r.name;
    EXPECT_EQ(kit.memory.free_bytes(), card_free) << r.name << ": the kit's copies are given back";
    KitDone();
  }
}

TEST_F(LoaderKitTest, TheGravisCardsMemoryRunsOutAtThe17thLongSample) {
  ASSERT_FALSE(KitInit(Card(soundsetup::CardGravisUltraSound)));
  std::string chunks;
  // Sixteen of these samples come to 1048560 bytes, and the seventeenth would make it 1114095. The
  // failed load must also give back the samples already on the card.
  for (int i = 0; i < 17; ++i) chunks += Chunk("INST", Sampled(65535));
  EXPECT_EQ(Load(Form(chunks)), nullptr);
  EXPECT_EQ(loader.ModuleError, kModuleNoCardMemory);
  EXPECT_EQ(heap.blocks_in_use(), 0u);
  EXPECT_EQ(kit.memory.free_bytes(), kGravisMemoryBytes);
  EXPECT_EQ(t.pc.dos_files.open_count(), 0);
}

TEST_F(LoaderKitTest, ALoadedModulePlaysAndTheMetersShowItsVoices) {
  ASSERT_FALSE(KitInit(Card(soundsetup::CardNone)));
  MusicModule* module =
      Load(Form(Chunk("SONG", SongData({})) + Chunk("INST", Sampled(4000)) + Chunk("PATT", PatternData(FourNotes()))));
  ASSERT_NE(module, nullptr);
  KitSetVoices(6, module->Song.Amplification);
  for (uint16_t v = 0; v < 4; ++v) KitSetVoicePan(v, 164);
  ASSERT_FALSE(KitPlayMusic(module));
  TimerStart();
  TimerSetRate(80);
  // From here the timer polls the kit while the test just waits for machine events.
  TimerSetCallback(&KitPoll);
  VuHookInstall();
  VuMetersOn();
  // Clears what was on the screen, so the colons counted below were drawn by the meters.
  t.pc.vga.memory.fill(0);
  // The first BIOS tick after the first row: every voice shows its level.
  const uint32_t ticks = platform::BiosDataWord(platform::bios::kBdaTickCount);
  while (platform::BiosDataWord(platform::bios::kBdaTickCount) == ticks) t.pc.WaitForEvent();
  const VoiceTable* table = KitVoiceTable();
  for (int voice = 0; voice < 4; ++voice) {
    const int row = kVuFirstRow + 2 * voice;
    // One cell stands for four steps of level: a level of 50 fills 12 cells.
    const int cells = table->Voices[voice].MeterLevel >> 2;
    std::string field = t.Text(kVuFieldColumn, row, kVuFieldCells);
    const size_t colons = static_cast<size_t>(std::count(field.begin(), field.end(), ':'));
    EXPECT_EQ(colons, static_cast<size_t>(cells)) << "voice " << voice;
    EXPECT_GT(cells, 0) << "voice " << voice;
  }
  // Voice 0 was started at volume 64 and voice 3 at 16, so their levels must differ.
  EXPECT_GT(table->Voices[0].MeterLevel, table->Voices[3].MeterLevel);
  VuMetersOff();
  // Playing reads the module, so it has to stop before the module is freed.
  KitStopMusic();
  FreeModule(module);
  EXPECT_EQ(heap.blocks_in_use(), 0u);
  VuHookRemove();
}

}  // namespace
}  // namespace music
