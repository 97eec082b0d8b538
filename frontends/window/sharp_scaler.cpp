/*
 * Resamples the picture into the view by covered area, in whole numbers. Resize comes first: it
 * builds the weights of both axes and the buffer that Scale fills. Scale widens an area to every
 * pixel it touches, then sums the dots under each pixel, weighted by row weight times column
 * weight.
 */
#include "frontends/window/sharp_scaler.h"

#include <algorithm>

#include "frontends/glyphs.h"

namespace frontends::window {

void SharpScaler::Axis::Build(int dot_count, int pixel_count) {
  dots = dot_count;
  pixels = pixel_count;
  first_dot.assign(static_cast<size_t>(pixels), 0);
  taps.assign(static_cast<size_t>(pixels) + 1, 0);
  weights.clear();
  for (int p = 0; p < pixels; ++p) {
    // For 3 dots on 2 pixels, pixel 0 spans [0, 3) and takes dots 0 and 1 with weights 2 and 1;
    // pixel 1 takes dots 1 and 2 with 1 and 2. The `end - 1` keeps out a dot that only begins
    // where the pixel ends.
    const int64_t start = int64_t{p} * dots, end = start + dots;
    const int first = static_cast<int>(start / pixels), last = static_cast<int>((end - 1) / pixels);
    first_dot[p] = first;
    taps[p] = static_cast<int>(weights.size());
    for (int d = first; d <= last; ++d)
      weights.push_back(
          static_cast<int>(std::min(end, int64_t{d + 1} * pixels) - std::max(start, int64_t{d} * pixels)));
  }
  taps[pixels] = static_cast<int>(weights.size());
}

// Rounds down, and EndPixelOf up, so that pixels only partly covered are redrawn too: of 3 dots on
// 2 pixels, dot 1 reaches pixels [0, 2).
int SharpScaler::Axis::FirstPixelOf(int first) const { return static_cast<int>(int64_t{first} * pixels / dots); }

int SharpScaler::Axis::EndPixelOf(int end) const { return static_cast<int>((int64_t{end} * pixels + dots - 1) / dots); }

void SharpScaler::Resize(Size view) {
  columns_.Build(kScreenWidth, std::max(0, view.width));
  rows_.Build(kScreenHeight, std::max(0, view.height));
  pixels_.assign(static_cast<size_t>(columns_.pixels) * rows_.pixels, 0);
}

Rect SharpScaler::Scale(const Image& picture, const ScreenArea& area) {
  if (columns_.pixels == 0 || rows_.pixels == 0) return {};
  const int x0 = columns_.FirstPixelOf(area.first_column * kGlyphWidth);
  const int x1 = columns_.EndPixelOf(area.end_column * kGlyphWidth);
  const int y0 = rows_.FirstPixelOf(area.first_line), y1 = rows_.EndPixelOf(area.end_line);
  const int64_t whole = int64_t{columns_.dots} * rows_.dots;
  for (int y = y0; y < y1; ++y) {
    uint32_t* out = pixels_.data() + static_cast<size_t>(y) * columns_.pixels;
    for (int x = x0; x < x1; ++x) {
      int64_t red = 0, green = 0, blue = 0;
      for (int ty = rows_.taps[y]; ty < rows_.taps[y + 1]; ++ty) {
        const int dot_y = rows_.first_dot[y] + ty - rows_.taps[y];
        const uint8_t* line = picture.rgb.data() + static_cast<size_t>(dot_y) * kScreenWidth * 3;
        for (int tx = columns_.taps[x]; tx < columns_.taps[x + 1]; ++tx) {
          const int64_t weight = int64_t{rows_.weights[ty]} * columns_.weights[tx];
          const uint8_t* dot = line + static_cast<size_t>(columns_.first_dot[x] + tx - columns_.taps[x]) * 3;
          red += weight * dot[0];
          green += weight * dot[1];
          blue += weight * dot[2];
        }
      }
      // The weights of a pixel add up to `whole`, so the quotient stays within 0..255; adding half
      // of it first rounds to nearest.
      const auto channel = [&](int64_t sum) { return static_cast<uint32_t>((sum + whole / 2) / whole); };
      out[x] = channel(red) << 16 | channel(green) << 8 | channel(blue);
    }
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace frontends::window
