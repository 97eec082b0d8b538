// Turns checked canvases into the ScreenPicture bytes and a C++ source that defines one
// picture set with them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tools/ans2pic/ans_reader.h"

namespace tools::ans2pic {

constexpr int kPictureBytes = 6 + kColumns * kRows * 2;

// Header (80, 100, 16000, little-endian 16-bit), then the cells row after row.
std::array<uint8_t, kPictureBytes> PictureBytes(const Canvas& canvas);

struct NamedCanvas {
  std::string_view name;
  const Canvas* canvas;
};

// `const ScreenPicture <set_name>[n] = {...};` in namespace screen, the pictures in order.
std::string PictureSetSource(std::string_view set_name, std::span<const NamedCanvas> pictures);

}  // namespace tools::ans2pic
