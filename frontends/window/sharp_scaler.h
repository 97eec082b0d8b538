// The 720x400 picture at a size that is no whole multiple of it, with sharp dots: every pixel
// of the view takes the colours of the dots under it, each in proportion to the part of the
// pixel it covers. Inside a dot the colour is the dot's own; only a pixel where two dots meet
// blends them. The view is scaled a part at a time, each part as it would be in the whole.
#pragma once

#include <cstdint>
#include <vector>

#include "frontends/vga_renderer.h"
#include "frontends/window/view_geometry.h"

namespace frontends::window {

class SharpScaler {
 public:
  // A new view size: all its pixels black.
  void Resize(Size view);
  Size size() const { return {columns_.pixels, rows_.pixels}; }

  // Scales the dots of `area` of `picture` (720x400) into the view; returns the view's
  // pixels that took new values, in view coordinates (empty for an empty view).
  Rect Scale(const Image& picture, const ScreenArea& area);

  // The view, 0x00RRGGBB a pixel, row after row.
  const std::vector<uint32_t>& pixels() const { return pixels_; }

 private:
  // How the pixels of one direction cover its dots. Pixel p spans [p * dots, (p + 1) * dots)
  // and dot d [d * pixels, (d + 1) * pixels), in units of 1 / (dots * pixels) of the line;
  // a weight is the overlap, so a pixel's weights add up to `dots`.
  struct Axis {
    int dots = 0, pixels = 0;
    std::vector<int> first_dot;  // per pixel
    std::vector<int> taps;       // per pixel and one more: its weights are weights[taps[p]..taps[p + 1])
    std::vector<int> weights;
    void Build(int dot_count, int pixel_count);
    // The first and the end pixel that dots [first, end) reach.
    int FirstPixelOf(int first) const;
    int EndPixelOf(int end) const;
  };

  Axis columns_, rows_;
  std::vector<uint32_t> pixels_;
};

}  // namespace frontends::window
