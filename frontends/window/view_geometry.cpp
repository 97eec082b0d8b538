/*
 * Integer arithmetic that places the picture in a window and picks the window's starting size.
 * PictureSize gives the unscaled shape, which WholeScale measures against the space; ViewRect
 * centres that multiple, or falls back on Fit when none fits or 4:3 is wanted. Nothing is stored,
 * so each result depends on the arguments alone.
 */
#include "frontends/window/view_geometry.h"

#include <algorithm>

#include "frontends/vga_renderer.h"

namespace frontends::window {

namespace {
constexpr int kFourByThreeHeight = kScreenWidth * 3 / 4;  // 540

// The largest rectangle of `shape` inside `space`, centred.
Rect Fit(Size space, Size shape) {
  Rect r;
  // Cross-multiplied comparison of the two ratios, in 64 bits so that the products cannot
  // overflow. For 720x400 in 1000x500, 400000 > 360000, so height limits: 900x500 at x 50.
  // Truncation keeps the result inside the space.
  if (static_cast<long long>(space.width) * shape.height <= static_cast<long long>(space.height) * shape.width) {
    r.width = space.width;
    r.height = static_cast<int>(static_cast<long long>(space.width) * shape.height / shape.width);
  } else {
    r.height = space.height;
    r.width = static_cast<int>(static_cast<long long>(space.height) * shape.width / shape.height);
  }
  r.x = (space.width - r.width) / 2;
  r.y = (space.height - r.height) / 2;
  return r;
}

int CeilDiv(int a, int b) { return (a + b - 1) / b; }
}  // namespace

Size PictureSize(bool four_by_three) { return {kScreenWidth, four_by_three ? kFourByThreeHeight : kScreenHeight}; }

int WholeScale(Size space, Size picture) {
  if (picture.width <= 0 || picture.height <= 0) return 0;
  // The tighter axis decides; the outer max turns a negative space into 0.
  return std::max(0, std::min(space.width / picture.width, space.height / picture.height));
}

Rect ViewRect(Size output, bool four_by_three) {
  if (output.width <= 0 || output.height <= 0) return {};
  const Size picture = PictureSize(four_by_three);
  if (four_by_three) return Fit(output, picture);
  const int n = WholeScale(output, picture);
  if (n == 0) return Fit(output, picture);
  const Size scaled{picture.width * n, picture.height * n};
  return {(output.width - scaled.width) / 2, (output.height - scaled.height) / 2, scaled.width, scaled.height};
}

int FittingScale(Size desktop, int scale, bool four_by_three) {
  // At least 1 even when the picture exceeds the desktop, so the window never gets a zero size.
  const int largest = std::max(1, WholeScale(desktop, PictureSize(four_by_three)));
  return scale > 0 ? std::min(scale, largest) : largest;
}

Size InitialWindowSize(Size desktop, int scale, bool four_by_three) {
  const Size picture = PictureSize(four_by_three);
  const int n = FittingScale(desktop, scale, four_by_three);
  return {picture.width * n, picture.height * n};
}

Size PrescaledSize(Rect view) {
  // A 900x500 view gives 1440x800; an empty view still gives one whole picture.
  return {kScreenWidth * std::max(1, CeilDiv(view.width, kScreenWidth)),
          kScreenHeight * std::max(1, CeilDiv(view.height, kScreenHeight))};
}

bool IsWholeMultiple(Rect view) {
  // The height check rejects 720x540, whose width alone would pass.
  return view.width > 0 && view.width % kScreenWidth == 0 && view.width / kScreenWidth * kScreenHeight == view.height;
}

}  // namespace frontends::window
