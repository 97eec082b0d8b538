/*
 * Checks palette fades, background flashes, screen wipes and the marquee on a simulated machine.
 * Time is virtual, so long effects can be measured exactly and events can be planned for a given
 * moment. Helpers record the writes to one colour register through an observer, which lets the
 * tests compare every intermediate level and not just the last one. Fades depend on the palette
 * saved in the global effects, so tests that use it start from the fixture.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/runtime/console.h"
#include "platform/testing/test_machine.h"
#include "screen/effects.h"

namespace screen {
namespace {

using platform::kNsPerMs;
using platform::pc::Rgb6;

struct EffectsFixture {
  platform::TestMachine t;
  // The global outlives a test, so a palette saved by an earlier test must be cleared here.
  EffectsFixture() { effects = {}; }
};

TEST(Effects, SetPaletteLevelScalesTheSavedColours) {
  EffectsFixture f;
  effects.SavedPalette[3] = {42, 21, 63};
  // Level 32 is about half strength: 42 becomes 21 and 63 becomes 32. The input is the saved
  // palette, not the colours on display.
  SetPaletteLevel(32);
  EXPECT_EQ(f.t.pc.vga.dac[3], (Rgb6{21, 10, 32}));
  EXPECT_EQ(f.t.pc.vga.dac[64], platform::pc::DefaultDacColour(64));  // only 0-63
}

TEST(Effects, FadeOutSavesThenFadesToBlackAndFadeInRestores) {
  EffectsFixture f;
  // Taken before any fade, as the reference for the restored colours.
  const auto original = f.t.pc.vga.dac;
  const platform::TimeNs start = f.t.clock.Now();
  FadeOut(10);
  EXPECT_GE(f.t.clock.Now() - start, 64 * 10 * kNsPerMs);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(f.t.pc.vga.dac[i], Rgb6{}) << i;
  platform::bios::SetVideoMode(3);  // reloads defaults, SavedPalette unchanged
  FadeOut(0);                       // saves the reloaded colours
  FadeIn(0);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(f.t.pc.vga.dac[i], original[i]) << i;
}

TEST(Effects, FadeOutTwiceLeavesBlackSaved) {
  EffectsFixture f;
  FadeOut(0);
  // The second call saves the black left by the first, so the fade in has only black to bring
  // back.
  FadeOut(0);
  FadeIn(0);
  EXPECT_EQ(f.t.pc.vga.dac[7], Rgb6{});
}

TEST(Effects, FadeInTakes64TimesTheDelayInVirtualTime) {
  EffectsFixture f;
  const platform::TimeNs start = f.t.clock.Now();
  FadeIn(35);
  const platform::TimeNs took = f.t.clock.Now() - start;
  // The 64 steps of 35 ms make 2240 ms, and the upper bound allows 20 ms on top.
  EXPECT_GE(took, 64 * 35 * kNsPerMs);
  // Plus the bus time of 64 x 256 DAC port accesses, 16 ms.
  EXPECT_LT(took, 64 * 35 * kNsPerMs + 20 * kNsPerMs);
}

// Every value one register takes while `run` runs, with the frame it was written in.
struct Written {
  // The blue component alone, so a case is only visible here if its blue changes.
  int level;
  uint64_t frame;
};
std::vector<Written> WritesTo(platform::TestMachine& t, int reg, const std::function<void()>& run) {
  std::vector<Written> writes;
  // The observer refers to the local list, so it is removed before the function returns.
  t.pc.vga.dac_observer = [&](int r, const Rgb6& c) {
    if (r == reg) writes.push_back({c.b, t.pc.frame()});
  };
  run();
  t.pc.vga.dac_observer = nullptr;
  return writes;
}

std::vector<int> Levels(const std::vector<Written>& writes) {
  std::vector<int> levels;
  for (const Written& w : writes) levels.push_back(w.level);
  return levels;
}

// The first write is already one step away from the starting level: down by 21 gives 42, 21, 0 and
// never 63. A step of 0 has to return without a write, not loop for ever.
TEST(Effects, FlashLevels) {
  struct Case {
    const char* name;
    bool up;
    uint16_t step;
    std::vector<int> levels;
  };
  std::vector<int> down_by_one;
  // Levels 62 to 0 make 63 writes.
  for (int level = 62; level >= 0; --level) down_by_one.push_back(level);
  const Case cases[] = {
      {"up 63", true, 63, {63}},
      {"up 21", true, 21, {21, 42, 63}},
      {"down 63", false, 63, {0}},
      {"down 21", false, 21, {42, 21, 0}},
      {"down 1", false, 1, down_by_one},
      {"up 0 does nothing", true, 0, {}},
      {"down 0 does nothing", false, 0, {}},
  };
  for (const Case& c : cases) {
    platform::TestMachine t;
    const auto writes = WritesTo(t, 0, [&] { c.up ? FlashBackgroundUp(c.step) : FlashBackgroundDown(c.step); });
    EXPECT_EQ(Levels(writes), c.levels) << c.name;
  }
}

TEST(Effects, FlashStepsShareARetraceWhileItLasts) {
  // A step is far shorter than the 64 us retrace, so several land in one retrace and a
  // 63-step fade spans only a handful of frames.
  platform::TestMachine t;
  const auto writes = WritesTo(t, 0, [] { FlashBackgroundDown(1); });
  ASSERT_EQ(writes.size(), 63u);
  const uint64_t frames = writes.back().frame - writes.front().frame;
  EXPECT_GE(frames, 2u);
  EXPECT_LE(frames, 20u);
}

TEST(Effects, FadeDacRegister) {
  {
    platform::TestMachine t;
    const platform::TimeNs start = t.clock.Now();
    // After the register come the start colour, the end colour, the number of steps, the delay per
    // step in milliseconds and the number of passes. Here 30 steps of 30 ms take 0.9 s.
    const auto writes = WritesTo(t, 5, [] { FadeDacRegister(5, 0, 0, 38, 0, 0, 0, 30, 30, 1); });
    ASSERT_EQ(writes.size(), 30u);
    EXPECT_EQ(writes[0].level, 36);  // 38 - 38/30 = 36.73, truncated
    EXPECT_EQ(writes.back().level, 0);
    for (size_t i = 1; i < writes.size(); ++i) EXPECT_LE(writes[i].level, writes[i - 1].level);
    EXPECT_NEAR(static_cast<double>(t.clock.Now() - start) / platform::kNsPerSecond, 0.9, 0.01);
  }
  {
    platform::TestMachine t;
    const auto writes = WritesTo(t, 4, [] { FadeDacRegister(4, 0, 0, 0, 0, 38, 38, 1, 1, 1); });
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(t.pc.vga.dac[4], (Rgb6{0, 38, 38}));
  }
  {
    platform::TestMachine t;
    // With two passes the second runs back to the start colour: 38 falls by 19 per step to 0, then
    // climbs again to 38.
    const auto writes = WritesTo(t, 5, [] { FadeDacRegister(5, 0, 0, 38, 0, 0, 0, 2, 0, 2); });
    EXPECT_EQ(Levels(writes), (std::vector<int>{19, 0, 19, 38}));
  }
  {
    platform::TestMachine t;
    // Zero steps or zero passes must leave the register untouched.
    EXPECT_TRUE(WritesTo(t, 5, [] { FadeDacRegister(5, 0, 0, 38, 0, 0, 0, 0, 30, 1); }).empty());
    EXPECT_TRUE(WritesTo(t, 5, [] { FadeDacRegister(5, 0, 0, 38, 0, 0, 0, 30, 30, 0); }).empty());
  }
}

TEST(Effects, WipeLeftShiftsOneColumnPerStepAndEndsBlack) {
  EffectsFixture f;
  uint8_t* mem = f.t.pc.vga.memory.data();
  for (int col = 1; col <= 80; ++col) {
    // Each column of row 1 gets the last digit of its own number, so a shifted cell shows where it
    // came from.
    mem[(col - 1) * 2] = static_cast<uint8_t>('0' + col % 10);
    mem[(col - 1) * 2 + 1] = 0x1F;
  }
  ShiftScreenLeft(0, 0);
  EXPECT_EQ(f.t.Char(1, 1), '2');
  EXPECT_EQ(f.t.Char(80, 1), ' ');
  EXPECT_EQ(f.t.Attr(80, 1), 0x00);
  // The freed column 1 takes background 1 and foreground 14, attribute 1E, while the 2 moves back
  // to column 2.
  ShiftScreenRight(1, 14);
  EXPECT_EQ(f.t.Char(2, 1), '2');
  EXPECT_EQ(f.t.Attr(1, 1), 0x1E);
  WipeLeft();
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(f.t.Attr(col, row), 0) << col << "," << row;
  WipeRight();
  EXPECT_EQ(f.t.Char(40, 25), ' ');
}

TEST(Effects, MarqueeRotatesEvery250MsUntilAKeyWaits) {
  EffectsFixture f;
  std::string text;
  for (int i = 0; i < 180; ++i) text += static_cast<char>('A' + i % 26);
  // Steps fall at 0, 250 and 500 ms, so a look at 260 ms sees the text moved by one character.
  f.t.pc.At(260 * kNsPerMs, [&] {
    EXPECT_EQ(f.t.Text(1, 24, 80), text.substr(1, 80));  // second step shows 2-81
  });
  f.t.pc.At(600 * kNsPerMs, [&] { f.t.pc.keyboard.Push('x', 45); });
  RunMarquee(1, 80, 24, text);
  EXPECT_EQ(f.t.Attr(1, 24), 0x08);
  EXPECT_TRUE(platform::KeyPressed());  // the key stays for the caller
  // The key arrives at 600 ms but is noticed only when the running step ends at 750 ms.
  EXPECT_GE(f.t.clock.Now(), 750 * kNsPerMs);
}

TEST(Effects, ShortMarqueeTextIsPaddedAndComesBackAfterAFullTurn) {
  EffectsFixture f;
  const std::string text = "0123456789";
  // Ten characters are padded to the 80 columns, so a full turn takes 80 steps of 250 ms, 20 s.
  // This event also pushes the key that ends the marquee.
  f.t.pc.At(80 * 250 * kNsPerMs + 10 * kNsPerMs, [&] {
    EXPECT_EQ(f.t.Text(1, 18, 80), text + std::string(70, ' '));
    f.t.pc.keyboard.Push('x', 45);
  });
  // One step in, the leading 0 has left column 1 and come round to column 80.
  f.t.pc.At(250 * kNsPerMs + 5 * kNsPerMs, [&] { EXPECT_EQ(f.t.Text(80, 18, 1), "0"); });
  RunMarquee(1, 80, 18, text);
}

TEST(Effects, MarqueeDrawsNothingWhenAKeyAlreadyWaits) {
  EffectsFixture f;
  f.t.pc.keyboard.Push('x', 45);
  RunMarquee(1, 80, 24, "hello");
  // The keyboard is checked before the first draw, so the row keeps its blanks.
  EXPECT_EQ(f.t.Char(1, 24), ' ');
}

TEST(Effects, FlashesEndOnWhiteAndBlack) {
  EffectsFixture f;
  FlashBackgroundUp(21);
  // All three components are compared here, as the recorded levels cover only blue.
  EXPECT_EQ(f.t.pc.vga.dac[0], (Rgb6{63, 63, 63}));
  FlashBackgroundDown(1);
  EXPECT_EQ(f.t.pc.vga.dac[0], (Rgb6{0, 0, 0}));
}

}  // namespace
}  // namespace screen
