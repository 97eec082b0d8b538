/*
 * Checks that a picture lands in the right cells and that scrolling drives the display start and
 * preset row scan one step per frame. A generated picture stands for the real ones, and a retrace
 * callback samples what the card shows during a scroll. The scroll tests reset the global pictures
 * first, because the scroll line is kept there between operations.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/testing/test_machine.h"
#include "screen/pictures/pictures.h"

namespace screen {
namespace {

// A picture whose every cell is (c, 0Fh).
std::unique_ptr<ScreenPicture> FilledPicture(uint8_t c) {
  auto p = std::make_unique<ScreenPicture>();
  // Little-endian words for 80, 100 and 3E80h, which is 16000.
  const uint8_t header[6] = {80, 0, 100, 0, 0x80, 0x3E};
  std::copy(header, header + 6, p->bytes.begin());
  // Each of the 8000 cells is a character byte followed by its attribute byte.
  for (int i = 0; i < 8000; ++i) {
    p->bytes[6 + i * 2] = c;
    p->bytes[7 + i * 2] = 0x0F;
  }
  return p;
}

// One sample: the start address, the scan-line offset within the top row, and the frame number.
struct Scrolled {
  uint16_t start;
  uint8_t preset;
  uint64_t frame;
};

// Each display start the card shows, sampled at each retrace.
std::vector<Scrolled> Watch(platform::TestMachine& t, const std::function<void()>& run) {
  std::vector<Scrolled> shown;
  t.pc.OnRetrace([&] { shown.push_back({t.pc.vga.StartAddress(), t.pc.vga.PresetRowScan(), t.pc.frame()}); });
  run();
  return shown;
}

TEST(Pictures, ShowPictureFillsRows1To100AndLeavesTheRest) {
  platform::TestMachine t;
  auto p = FilledPicture('#');
  // The first byte of row 101, just past the 16000 bytes of a picture shown at row 1.
  t.pc.vga.memory[100 * 160] = 'k';
  platform::bios::SetCursorPosition(0, 9, 9);
  ShowPicture(*p, 1, 0);
  EXPECT_EQ(t.Char(1, 1), '#');
  EXPECT_EQ(t.Char(80, 100), '#');
  EXPECT_EQ(t.Char(1, 101), 'k');
  EXPECT_EQ(platform::bios::GetCursorPosition(0).row, 9);  // clear flag 0 leaves the cursor
  // With the flag at 1 the cursor goes home as part of the page clear.
  ShowPicture(*p, 1, 1);
  EXPECT_EQ(platform::bios::GetCursorPosition(0).row, 0);
  EXPECT_EQ(platform::bios::GetCursorPosition(0).column, 0);
}

TEST(Pictures, SetScrollLineWritesStartAndPreset) {
  struct Case {
    uint16_t line, start;
    uint8_t preset;
  } cases[] = {{20, 80, 4}, {0, 0, 0}, {448, 2240, 0}, {400, 2000, 0}, {380, 1840, 12}};
  for (const Case& c : cases) {
    platform::TestMachine t;
    SetScrollLine(c.line);
    EXPECT_EQ(t.pc.vga.StartAddress(), c.start) << c.line;
    EXPECT_EQ(t.pc.vga.PresetRowScan(), c.preset) << c.line;
    // It returns when the retrace it waited for has ended.
    EXPECT_FALSE(platform::pc::RetraceStatusAt(t.clock.Now()) & platform::kStatusVerticalRetrace);
  }
}

TEST(Pictures, ScrollPictureUpTakes21FramesOneStepEach) {
  platform::TestMachine t;
  pictures = {};
  const platform::TimeNs start = t.clock.Now();
  const auto shown = Watch(t, [] { ScrollPictureUp(); });
  // Twenty calls show 400 down to 20 and a last one shows 0, each taking about one frame at 70 Hz.
  const double frames = static_cast<double>(t.clock.Now() - start) / (platform::kNsPerSecond / 70.086);
  EXPECT_NEAR(frames, 21, 1);
  // The preset row scan is written in a retrace, so each frame shows one step of the slide.
  ASSERT_GE(shown.size(), 21u);
  for (size_t i = 0; i < 20; ++i) {
    const int line = 400 - 20 * static_cast<int>(i);
    EXPECT_EQ(shown[i].start, (line / 16) * 80) << i;
  }
  EXPECT_EQ(pictures.ScrollLine, 0);
  EXPECT_EQ(t.pc.vga.StartAddress(), 0);
}

TEST(Pictures, ScrollDownThenUpReturnsToTheStart) {
  platform::TestMachine t;
  pictures = {};
  ScrollPictureDown();
  EXPECT_EQ(pictures.ScrollLine, 400);
  EXPECT_EQ(t.pc.vga.StartAddress(), 2000);
  ScrollPictureUp();
  EXPECT_EQ(pictures.ScrollLine, 0);
  EXPECT_EQ(t.pc.vga.StartAddress(), 0);
  EXPECT_EQ(t.pc.vga.PresetRowScan(), 0);
}

}  // namespace
}  // namespace screen
