/*
 * Holds displayed frames against the pictures drawn from them: two frames must differ exactly when
 * their pictures do, and redrawing the areas from ChangedAreas must turn the old picture into the
 * new one. The tests start from a Vga prepared by Fill, change its memory or registers, and read
 * it as a picture through Render and as a frame through Read. Blinking is tested by stepping the
 * retrace count with the Vga otherwise left alone.
 */
#include "frontends/window/changed_areas.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "frontends/vga_renderer.h"

namespace frontends::window {
namespace {

using platform::pc::DisplayedFrame;
using platform::pc::Vga;

// Writes character and attribute pairs from `cell` on; cells count across rows, 80 to a row, so
// text may run into the next one.
void PutText(Vga& vga, int cell, const char* text, uint8_t attr) {
  for (; *text; ++text, ++cell) {
    vga.memory[cell * 2] = static_cast<uint8_t>(*text);
    vga.memory[cell * 2 + 1] = attr;
  }
}

void SetCursor(Vga& vga, uint16_t cell, bool enabled) {
  vga.crtc[platform::kCrtcCursorLocationHigh] = cell >> 8;
  vga.crtc[platform::kCrtcCursorLocationLow] = cell & 0xFF;
  vga.crtc[platform::kCrtcCursorStart] = static_cast<uint8_t>(enabled ? 14 : 0x20 | 14);
  vga.crtc[platform::kCrtcCursorEnd] = 15;
}

Image Render(const Vga& vga, uint64_t frame) {
  Image image;
  RenderFrame(platform::pc::ScanOut(vga, frame, platform::pc::FrameColours::kCurrent), image);
  return image;
}

// The frame at a retrace, when the machine takes the frame's colours.
DisplayedFrame Read(Vga& vga, uint64_t frame) {
  // The scan below uses the latched colours, so a case's change to the DAC or palette counts only
  // once it is latched here.
  vga.LatchFrameColours();
  return platform::pc::ScanOut(vga, frame, platform::pc::FrameColours::kLatched);
}

// Text on the first and last rows, the cursor hidden.
void Fill(Vga& vga) {
  PutText(vga, 0, "Top row", 0x1F);
  PutText(vga, 24 * 80, "Row 25", 0x07);
  // The first row below a 25-row view: it shows only when the preset row scan moves the picture
  // up.
  PutText(vga, 25 * 80, "Row 26", 0x0E);
  SetCursor(vga, 0, false);
}

TEST(DisplayedFrameTest, EveryChangeThatShowsChangesTheFrameAndNoOtherDoes) {
  const struct {
    const char* name;
    std::function<void(Vga&)> change;
    bool shows;
  } cases[] = {
      {"a character in view", [](Vga& v) { v.memory[2] = 'X'; }, true},
      {"an attribute in view", [](Vga& v) { v.memory[1] = 0x2F; }, true},
      {"row 26 out of view", [](Vga& v) { v.memory[25 * 160] = 'X'; }, false},
      {"row 26 brought in by the preset row scan",
       [](Vga& v) {
         // Moves the picture up four lines, so that the top four lines of row 26 come into view at
         // the bottom.
         v.crtc[platform::kCrtcPresetRowScan] = 4;
         v.memory[25 * 160 + 2] = 'X';
       },
       true},
      {"row 200 of the canvas", [](Vga& v) { v.memory[200 * 160] = 'X'; }, false},
      {"the display start", [](Vga& v) { v.crtc[platform::kCrtcStartAddressLow] = 80; }, true},
      {"the preset row scan", [](Vga& v) { v.crtc[platform::kCrtcPresetRowScan] = 1; }, true},
      {"a DAC register of a text colour (7 -> 7)",
       [](Vga& v) {
         v.dac[7] = {63, 0, 0};
       },
       true},
      {"a DAC register of the background (1 -> 1)",
       [](Vga& v) {
         v.dac[1] = {0, 63, 0};
       },
       true},
      {"a DAC register no text colour uses",
       [](Vga& v) {
         v.dac[100] = {63, 63, 63};
       },
       false},
      {"the attribute palette", [](Vga& v) { v.attribute_palette[15] = 4; }, true},
      {"the cursor shown", [](Vga& v) { SetCursor(v, 3, true); }, true},
      {"the character height", [](Vga& v) { v.SetCharHeight(14); }, true},
      {"blink off: bright backgrounds",
       [](Vga& v) {
         // 0x9F is the top row's 0x1F with bit 7 set; with blinking off that bit selects
         // background 9 instead of 1.
         v.memory[1] = 0x9F;
         v.blink_enabled = false;
       },
       true},
  };
  for (const auto& c : cases) {
    Vga vga;
    Fill(vga);
    const Image before = Render(vga, 0);
    const DisplayedFrame frame_before = Read(vga, 0);
    c.change(vga);
    const Image after = Render(vga, 0);
    // The picture and the frame are held to the same answer, which catches both a change the frame
    // misses and one that would cause a needless redraw.
    EXPECT_EQ(after.rgb != before.rgb, c.shows) << c.name << ": the picture";
    EXPECT_EQ(!(Read(vga, 0) == frame_before), c.shows) << c.name << ": the frame";
    // Drawing only the changed areas over the old picture gives the new one.
    Image partial = before;
    std::vector<ScreenArea> areas;
    ChangedAreas(frame_before, Read(vga, 0), areas);
    for (const ScreenArea& area : areas) RenderFrameArea(Read(vga, 0), partial, area);
    EXPECT_TRUE(partial.rgb == after.rgb) << c.name << ": the changed areas";
  }
}

TEST(DisplayedFrameTest, ChangedAreasAreTheChangedCellsOfEachRow) {
  Vga vga;
  Fill(vga);
  vga.crtc[platform::kCrtcPresetRowScan] = 3;
  const DisplayedFrame before = Read(vga, 0);
  std::vector<ScreenArea> areas;
  ChangedAreas(before, before, areas);
  EXPECT_TRUE(areas.empty()) << "nothing changed";

  // Cells 10 and 12 change, one by its character and one by its attribute; cell 11 between them
  // stays the same but falls within the row's single area.
  vga.memory[(2 * 80 + 10) * 2] = 'X';
  vga.memory[(2 * 80 + 12) * 2 + 1] = 0x4F;
  vga.memory[(25 * 80 + 79) * 2] = 'Y';  // row 26, its top 3 lines in view
  ChangedAreas(before, Read(vga, 0), areas);
  EXPECT_EQ(areas, (std::vector<ScreenArea>{{29, 45, 10, 13}, {397, 400, 79, 80}}));

  vga.dac[7] = {63, 0, 0};
  // `areas` still holds the two areas from before, so the single area expected here also shows
  // that the list is replaced, not added to.
  ChangedAreas(before, Read(vga, 0), areas);
  EXPECT_EQ(areas, std::vector<ScreenArea>{ScreenArea{}}) << "a colour changed: the whole screen";
}

TEST(DisplayedFrameTest, BlinkAndCursorPhasesChangeTheFrameWhenTheyChangeThePicture) {
  const struct {
    const char* name;
    std::function<void(Vga&)> setup;
    // Attribute blink flips every 16 frames, at 16, 32 and so on to 112, which makes 7 changes;
    // the cursor flips every 8, up to 120, which makes 15. With both, the blink's flips fall on
    // cursor flips, so the count stays 15.
    int picture_changes;  // in 128 frames
  } cases[] = {
      {"a blinking cell", [](Vga& v) { PutText(v, 100, "Blink", 0x8E); }, 7},
      {"the cursor", [](Vga& v) { SetCursor(v, 5, true); }, 15},
      {"both",
       [](Vga& v) {
         PutText(v, 100, "Blink", 0x8E);
         SetCursor(v, 5, true);
       },
       15},
      {"a blinking cell out of view", [](Vga& v) { PutText(v, 30 * 80, "Blink", 0x8E); }, 0},
      {"the cursor out of view", [](Vga& v) { SetCursor(v, 30 * 80, true); }, 0},
  };
  for (const auto& c : cases) {
    Vga vga;
    Fill(vga);
    c.setup(vga);
    int picture_changes = 0, frame_changes = 0;
    Image last = Render(vga, 0);
    DisplayedFrame last_frame = Read(vga, 0);
    for (uint64_t frame = 1; frame < 128; ++frame) {
      Image image = Render(vga, frame);
      DisplayedFrame scanned = Read(vga, frame);
      const bool picture_changed = image.rgb != last.rgb;
      picture_changes += picture_changed;
      frame_changes += !(scanned == last_frame);
      if (picture_changed) {
        // Names the frame at which a change was missed; the totals alone could hide one that a
        // needless change made up for.
        EXPECT_FALSE(scanned == last_frame) << c.name << " at frame " << frame;
      }
      last = std::move(image);
      last_frame = std::move(scanned);
    }
    EXPECT_EQ(picture_changes, c.picture_changes) << c.name;
    EXPECT_EQ(frame_changes, c.picture_changes) << c.name << ": frames drawn for nothing";
  }
}

}  // namespace
}  // namespace frontends::window
