// molvane_icon_scaler: one square icon cut from a picture PNG, at the build: a rectangle of
// the picture, centred on a black square, scaled down to SIZE x SIZE with every icon pixel
// the average of the picture's dots under it (each in proportion to the part it covers).
// Usage: molvane_icon_scaler IN.png LEFT TOP WIDTH HEIGHT SIZE OUT.png

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontends/png_writer.h"

namespace {

struct Rgb {
  int width = 0, height = 0;
  std::vector<double> values;  // 3 per pixel, row by row
  double* At(int x, int y) { return &values[(static_cast<size_t>(y) * width + x) * 3]; }
};

bool Read(const char* path, Rgb* out) {
  std::string error;
  const std::optional<frontends::Image> image = frontends::ReadPng(path, &error);
  if (!image) return false;
  out->width = image->width;
  out->height = image->height;
  out->values.assign(image->rgb.begin(), image->rgb.end());
  return true;
}

// `side` source pixels of one line into `size`: the weight of source pixel i in target j is
// the length of their overlap, in target pixels, so that a target pixel's weights add up to 1.
std::vector<std::vector<double>> Weights(int side, int size) {
  std::vector<std::vector<double>> weights(size, std::vector<double>(side, 0.0));
  const double scale = static_cast<double>(size) / side;
  for (int i = 0; i < side; ++i) {
    const double from = i * scale, to = (i + 1) * scale;
    for (int j = static_cast<int>(from); j < size && j < to; ++j)
      weights[j][i] = std::min(to, j + 1.0) - std::max(from, static_cast<double>(j));
  }
  return weights;
}

// The rectangle of `picture` at LEFT, TOP of WIDTH x HEIGHT centred on a black square.
Rgb Squared(Rgb& picture, int left, int top, int width, int height) {
  const int side = std::max(width, height);
  Rgb square{side, side, std::vector<double>(static_cast<size_t>(side) * side * 3, 0.0)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      std::copy_n(picture.At(left + x, top + y), 3, square.At(x + (side - width) / 2, y + (side - height) / 2));
  return square;
}

// The square scaled down to `size` x `size`, each icon pixel the weighted average of the dots under it.
frontends::Image Scaled(Rgb& square, int size) {
  const int side = square.width;
  const auto weights = Weights(side, size);
  frontends::Image icon{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 3)};
  for (int ty = 0; ty < size; ++ty) {
    for (int tx = 0; tx < size; ++tx) {
      double sum[3] = {0, 0, 0};
      for (int sy = 0; sy < side; ++sy) {
        for (int sx = 0; sx < side && weights[ty][sy] != 0; ++sx) {
          const double w = weights[ty][sy] * weights[tx][sx];
          for (int c = 0; c < 3 && w != 0; ++c) sum[c] += w * square.At(sx, sy)[c];
        }
      }
      for (int c = 0; c < 3; ++c)
        icon.rgb[(static_cast<size_t>(ty) * size + tx) * 3 + c] =
            static_cast<uint8_t>(std::clamp(sum[c] + 0.5, 0.0, 255.0));
    }
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: %s IN.png LEFT TOP WIDTH HEIGHT SIZE OUT.png\n", argv[0]);
    return 2;
  }
  Rgb picture;
  if (!Read(argv[1], &picture)) {
    std::fprintf(stderr, "molvane_icon_scaler: cannot read %s\n", argv[1]);
    return 1;
  }
  const int left = std::atoi(argv[2]), top = std::atoi(argv[3]), width = std::atoi(argv[4]),
            height = std::atoi(argv[5]), size = std::atoi(argv[6]);
  if (left < 0 || top < 0 || width < 1 || height < 1 || left + width > picture.width || top + height > picture.height ||
      size < 1) {
    std::fprintf(stderr, "molvane_icon_scaler: the rectangle or the size does not fit %s\n", argv[1]);
    return 2;
  }
  Rgb square = Squared(picture, left, top, width, height);
  const frontends::Image icon = Scaled(square, size);
  // Written under a temporary name and renamed: a build cut short leaves no half icon.
  const std::string part = std::string(argv[7]) + ".part";
  std::string error;
  if (!frontends::WritePng(part, icon, &error) || std::rename(part.c_str(), argv[7]) != 0) {
    std::fprintf(stderr, "molvane_icon_scaler: cannot write %s: %s\n", argv[7],
                 error.empty() ? std::strerror(errno) : error.c_str());
    std::remove(part.c_str());
    return 1;
  }
  return 0;
}
