// Images made into pictures by nearest colours and half blocks, and canvases written as .ans.
#include "tools/ans2pic/image_picture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tools::ans2pic {
namespace {

constexpr uint8_t kUpperHalf = 223, kLowerHalf = 220, kFullBlock = 219;

struct Colour {
  uint8_t pc;  // PC colour number, 0 for black
  int r, g, b;
};
// The picture colours as the VGA's default palette shows them.
constexpr std::array<Colour, 7> kColours = {{
    {0, 0, 0, 0},
    {2, 0, 170, 0},
    {3, 0, 170, 170},
    {7, 170, 170, 170},
    {8, 85, 85, 85},
    {11, 85, 255, 255},
    {15, 255, 255, 255},
}};

struct Mean {
  double r = 0, g = 0, b = 0;
};

int Distance(const Mean& m, const Colour& c) {
  const double dr = m.r - c.r, dg = m.g - c.g, db = m.b - c.b;
  return static_cast<int>(dr * dr + dg * dg + db * db);
}

const Colour& Nearest(const Mean& m) {
  return *std::min_element(kColours.begin(), kColours.end(),
                           [&](const Colour& a, const Colour& b) { return Distance(m, a) < Distance(m, b); });
}

// The mean colour of the image over the box [x0, x1) x [y0, y1) in its own pixels; at least
// the pixel under the box's start.
Mean BoxMean(const RgbImage& image, double x0, double x1, double y0, double y1) {
  const int left = std::clamp(static_cast<int>(x0), 0, image.width - 1);
  const int top = std::clamp(static_cast<int>(y0), 0, image.height - 1);
  const int right = std::clamp(static_cast<int>(std::ceil(x1)), left + 1, image.width);
  const int bottom = std::clamp(static_cast<int>(std::ceil(y1)), top + 1, image.height);
  Mean mean;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
      mean.r += p[0];
      mean.g += p[1];
      mean.b += p[2];
    }
  }
  const double n = static_cast<double>(right - left) * (bottom - top);
  return {mean.r / n, mean.g / n, mean.b / n};
}

// The cell for two halves: a picture has a black background only, so halves of two colours
// become the one shape of the four (full or half block of either colour) that is nearest.
Cell CellFor(const Mean& upper, const Mean& lower) {
  const Colour& top = Nearest(upper);
  const Colour& bottom = Nearest(lower);
  const Colour black = kColours[0];
  struct Shape {
    uint8_t ch;
    const Colour& fg;
    int error;
  };
  const Shape shapes[] = {
      {kFullBlock, top, Distance(upper, top) + Distance(lower, top)},
      {kFullBlock, bottom, Distance(upper, bottom) + Distance(lower, bottom)},
      {kUpperHalf, top, Distance(upper, top) + Distance(lower, black)},
      {kLowerHalf, bottom, Distance(upper, black) + Distance(lower, bottom)},
      {32, black, Distance(upper, black) + Distance(lower, black)},
  };
  const Shape& best = *std::min_element(std::begin(shapes), std::end(shapes),
                                        [](const Shape& a, const Shape& b) { return a.error < b.error; });
  if (best.fg.pc == 0) return Cell{32, 0x0F};
  return Cell{best.ch, best.fg.pc};
}

// ANSI's colour order for the PC's: red and blue change places.
int AnsiColour(int pc) { return (pc & 2) | (pc & 1) << 2 | (pc & 4) >> 2; }

}  // namespace

int RowsFor(const RgbImage& image) {
  if (image.width <= 0) return 1;
  // A cell is image.width / 80 pixels wide; square pixels make it 16/9 of that tall.
  const double cell_height = image.width / 80.0 * 16.0 / 9.0;
  return std::clamp(static_cast<int>(std::lround(image.height / cell_height)), 1, kRows);
}

Canvas CanvasFromImage(const RgbImage& image, int rows, int first_row) {
  Canvas canvas;
  const double cell_width = image.width / 80.0;
  const double half_height = image.height / (2.0 * rows);
  for (int row = 0; row < rows && first_row + row <= kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const double x0 = column * cell_width, x1 = x0 + cell_width;
      const double y0 = 2 * row * half_height;
      const Mean upper = BoxMean(image, x0, x1, y0, y0 + half_height);
      const Mean lower = BoxMean(image, x0, x1, y0 + half_height, y0 + 2 * half_height);
      canvas.At(column + 1, first_row + row) = CellFor(upper, lower);
    }
  }
  return canvas;
}

std::string AnsOf(const Canvas& canvas) {
  std::string ans = "\x1b[0m";
  int attr = 0x07;
  for (int row = 1; row <= kRows; ++row) {
    int last = kColumns;
    while (last >= 1 && canvas.At(last, row) == Cell{32, 0x0F}) --last;
    if (last == 0) continue;
    ans += "\x1b[" + std::to_string(row) + ";1H";
    for (int column = 1; column <= last; ++column) {
      const Cell& cell = canvas.At(column, row);
      if (cell.attr != attr) {
        const int fg = cell.attr & 0x0F, bg = (cell.attr >> 4) & 0x07;
        ans += "\x1b[0;" + std::string(fg & 8 ? "1;" : "") + std::to_string(30 + AnsiColour(fg & 7)) + ";" +
               std::to_string(40 + AnsiColour(bg)) + (cell.attr & 0x80 ? ";5" : "") + "m";
        attr = cell.attr;
      }
      ans += static_cast<char>(cell.ch);
    }
  }
  return ans + "\x1b[0m";
}

}  // namespace tools::ans2pic
