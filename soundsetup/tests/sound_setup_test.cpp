// The setup menu driven with keys: the files it writes, its pages on screen, the list.
#include "soundsetup/tests/setup_fixture.h"

namespace soundsetup::testing {
namespace {

using platform::pc::Rgb6;

const std::vector<std::string> kCardTexts = {
    "          None          ", "      Sound Blasta      ", "Sound Blasta Two.Zer0one",
    "    Sound Blasta Pro    ", "    Sound Blasta 16!    ", "   Gravis  Ultras0und   ",
};
const std::vector<std::string> kPortTexts = {
    "       port 0x210       ", "       port 0x220       ", "       port 0x230       ", "       port 0x240       ",
    "       port 0x250       ", "       port 0x260       ", "       port 0x270       ", "       port 0x280       ",
};
const std::vector<std::string> kIrqTexts = {
    "         irq 02         ", "         irq 03         ", "         irq 05         ", "         irq 07         ",
    "         irq 10         ", "         irq 11         ", "         irq 12         ", "         irq 15         ",
};
const std::vector<std::string> kDmaTexts = {
    "         dma  0         ",
    "         dma  1         ",
    "         dma  3         ",
};
const std::vector<std::string> kRateTexts = {
    "        8000  Hz        ", "        12000 Hz        ", "        16000 Hz        ", "        20000 Hz        ",
    "        22000 Hz        ", "        28000 Hz        ", "        36000 Hz        ", "        44100 Hz        ",
};

// Keys that choose row `row` of a fresh list: Down row - 1 times, then Enter.
std::vector<Key> Choose(int row) { return Then(Times(row - 1, kDown), {kEnter}); }

using SoundSetupTest = SetupFixture;

TEST_F(SoundSetupTest, WritesTheExampleFilesFromTheKeysPressed) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    Bytes file;
  };
  const Case cases[] = {
      {"no sound device", {kEnter}, {0x00, 0x00, 0x20, 0x02, 0x05, 0x01, 0x44, 0xAC}},
      {"Sound Blaster Pro, 0x220, IRQ 7, DMA 1, 44100 Hz",
       Then(Then(Then(Then(Choose(4), Choose(2)), Choose(4)), Choose(2)), {kUp, kEnter}),
       {0x03, 0x00, 0x20, 0x02, 0x07, 0x01, 0x22, 0x56}},
      {"Sound Blaster 16, 0x240, IRQ 10, DMA 3, 22000 Hz, F1 as Enter",
       Then(Then(Then(Then(Then(Times(4, kDown), {kF1}), Choose(4)), Then(Times(4, kUp), {kEnter})), {kUp, kF1}),
            Choose(5)),
       {0x04, 0x00, 0x40, 0x02, 0x0A, 0x03, 0xF0, 0x55}},
  };
  for (const Case& k : cases) {
    std::filesystem::remove("SOUND.CFG");
    sound_setup = {};
    Answer(k.keys);
    ASSERT_EQ(RunSetup(), 0) << k.name << ": the setup still waits for a key";
    EXPECT_EQ(ReadBytes("SOUND.CFG"), k.file) << k.name;
  }
}

TEST_F(SoundSetupTest, CapsTheRateOnlyForSoundBlasterAndSoundBlasterPro) {
  struct Case {
    int card_type;
    int rate_row;
    uint16_t stored;
  };
  const Case cases[] = {
      {1, 8, 22050}, {1, 6, 22050}, {1, 5, 22000}, {2, 8, 44100}, {2, 7, 36000}, {3, 8, 22050},
      {3, 7, 22050}, {3, 5, 22000}, {4, 8, 44100}, {4, 6, 28000}, {5, 8, 44100}, {5, 1, 8000},
  };
  for (const Case& k : cases) {
    std::filesystem::remove("SOUND.CFG");
    sound_setup = {};
    Answer(Then(Then(Choose(k.card_type + 1), {kEnter, kEnter, kEnter}), Choose(k.rate_row)));
    const std::string name = "card type " + std::to_string(k.card_type) + ", rate row " + std::to_string(k.rate_row);
    ASSERT_EQ(RunSetup(), 0) << name;
    const Bytes expected{static_cast<uint8_t>(k.card_type), 0x00, 0x10, 0x02, 0x02, 0x00,
                         static_cast<uint8_t>(k.stored), static_cast<uint8_t>(k.stored >> 8)};
    EXPECT_EQ(ReadBytes("SOUND.CFG"), expected) << name;
  }
}

// Each page as it waits for its last key: picture, digit, list with the bar on the row about
// to be chosen, list colours lit; the DMA page has only its three rows.
TEST_F(SoundSetupTest, EveryPageShowsItsDigitAndItsRows) {
  struct Page {
    char digit;
    const std::vector<std::string>* rows;
    int chosen;
  };
  const Page pages[] = {{'1', &kCardTexts, 5}, {'2', &kPortTexts, 4}, {'3', &kIrqTexts, 5},
                        {'4', &kDmaTexts, 3},  {'5', &kRateTexts, 5}};
  std::array<Snapshot, 5> seen;
  for (int p = 0; p < 5; ++p) {
    Answer(Times(pages[p].chosen - 1, kDown));
    SnapshotBeforeNextKey(seen[p]);
    Answer({kEnter});
  }
  ASSERT_EQ(RunSetup(), 0);
  for (int p = 0; p < 5; ++p) {
    const auto expected = SetupPage(pages[p].digit, *pages[p].rows, pages[p].chosen);
    EXPECT_EQ(seen[p].page, expected) << "page " << pages[p].digit << "\n" << PageDifferences(expected, seen[p].page);
    EXPECT_EQ(seen[p].dac[4], (Rgb6{0, 38, 38})) << "page " << pages[p].digit;
    EXPECT_EQ(seen[p].dac[5], (Rgb6{0, 0, 38})) << "page " << pages[p].digit;
  }
  for (const std::string& row : kCardTexts) EXPECT_EQ(row.size(), 24u) << row;
}

}  // namespace
}  // namespace soundsetup::testing
