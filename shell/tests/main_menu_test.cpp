/*
 * Drives the main menu with queued keys over its picture and checks the highlight, the volume
 * display, the music marks and the way to the help and pause screens. MainMenu runs until Enter or
 * Esc and leaves its results in the shared `state`; shots_[i] is the screen after i keys. Colours
 * are the main evidence, since the highlight and the music marks show in the attributes. The last
 * test looks only at the fixed layout of the running text.
 */
#include "shell/main_menu.h"

#include "music/kit.h"
#include "screen/pictures/pictures.h"
#include "shell/tests/shell_fixture.h"

namespace shell::testing {
namespace {

constexpr Key kCtrlP = *platform::CtrlKey('p');
constexpr Key kAltQ = *platform::AltLetter('q');

class MainMenuTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    screen::ShowPicture(screen::MainMenuPicture(), 1, 1);
  }
  // The colon before an entry's label is white when the entry is highlighted.
  static bool Highlighted(const Shot& s, int entry) {
    // Column and row of each colon, with an unused pair in front so that entries count from 1.
    static constexpr int kColon[8][2] = {{0, 0}, {7, 9}, {9, 10}, {8, 11}, {9, 12}, {7, 14}, {7, 15}, {11, 16}};
    return s.Attr(kColon[entry][0], kColon[entry][1]) == 0x0F;
  }
  // Gives the lowest highlighted entry, or 0 if none is, so a menu without a highlight fails the
  // comparison.
  static int HighlightedEntry(const Shot& s) {
    for (int e = 1; e <= 7; ++e)
      if (Highlighted(s, e)) return e;
    return 0;
  }
};

// A letter acts like an arrow key when its code equals the arrow's second code: "H" is 72 like Up
// and "P" is 80 like Down. Two P's lead from 1 to 3, and Esc leaves the choice there.
TEST_F(MainMenuTest, KeysMoveTheHighlightAndReturnOnEnterOrEsc) {
  struct Case {
    const char* name;
    std::initializer_list<Key> keys;
    int choice;
    uint16_t last_key;
  };
  const Case cases[] = {
      {"Up on entry 1 goes to 7", {kUp, kEnter}, 7, 13},
      {"Down on 7 goes to 1", {kUp, kDown, kEnter}, 1, 13},
      {"H acts as Up", {Char('H'), kEnter}, 7, 13},
      {"P acts as Down", {Char('P'), Char('P'), kEsc}, 3, 27},
      {"other keys are ignored", {Char('x'), kPgDn, Char('1'), kDown, kEnter}, 2, 13},
  };
  for (const Case& c : cases) {
    state = {};
    shots_.clear();
    Type(c.keys);
    MainMenu();
    EXPECT_EQ(state.MenuChoice, c.choice) << c.name;
    EXPECT_EQ(state.LastKey, c.last_key) << c.name;
    EXPECT_EQ(HighlightedEntry(Now()), c.choice) << c.name;
    EXPECT_EQ(HighlightedEntry(shots_[0]), 1) << c.name;
  }
}

TEST_F(MainMenuTest, IgnoredKeysCauseNoRedraw) {
  // A mark painted over the highlighted entry survives ignored keys and goes with a redraw.
  t.pc.At(5 * platform::kNsPerSecond, [this] { t.pc.vga.memory[(9 - 1) * 160 + (7 - 1) * 2 + 1] = 0x4F; });
  // The mark sits on the colon of entry 1. It must still be there after "x" and "z", in shots_[2];
  // Up then moves the highlight to 7 and redraws entry 1 in dark grey.
  Type({Char('x'), Char('z'), kUp, kEnter});
  MainMenu();
  EXPECT_EQ(shots_[2].Attr(7, 9), 0x4F);
  EXPECT_EQ(shots_[3].Attr(7, 9), 0x08);
}

// The percentage is rounded: 5 of 255 is 1.96 and shows as 2. The expected bar fits volume / 15 in
// whole numbers, at most 15 cells: 210 gives 14, 100 gives 6, and 250 gives 16, held at 15.
TEST_F(MainMenuTest, VolumeDisplayAndBar) {
  struct Case {
    int16_t volume;
    const char* percent;
    int lit;
  } cases[] = {{255, "100", 15}, {250, " 98", 15}, {210, " 82", 14}, {100, " 39", 6}, {5, "  2", 0}, {0, "  0", 0}};
  for (const Case& c : cases) {
    state.MusicVolume = c.volume;
    ShowVolume();
    const Shot s = Now();
    EXPECT_EQ(s.Text(66, 16, 3), c.percent) << c.volume;
    EXPECT_EQ(s.Attr(66, 16), 0x02) << c.volume;
    for (int i = 0; i < 15; ++i) {
      EXPECT_EQ(s.Char(60 + i, 15), i < c.lit ? 196 : '-') << c.volume << " cell " << i;
      EXPECT_EQ(s.Attr(60 + i, 15), i < c.lit ? 0x0B : 0x03) << c.volume << " cell " << i;
    }
    EXPECT_EQ(platform::CurrentAttr() & 0x0F, 3) << c.volume;
  }
}

// 255 less two steps of 5 is 245, or 96.08 percent.
TEST_F(MainMenuTest, VolumeKeysStepByFiveWithinTheRange) {
  Type({Char(']'), Char('['), Char('['), kEnter});
  MainMenu();
  EXPECT_EQ(state.MusicVolume, 245);
  EXPECT_EQ(shots_[1].Text(66, 16, 3), "100");  // "]" at 255 redraws, unchanged
  EXPECT_EQ(Now().Text(66, 16, 3), " 96");
}

TEST_F(MainMenuTest, MusicMarksAndStopWhenStoppedDoesNothing) {
  Type({Char('s'), Char('s'), Char('p'), kEnter});
  MainMenu();
  EXPECT_EQ(shots_[0].Char(57, 15), 16);
  EXPECT_EQ(shots_[0].Attr(57, 15), 0x02);  // playing: green play mark
  EXPECT_EQ(shots_[0].Attr(77, 15), 0x08);
  EXPECT_EQ(shots_[1].Attr(57, 15), 0x08);  // stopped: green stop mark
  EXPECT_EQ(shots_[1].Attr(77, 15), 0x02);
  EXPECT_EQ(shots_[1].memory, shots_[2].memory);
  EXPECT_EQ(Now().Attr(57, 15), 0x02);
  EXPECT_TRUE(state.MusicPlaying);
}

// Each pair shares one code: F1's second code is 59, the code of ";", and Alt+Q's is 16, the same
// as Ctrl+P. "x" closes the extra screen, and the highlight that Down had moved to 2 must be back
// on 1.
TEST_F(MainMenuTest, HelpAndPauseOpenFromTheirKeysAndComeBackToEntry1) {
  struct Case {
    const char* name;
    Key key;
    int marquee_row;
  } cases[] = {{"F1", kF1, 24}, {";", Char(';'), 24}, {"Ctrl+P", kCtrlP, 18}, {"Alt+Q", kAltQ, 18}};
  for (const Case& c : cases) {
    state = {};
    shots_.clear();
    Type({kDown, c.key, Char('x'), kEnter});
    MainMenu();
    // shots_[2] is taken while the extra screen's running text waits for a key.
    EXPECT_EQ(shots_[2].Attr(1, c.marquee_row), 0x08) << c.name;
    EXPECT_NE(shots_[2].Row(c.marquee_row), "") << c.name;
    EXPECT_EQ(HighlightedEntry(Now()), 1) << c.name;
    EXPECT_EQ(state.MenuChoice, 1) << c.name;
  }
}

// The parts add up to 24 + 43 + 25 + 52 + 48 = 192, and the second sentence must start right at
// 92.
TEST(ScrollerText, HasItsFixedParts) {
  ASSERT_EQ(ScrollerText.size(), 192u);
  EXPECT_EQ(ScrollerText.substr(0, 24), std::string(24, ' '));
  EXPECT_EQ(ScrollerText.substr(24, 43), "m0lvane issue #2 do you know what leet is??");
  EXPECT_EQ(ScrollerText.substr(67, 25), std::string(25, ' '));
  EXPECT_EQ(ScrollerText.substr(92, 52).find_first_not_of(' '), 0u);
  EXPECT_EQ(ScrollerText.substr(144), std::string(48, ' '));
}

}  // namespace
}  // namespace shell::testing
