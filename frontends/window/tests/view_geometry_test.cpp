/*
 * Checks the arithmetic that places the 720x400 picture in a window: which whole scale fits a
 * space, where the view lies, how large the window opens and how far the picture is enlarged
 * before the final fit. The functions are called with plain sizes, so no window or display is
 * needed. Sizes and rectangles are compared as strings, which makes a failed case readable. In 4:3
 * mode one step of scale is 720x540 instead of 720x400.
 */
#include "frontends/window/view_geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace frontends::window {
namespace {

// Written as width x height + x + y, so {240, 140, 1440, 800} reads "1440x800+240+140".
std::string Show(const Rect& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
         std::to_string(r.y);
}
std::string Show(const Size& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// The scale is the smaller of the two whole quotients: 4000x1199 holds 5 widths but 2 heights, so
// 2. A space short by a single pixel gives 0, not 1.
TEST(ViewGeometryTest, WholeScaleForASpace) {
  const struct {
    const char* name;
    Size space;
    int scale;
  } cases[] = {
      {"exactly once", {720, 400}, 1}, {"one dot short", {719, 400}, 0},  {"one line short", {720, 399}, 0},
      {"twice", {1440, 800}, 2},       {"width limits", {1500, 1200}, 2}, {"height limits", {4000, 1199}, 2},
      {"full HD", {1920, 1080}, 2},    {"4K", {3840, 2160}, 5},           {"empty", {0, 0}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(WholeScale(c.space, {720, 400}), c.scale) << c.name;
  EXPECT_EQ(WholeScale({1440, 1080}, {720, 540}), 2) << "4:3 picture";
}

// Leftover space is halved on each side: full HD at 2x leaves 480 by 280, hence the corner at 240,
// 140. Below 1x the picture shrinks in its own 9:5 shape: 360 wide gives 360 * 5 / 9 = 200 lines.
TEST(ViewGeometryTest, SquareDotsAtTheLargestWholeMultipleCentred) {
  const struct {
    const char* name;
    Size output;
    Rect view;
  } cases[] = {
      {"same size", {720, 400}, {0, 0, 720, 400}},
      {"double", {1440, 800}, {0, 0, 1440, 800}},
      {"full HD: 2x, black around", {1920, 1080}, {240, 140, 1440, 800}},
      {"tall window: 1x, bars above and below", {800, 900}, {40, 250, 720, 400}},
      {"odd leftover splits down", {721, 401}, {0, 0, 720, 400}},
      {"smaller than 1x: the largest 9:5 shape", {360, 400}, {0, 100, 360, 200}},
      {"smaller in height", {720, 300}, {90, 0, 540, 300}},
      {"empty (minimised)", {0, 0}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(Show(ViewRect(c.output, false)), Show(c.view)) << c.name;
}

// Fractions are dropped: 400 lines allow a width of 400 * 4 / 3 = 533, and the 187 columns left
// over put the view at 93.
TEST(ViewGeometryTest, FourByThreeFillsTheLargest43Rectangle) {
  const struct {
    const char* name;
    Size output;
    Rect view;
  } cases[] = {
      {"720x540", {720, 540}, {0, 0, 720, 540}},
      {"full HD: pillarbox", {1920, 1080}, {240, 0, 1440, 1080}},
      {"wide: pillarbox", {1600, 900}, {200, 0, 1200, 900}},
      {"tall: letterbox", {800, 1000}, {0, 200, 800, 600}},
      {"1024x768 exactly", {1024, 768}, {0, 0, 1024, 768}},
      {"720x400 window: narrower", {720, 400}, {93, 0, 533, 400}},
      {"empty", {0, 300}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(Show(ViewRect(c.output, true)), Show(c.view)) << c.name;
}

// Scale 0 means the largest that fits. In 4:3 on 3840x2100 the height decides: 2100 / 540 gives 3,
// so 2160x1620.
TEST(ViewGeometryTest, InitialWindowSize) {
  const struct {
    const char* name;
    Size desktop;
    int scale;
    bool four_by_three;
    Size size;
  } cases[] = {
      {"auto on full HD", {1920, 1040}, 0, false, {1440, 800}},
      {"auto on a small desktop is 1x", {640, 480}, 0, false, {720, 400}},
      {"auto 4:3 on full HD", {1920, 1040}, 0, true, {720, 540}},
      {"auto 4:3 on 4K", {3840, 2100}, 0, true, {2160, 1620}},
      {"scale 3 asked where it fits", {2200, 1300}, 3, false, {2160, 1200}},
      {"scale 3 asked on a small desktop is lowered", {800, 600}, 3, false, {720, 400}},
      {"4:3 scale 2 asked", {1920, 1080}, 2, true, {1440, 1080}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Show(InitialWindowSize(c.desktop, c.scale, c.four_by_three)), Show(c.size)) << c.name;
}

// The result never drops below 1 in these cases, even on a desktop smaller than the picture, where
// WholeScale would give 0.
TEST(ViewGeometryTest, AScaleLargerThanTheDesktopIsLoweredToFit) {
  const struct {
    const char* name;
    Size desktop;
    int scale;
    bool four_by_three;
    int fitting;
  } cases[] = {
      {"fits exactly", {1440, 800}, 2, false, 2},
      {"one pixel short", {1439, 800}, 2, false, 1},
      {"8 on full HD", {1920, 1040}, 8, false, 2},
      {"8 on 4K", {3840, 2100}, 8, false, 5},
      {"4:3 is as tall as 540 a time", {1920, 1040}, 2, true, 1},
      {"smaller than the picture: still 1", {640, 360}, 3, false, 1},
      {"0 is the largest that fits", {3840, 2100}, 0, false, 5},
      {"below the largest stays", {3840, 2100}, 3, false, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(FittingScale(c.desktop, c.scale, c.four_by_three), c.fitting) << c.name;
}

// Each axis is rounded up by itself and is at least 1x: 1440x1080 takes 2 widths and 1080 / 400 =
// 2.7, so 3 heights, giving 1440x1200. A view is whole when both axes have the same whole
// multiple, which is why 1440x400 fails.
TEST(ViewGeometryTest, PrescaleToTheNextWholeMultipleOfEachAxis) {
  const struct {
    const char* name;
    Rect view;
    Size prescaled;
    bool whole;
  } cases[] = {
      {"1x is whole", {0, 0, 720, 400}, {720, 400}, true},
      {"3x is whole", {0, 0, 2160, 1200}, {2160, 1200}, true},
      {"4:3 at 720x540", {0, 0, 720, 540}, {720, 800}, false},
      {"4:3 full HD", {240, 0, 1440, 1080}, {1440, 1200}, false},
      {"smaller than 1x", {0, 100, 360, 200}, {720, 400}, false},
      {"wide but not tall: not square dots", {0, 0, 1440, 400}, {1440, 400}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Show(PrescaledSize(c.view)), Show(c.prescaled)) << c.name;
    EXPECT_EQ(IsWholeMultiple(c.view), c.whole) << c.name;
  }
}

}  // namespace
}  // namespace frontends::window
