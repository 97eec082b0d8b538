// The setup menu driven with keys: the files it writes, its pages on screen, the list.
#include "soundsetup/tests/setup_fixture.h"

namespace soundsetup::testing {
namespace {

using platform::pc::Rgb6;

// Drives the whole setup and its list control with timed key presses, then compares files, screen
// cells and palette writes. Keys and snapshots are scheduled before the run, and their callbacks
// fire while the program waits on the simulated clock, so results are checked after it ends. Row
// texts are indexed from 0, but the tests count rows from 1, as the bar does. Runs that need the
// menu must find no complete file, which is why loops over cases delete "SOUND.CFG" first.
const std::vector<std::string> kCardTexts = {
    "          None          ", "      Sound Blasta      ", "Sound Blasta Two.Zer0one",
    "    Sound Blasta Pro    ", "    Sound Blasta 16!    ", "   Gravis  Ultras0und   ",
};
// Row n stands for port 0x200 + n * 0x10, so row 4 is 0x240.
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
  // The Pro case picks card row 4 (type 3), port 0x220, IRQ row 4 (7) and DMA row 2 (1). Up on the
  // rate page wraps from row 1 to row 8, 44100, which is stored capped as 0x5622, or 22050. In the
  // last case four Ups on the IRQ page go 8, 7, 6, 5 and reach IRQ 10, and one Up on the DMA page
  // reaches row 3.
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
    // A complete file from the previous case would make the setup return without showing a page,
    // and the global sound_setup would carry over earlier choices, so both are reset.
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
  // Rate row 8 is 44100 and row 6 is 28000; both come out as 22050 for card type 1. Row 5, 22000,
  // lies below the cap and is stored as chosen.
  const Case cases[] = {
      {1, 8, 22050}, {1, 6, 22050}, {1, 5, 22000}, {2, 8, 44100}, {2, 7, 36000}, {3, 8, 22050},
      {3, 7, 22050}, {3, 5, 22000}, {4, 8, 44100}, {4, 6, 28000}, {5, 8, 44100}, {5, 1, 8000},
  };
  for (const Case& k : cases) {
    std::filesystem::remove("SOUND.CFG");
    sound_setup = {};
    // Card type n sits on row n + 1. The three plain Enters take row 1 of the port, IRQ and DMA
    // pages, which gives the fixed bytes 10 02 02 00 in the expected file.
    Answer(Then(Then(Choose(k.card_type + 1), {kEnter, kEnter, kEnter}), Choose(k.rate_row)));
    const std::string name = "card type " + std::to_string(k.card_type) + ", rate row " + std::to_string(k.rate_row);
    ASSERT_EQ(RunSetup(), 0) << name;
    const Bytes expected{
        static_cast<uint8_t>(k.card_type),  0x00, 0x10, 0x02, 0x02, 0x00, static_cast<uint8_t>(k.stored),
        static_cast<uint8_t>(k.stored >> 8)};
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
  const Page pages[] = {{'1', &kCardTexts, 5},
                        {'2', &kPortTexts, 4},
                        {'3', &kIrqTexts, 5},
                        {'4', &kDmaTexts, 3},
                        {'5', &kRateTexts, 5}};
  // The scheduled snapshots write into this array by reference during the run, so it must outlive
  // RunSetup.
  std::array<Snapshot, 5> seen;
  // Each snapshot falls 2 s after the page's last Down and 2 s before its Enter, when the bar has
  // reached the chosen row and the list is idle.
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
  // SetupPage writes just the characters it is given, so a text of another width would describe a
  // list that does not fill columns 27 to 50.
  for (const std::string& row : kCardTexts) EXPECT_EQ(row.size(), 24u) << row;
}

TEST_F(SoundSetupTest, FadesTheBarThenTheTextBetweenPagesAndBringsBothBackAtOnce) {
  struct Write {
    TimeNs at;
    int reg;
    Rgb6 colour;
  };
  std::vector<Write> writes;
  // Keeps the time of every write to the two list colours; other registers also change in the
  // first page's fades and would only clutter the sequence.
  t.pc.vga.dac_observer = [&](int reg, const Rgb6& c) {
    if (reg == 4 || reg == 5) writes.push_back({t.clock.Now(), reg, c});
  };
  // Answer returns the time of its last key, so these two mark the Enter on the card page and the
  // Enter on the port page. The 1.8 s transition fits between them.
  const TimeNs card_chosen = Answer(Choose(2));
  const TimeNs port_chosen = Answer({kEnter});
  Answer({kEnter, kEnter, kEnter});
  ASSERT_EQ(RunSetup(), 0);

  std::vector<Write> between;
  for (const Write& w : writes)
    if (w.at > card_chosen && w.at < port_chosen) between.push_back(w);
  // Thirty bar steps, thirty text steps and two restoring writes make 62. This has to be an
  // ASSERT, because the checks below index up to 61.
  ASSERT_EQ(between.size(), 62u);
  for (int i = 0; i < 30; ++i) {
    const Write& bar = between[i];
    const Write& text = between[30 + i];
    EXPECT_EQ(bar.reg, 5) << "bar step " << i;
    EXPECT_EQ(text.reg, 4) << "text step " << i;
    EXPECT_TRUE(bar.colour.r == 0 && bar.colour.g == 0 && bar.colour.b < 38) << "bar step " << i;
    EXPECT_TRUE(text.colour.r == 0 && text.colour.g == text.colour.b && text.colour.g < 38) << "text step " << i;
    if (i > 0) {
      EXPECT_LT(bar.colour.b, between[i - 1].colour.b) << "bar step " << i;
      // Each step waits at least 30 ms; the 1 ms of slack allows for time the simulated clock
      // spends beyond the wait itself.
      const TimeNs gap = bar.at - between[i - 1].at;
      EXPECT_TRUE(gap >= 30 * kNsPerMs && gap < 31 * kNsPerMs) << "bar step " << i << ": " << gap << " ns";
    }
  }
  EXPECT_EQ(between[29].colour, Rgb6{});
  EXPECT_EQ(between[59].colour, Rgb6{});
  EXPECT_EQ(between[60].reg, 4);
  EXPECT_EQ(between[60].colour, (Rgb6{0, 38, 38}));
  EXPECT_EQ(between[61].reg, 5);
  EXPECT_EQ(between[61].colour, (Rgb6{0, 0, 38}));
  // The closing transition after the rate page: bar, then text, to black.
  ASSERT_GE(writes.size(), 60u);
  // The last 30 writes fade the text, so the one 31 from the end is the bar's final step.
  EXPECT_EQ(writes[writes.size() - 31].reg, 5);
  EXPECT_EQ(writes[writes.size() - 31].colour, Rgb6{});
  EXPECT_EQ(writes.back().reg, 4);
  EXPECT_EQ(writes.back().colour, Rgb6{});
}

// After the last page the list stays in screen memory, invisible in black, with the chosen
// row highlighted; the cursor is hidden and the current colours are the list's text colour.
TEST_F(SoundSetupTest, LeavesTheLastListInvisibleAndTheCursorHidden) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    char digit;
    const std::vector<std::string>* rows;
    int bar;
  };
  const Case cases[] = {
      {"no sound device", {kEnter}, '1', &kCardTexts, 1},
      {"Gravis UltraSound, 36000 Hz", Then(Then(Choose(6), {kEnter, kEnter, kEnter}), Choose(7)), '5', &kRateTexts, 7},
  };
  for (const Case& k : cases) {
    std::filesystem::remove("SOUND.CFG");
    Answer(k.keys);
    ASSERT_EQ(RunSetup(), 0) << k.name;
    const Snapshot end = Take();
    const auto expected = SetupPage(k.digit, *k.rows, k.bar);
    EXPECT_EQ(end.page, expected) << k.name << "\n" << PageDifferences(expected, end.page);
    // The list uses attributes 0x04 and 0x54: foreground 4 on background 0 or 5. With registers 4
    // and 5 black, text and bar both vanish while their cells stay in memory.
    EXPECT_EQ(end.dac[4], Rgb6{}) << k.name;
    EXPECT_EQ(end.dac[5], Rgb6{}) << k.name;
    EXPECT_EQ(end.dac[7], platform::pc::DefaultDacColour(7)) << k.name << ": the rest as the fade-in left it";
    EXPECT_FALSE(t.pc.vga.CursorEnabled()) << k.name;
    EXPECT_EQ(end.attr, 0x04) << k.name;
  }
}

// Nothing is drawn and nothing is changed when a complete file is there.
TEST_F(SoundSetupTest, CompleteFileChangesNothing) {
  struct Case {
    const char* name;
    Bytes file;
  };
  // Only the length decides here: card type 200, port 0x1234, IRQ 99 and a rate of 1 are accepted
  // and kept as they are.
  const Case cases[] = {
      {"the no-device file", {0x00, 0x00, 0x20, 0x02, 0x05, 0x01, 0x44, 0xAC}},
      {"card type 200 with a reserved byte", {0xC8, 0x5A, 0x34, 0x12, 0x63, 0x07, 0x01, 0x00}},
      {"12 bytes", {0x03, 0x00, 0x20, 0x02, 0x07, 0x01, 0x22, 0x56, 0x09, 0x09, 0x09, 0x09}},
  };
  for (const Case& k : cases) {
    WriteBytes("SOUND.CFG", k.file);
    // A pattern that differs from byte to byte makes a fill or a copied block show up, anywhere in
    // video memory.
    for (size_t i = 0; i < t.pc.vga.memory.size(); ++i) t.pc.vga.memory[i] = static_cast<uint8_t>(i * 7);
    t.pc.vga.dac[4] = {1, 2, 3};
    t.pc.vga.dac[5] = {4, 5, 6};
    platform::bios::SetCursorPosition(0, 3, 9);
    platform::bios::SetCursorShape(0x0506);
    platform::CurrentAttr() = 0x1E;
    // Snapshot covers the first 4000 bytes, so the full memory is copied separately.
    const auto memory = t.pc.vga.memory;
    const Snapshot before = Take();
    // The first key comes 4 s from now, past the 1 s limit below. A setup that waited for it would
    // be halted with kStillWaiting, so an exit code of 0 means it never waited.
    Answer({kDown, kEnter});
    ASSERT_EQ(RunSetup(kNsPerSecond), 0) << k.name;
    const Snapshot after = Take();
    EXPECT_TRUE(t.pc.vga.memory == memory) << k.name;
    EXPECT_TRUE(after.dac == before.dac) << k.name;
    EXPECT_EQ(after.cursor, before.cursor) << k.name;
    EXPECT_EQ(after.cursor_shape, before.cursor_shape) << k.name;
    EXPECT_TRUE(t.pc.vga.CursorEnabled()) << k.name;
    EXPECT_EQ(after.attr, before.attr) << k.name;
    EXPECT_EQ(ReadBytes("SOUND.CFG"), k.file) << k.name;
  }
}

// Page 1 fades whatever is on screen to black at 25 ms a level, then shows the setup picture
// while the palette rises at the same pace; the list is drawn once the palette is back.
TEST_F(SoundSetupTest, FirstPageFadesTheOldScreenOutAndThePictureIn) {
  for (int i = 0; i < 4000; i += 2) {
    t.pc.vga.memory[i] = 'x';
    t.pc.vga.memory[i + 1] = 0x07;
  }
  const auto old_page = Take().page;
  const uint8_t grey = platform::pc::DefaultDacColour(7).r;
  // At 25 ms a level, the fade-out takes 1.6 s and the fade-in ends at 3.2 s. The snapshots at 1
  // s, 2 s and 3.4 s thus fall in the fade-out, in the fade-in, and after the list is drawn but
  // before the Enter at 4 s.
  Snapshot fading_out, fading_in, listed;
  SnapshotAt(1000 * kNsPerMs, fading_out);  // level 63 - 40
  SnapshotAt(2000 * kNsPerMs, fading_in);   // level 16
  SnapshotAt(3400 * kNsPerMs, listed);
  Answer({kEnter});
  ASSERT_EQ(RunSetup(), 0);

  EXPECT_TRUE(fading_out.page == old_page) << PageDifferences(old_page, fading_out.page);
  EXPECT_TRUE(fading_out.dac[7].r > 0 && fading_out.dac[7].r < grey) << int(fading_out.dac[7].r);
  // Digit 0 and no rows give the bare picture: neither the page number nor the list may appear
  // before the palette is back.
  EXPECT_EQ(fading_in.page, SetupPage(0, {}, 0)) << PageDifferences(SetupPage(0, {}, 0), fading_in.page);
  // Level 16 of 64 is about a quarter of full brightness, hence the upper bound of half the grey.
  EXPECT_TRUE(fading_in.dac[7].r > 0 && fading_in.dac[7].r < grey / 2) << int(fading_in.dac[7].r);
  EXPECT_EQ(listed.page, SetupPage('1', kCardTexts, 1)) << PageDifferences(SetupPage('1', kCardTexts, 1), listed.page);
  EXPECT_EQ(listed.dac[7].r, grey);
  EXPECT_FALSE(t.pc.vga.CursorEnabled());
}

TEST(ApplyRateCap, LimitsEachCardToItsHighestRate) {
  struct Case {
    uint8_t card_type;
    uint16_t rate;
    uint16_t stored;
  };
  // Types 1 and 3 are tried just below, at and just above 22050. Type 2 at 48000 and type 4 at
  // 65535 show that the other limit, 44100, holds as well.
  const Case cases[] = {
      {1, 22049, 22049}, {1, 22050, 22050}, {1, 22051, 22050},   {1, 65535, 22050}, {3, 22049, 22049},
      {3, 44100, 22050}, {0, 44100, 44100}, {2, 44100, 44100},   {2, 48000, 44100}, {4, 65535, 44100},
      {5, 44100, 44100}, {6, 44100, 44100}, {255, 44100, 44100},
  };
  for (const Case& k : cases) {
    SoundCardConfig c;
    c.CardType = k.card_type;
    c.SampleRate = k.rate;
    ApplyRateCap(c);
    EXPECT_EQ(c.SampleRate, k.stored) << "card type " << int(k.card_type) << ", " << k.rate << " Hz";
  }
}

TEST_F(SoundSetupTest, InitSelectsThe80x25ColourTextMode) {
  // Starts from 28 rows and a different attribute, so the checks below can pass only if the init
  // call really sets them.
  screen::SetTextMode80x28();
  ASSERT_EQ(t.pc.vga.rows, 28);
  platform::CurrentAttr() = 0x4F;
  SoundSetupInit();
  EXPECT_EQ(t.pc.vga.mode, 3);
  EXPECT_EQ(t.pc.vga.rows, 25);
  EXPECT_EQ(platform::CurrentAttr(), 0x07);
}

// The list on its own, as the setup uses it: six card rows from column 27 of row 15.
class SelectFromListTest : public SetupFixture {
 protected:
  static ChoiceList Cards() {
    ChoiceList list;
    list.RowCount = 6;
    for (int i = 0; i < 6; ++i) list.Rows[i] = kCardTexts[i];
    // Foreground 4 with background 5 gives the bar's attribute 0x54; plain rows get 0x04.
    list.TextColour = 4;
    list.BarColour = 5;
    return list;
  }
  // Runs the list from the cursor with the keys scheduled so far; 0 if it never returned.
  int16_t Select(const ChoiceList& list) {
    // Rows are numbered from 1, so 0 cannot be mistaken for a choice. If the list is still waiting
    // at the limit, the run is halted before the assignment.
    int16_t chosen = 0;
    EXPECT_EQ(RunWithin([&] { chosen = SelectFromList(list); }, 200 * kNsPerSecond), 0) << "the list still waits";
    return chosen;
  }
  // The attribute of each of the six card rows across columns 27-50, or -1 for a mixed row.
  std::vector<int> RowAttrs(const Snapshot& s) const {
    std::vector<int> attrs;
    for (int row = 15; row < 21; ++row) {
      // Offset 26 * 2 + 1 is the attribute byte of column 27. Once a is -1 no byte can equal it,
      // so a mixed row stays -1 to the end of the loop.
      int a = s.page[(row - 1) * 160 + 26 * 2 + 1];
      for (int col = 27; col <= 50; ++col)
        if (s.page[(row - 1) * 160 + (col - 1) * 2 + 1] != a) a = -1;
      attrs.push_back(a);
    }
    return attrs;
  }
  static std::vector<int> BarOn(int row) {
    std::vector<int> attrs(6, 0x04);
    attrs[row - 1] = 0x54;
    return attrs;
  }
};

TEST_F(SelectFromListTest, UpAndDownMoveTheBarAndWrapAround) {
  struct Case {
    const char* name;
    std::vector<Key> moves;
    Key confirm;
    int chosen;
  };
  // Seven Downs in a list of six rows pass row 6, wrap to row 1 and stop on row 2.
  const Case cases[] = {
      {"no move", {}, kEnter, 1},
      {"Up on row 1 goes to the last row", {kUp}, kEnter, 6},
      {"Down on the last row goes to row 1", {kUp, kDown}, kEnter, 1},
      {"Down twice", {kDown, kDown}, kEnter, 3},
      {"Up twice", {kUp, kUp}, kF1, 5},
      {"round the list", Times(7, kDown), kF1, 2},
  };
  for (const Case& k : cases) {
    // Cleared cells have attribute 0, which is what the check of row 21 below the list relies on.
    t.pc.vga.memory.fill(0);
    screen::SetCursorPos(27, 15);
    Snapshot drawn, moved;
    SnapshotBeforeNextKey(drawn);
    // With no moves this schedules nothing, and both snapshots fall at the same moment and show
    // the first draw.
    Answer(k.moves);
    SnapshotBeforeNextKey(moved);
    Answer({k.confirm});
    EXPECT_EQ(Select(Cards()), k.chosen) << k.name;
    EXPECT_EQ(RowAttrs(drawn), BarOn(1)) << k.name << ": first draw";
    EXPECT_EQ(RowAttrs(moved), BarOn(k.chosen)) << k.name << ": after the moves";
    EXPECT_EQ(RowAttrs(Take()), BarOn(k.chosen)) << k.name << ": the chosen row stays highlighted";
    for (int i = 0; i < 6; ++i) EXPECT_EQ(t.Text(27, 15 + i, 24), kCardTexts[i]) << k.name << ", row " << i + 1;
    EXPECT_EQ(t.Attr(27, 21), 0) << k.name << ": nothing below the list";
    EXPECT_EQ(platform::CurrentAttr(), 0x54) << k.name << ": the colours are not restored";
  }
}

TEST_F(SelectFromListTest, OtherKeysChangeNothingAndCauseNoRedraw) {
  struct Case {
    const char* name;
    Key key;
  };
  // Each key is a character and a scan code; keys that produce no character, such as Left or F2,
  // have 0 as the character.
  const Case cases[] = {
      {"Left", {0, 75}}, {"Right", {0, 77}}, {"Escape", {27, 1}},  {"letter a", {'a', 30}}, {"digit 2", {'2', 3}},
      {"Home", {0, 71}}, {"F2", {0, 60}},    {"space", {' ', 57}}, {"Page Down", {0, 81}},
  };
  for (const Case& k : cases) {
    t.pc.vga.memory.fill(0);
    screen::SetCursorPos(27, 15);
    Snapshot before, after;
    SnapshotBeforeNextKey(before);
    Answer({k.key});
    SnapshotBeforeNextKey(after);
    // Pressed together: had the ignored key redrawn the list, its flush would drop the Down.
    const TimeNs together = Answer({k.key});
    PressAt(together, {kDown});
    Answer({kEnter});
    // Row 2 proves that the Down pressed in the same instant as the ignored key was still read.
    EXPECT_EQ(Select(Cards()), 2) << k.name;
    EXPECT_TRUE(before.page == after.page) << k.name << "\n" << PageDifferences(before.page, after.page);
    EXPECT_EQ(after.cursor, before.cursor) << k.name;
    EXPECT_EQ(RowAttrs(Take()), BarOn(2)) << k.name;
  }
}

TEST_F(SelectFromListTest, KeysTypedAheadOfARedrawAreDiscarded) {
  screen::SetCursorPos(27, 15);
  t.pc.keyboard.Push(kUp.character, kUp.scan_code);  // Up and Enter typed before the list is drawn
  t.pc.keyboard.Push(kEnter.character, kEnter.scan_code);
  // Pressed together: the first Down is read, and the flush of its redraw drops the rest.
  const TimeNs at = Answer({kDown});
  PressAt(at, {kDown, kDown, kEnter});
  Answer({kEnter});
  // One Down from row 1 gives 2. Had the early Up and Enter been kept, the list would have
  // returned row 6.
  EXPECT_EQ(Select(Cards()), 2);
  EXPECT_TRUE(t.pc.keyboard.Empty());
}

TEST_F(SoundSetupTest, KeysTypedDuringAPageTransitionAreDiscarded) {
  const TimeNs card_chosen = Answer(Choose(2));
  // 900 ms is halfway through the 1.8 s transition, so these keys are waiting when the port list
  // is about to be drawn.
  PressAt(card_chosen + 900 * kNsPerMs, {kDown, kDown, kEnter});
  Answer({kEnter, kEnter, kEnter, kEnter});
  ASSERT_EQ(RunSetup(), 0);
  // Row 1 on each later page gives port 0x210, IRQ 2, DMA 0 and 8000 Hz (0x1F40). Keys kept from
  // the transition would have moved the port to row 3.
  EXPECT_EQ(ReadBytes("SOUND.CFG"), (Bytes{0x01, 0x00, 0x10, 0x02, 0x02, 0x00, 0x40, 0x1F}));
}

// Rows of unequal length: the bar always has the greatest length; a row drawn before the
// padding keeps its own width until it is drawn again.
TEST_F(SelectFromListTest, PadsRowsToTheLongestForTheBar) {
  for (int i = 0; i < 4000; i += 2) {
    t.pc.vga.memory[i] = '.';
    t.pc.vga.memory[i + 1] = 0x07;
  }
  ChoiceList list;
  list.RowCount = 3;
  list.Rows[0] = "ab";
  list.Rows[1] = "abcdef";
  list.Rows[2] = "abcd";
  // The low bytes are 0x02 and 0x01, so text cells get 0x02 and bar cells 0x12, the two values
  // that cells() looks for.
  list.TextColour = 0x102;  // only the low bytes count
  list.BarColour = 0x301;
  screen::SetCursorPos(10, 3);
  Snapshot drawn, on_row_3;
  SnapshotBeforeNextKey(drawn);
  Answer({kDown, kDown});
  SnapshotBeforeNextKey(on_row_3);
  // Down on row 3 wraps to row 1, which redraws row 3 as plain text before Enter picks row 1.
  Answer({kDown, kEnter});
  EXPECT_EQ(Select(list), 1);

  // Turns columns 9 to 16 of a row into pairs of character and attribute code. One column on
  // either side of the six-wide list is included to show that nothing spills over; '?' marks an
  // unexpected attribute.
  const auto cells = [](const Snapshot& s, int row) {
    std::string out;
    for (int col = 9; col <= 16; ++col) {
      const size_t at = (row - 1) * 160 + (col - 1) * 2;
      out += static_cast<char>(s.page[at]);
      out += s.page[at + 1] == 0x12 ? 'B' : s.page[at + 1] == 0x02 ? 't' : s.page[at + 1] == 0x07 ? '-' : '?';
    }
    return out;
  };
  // Columns 9-16: character, then B (bar), t (text) or - (untouched).
  EXPECT_EQ(cells(drawn, 3), ".-aBbB B B B B.-");
  EXPECT_EQ(cells(drawn, 4), ".-atbtctdtetft.-");
  // Row 3 of the list is "abcd" and has not carried the bar yet, so its last two columns still
  // show the dots of the old screen.
  EXPECT_EQ(cells(drawn, 5), ".-atbtctdt.-.-.-");
  EXPECT_EQ(cells(on_row_3, 4), ".-atbtctdtetft.-");
  EXPECT_EQ(cells(on_row_3, 5), ".-aBbBcBdB B B.-");
  const Snapshot end = Take();
  EXPECT_EQ(cells(end, 3), ".-aBbB B B B B.-");
  // After carrying the bar, the same row keeps its two padding spaces, now in the text colour.
  EXPECT_EQ(cells(end, 5), ".-atbtctdt t t.-");
  EXPECT_EQ(cells(end, 6), ".-.-.-.-.-.-.-.-");
}

}  // namespace
}  // namespace soundsetup::testing
