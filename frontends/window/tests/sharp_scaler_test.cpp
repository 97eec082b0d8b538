#include "frontends/window/sharp_scaler.h"

#include <gtest/gtest.h>

#include "frontends/glyphs.h"

namespace frontends::window {
namespace {

// A 720x400 picture whose dot (x, y) has the colour Colour(x, y).
uint32_t Colour(int x, int y) { return static_cast<uint32_t>((x * 7 + y * 13) % 256) << 16 | (x % 256) << 8 | y % 256; }

// The picture, with the dots of `changed` inverted.
Image Picture(const ScreenArea& changed = {0, 0, 0, 0}) {
  Image image{kScreenWidth, kScreenHeight, std::vector<uint8_t>(size_t{kScreenWidth} * kScreenHeight * 3)};
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool inverted = y >= changed.first_line && y < changed.end_line &&
                            x >= changed.first_column * kGlyphWidth && x < changed.end_column * kGlyphWidth;
      const uint32_t c = inverted ? ~Colour(x, y) & 0xFFFFFF : Colour(x, y);
      uint8_t* dot = image.rgb.data() + (static_cast<size_t>(y) * kScreenWidth + x) * 3;
      dot[0] = c >> 16 & 0xFF;
      dot[1] = c >> 8 & 0xFF;
      dot[2] = c & 0xFF;
    }
  return image;
}

uint32_t Channel(uint32_t c, int shift) { return c >> shift & 0xFF; }

TEST(SharpScaler, InsideADotThePixelIsTheDotAndWhereTwoMeetItBlendsThemByCover) {
  SharpScaler scaler;
  scaler.Resize({1080, 600});  // 1.5 pixels a dot both ways
  const Image picture = Picture();
  EXPECT_EQ(scaler.Scale(picture, ScreenArea{}), (Rect{0, 0, 1080, 600}));
  const auto at = [&](int x, int y) { return scaler.pixels()[static_cast<size_t>(y) * 1080 + x]; };
  // Pixel 0 lies in dot 0, pixel 1 half in dot 0 and half in dot 1, pixel 2 in dot 1.
  EXPECT_EQ(at(0, 0), Colour(0, 0));
  EXPECT_EQ(at(2, 2), Colour(1, 1));
  for (const int shift : {0, 8, 16}) {
    const uint32_t a = Channel(Colour(0, 0), shift), b = Channel(Colour(1, 0), shift);
    EXPECT_EQ(Channel(at(1, 0), shift), (a + b + 1) / 2) << shift;
    const uint32_t quarter = Channel(Colour(0, 0), shift) + Channel(Colour(1, 0), shift) +
                             Channel(Colour(0, 1), shift) + Channel(Colour(1, 1), shift);
    EXPECT_EQ(Channel(at(1, 1), shift), (quarter + 2) / 4) << shift;
  }
}

TEST(SharpScaler, APartScaledAloneIsAsInTheWholeAtEverySize) {
  // Upward in both directions, 4:3 sizes, a size of no simple ratio, and smaller than 720x400.
  for (const Size view : {Size{1440, 1080}, Size{720, 540}, Size{1013, 611}, Size{500, 287}}) {
    const ScreenArea area{151, 229, 20, 35};
    SharpScaler part, before, after;
    for (SharpScaler* scaler : {&part, &before, &after}) scaler->Resize(view);
    part.Scale(Picture(), ScreenArea{});
    before.Scale(Picture(), ScreenArea{});
    const Rect drawn = part.Scale(Picture(area), area);
    after.Scale(Picture(area), ScreenArea{});
    EXPECT_EQ(part.pixels(), after.pixels()) << view.width << "x" << view.height;
    // Every pixel the change reached is in the part the scaler reports, for the upload.
    int outside = 0;
    for (int y = 0; y < view.height; ++y)
      for (int x = 0; x < view.width; ++x) {
        const size_t i = static_cast<size_t>(y) * view.width + x;
        const bool in_drawn = x >= drawn.x && x < drawn.x + drawn.width && y >= drawn.y && y < drawn.y + drawn.height;
        outside += before.pixels()[i] != after.pixels()[i] && !in_drawn;
      }
    EXPECT_EQ(outside, 0) << view.width << "x" << view.height;
    EXPECT_LT(drawn.width * drawn.height, view.width * view.height / 10) << view.width << "x" << view.height;
  }
}

}  // namespace
}  // namespace frontends::window
