// A picture drawn from an image: every cell's upper and lower half take the nearest of the
// colours a picture may use (black and 2, 3, 7, 8, 11, 15), as a half block where the halves
// differ and as a full block or a blank where they agree; and any canvas written as an .ans
// file that reads back as the same cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ans2pic/ans_reader.h"

namespace tools::ans2pic {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top to bottom
};

// The rows a picture of the image takes at 80 columns when its pixels are square on the
// screen (a cell is 9 by 16 dots), at least 1 and at most 100.
int RowsFor(const RgbImage& image);
// The image scaled to 80 columns and `rows` rows (each cell two halves), placed from `first_row`
// (1-based); rows beyond 100 are left out.
Canvas CanvasFromImage(const RgbImage& image, int rows, int first_row);
// The .ans bytes of the canvas: each row placed by cursor position, its trailing blanks left
// out, colours as the PC's through ANSI; ReadAns gives the same picture back (a blank inside a
// row may come back in another foreground colour, which shows the same).
std::string AnsOf(const Canvas& canvas);

}  // namespace tools::ans2pic
