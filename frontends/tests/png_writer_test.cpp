/*
 * Checks the PNG writer by reading its files back with libpng, independently of the code that
 * wrote them. A rendered screen has to survive the round trip pixel for pixel. The failure tests
 * expect false and a message, once for a path that can't be opened and once for an image whose
 * buffer doesn't fit its size.
 */
#include "frontends/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/test_machine.h"

namespace frontends {
namespace {

// Reads a PNG back as 8-bit RGB with libpng.
bool ReadPng(const std::string& path, Image& image) {
  png_image png;
  // libpng's simplified API wants the structure zeroed and the version set before the first call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  // The format has to be chosen before PNG_IMAGE_SIZE, which computes the buffer size from it.
  png.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

TEST(PngWriterTest, WrittenScreenReadsBackWithTheSamePixels) {
  platform::TestMachine t;
  // 2000 cells are one page of 80 by 25, filled with varied codes and attributes.
  for (int cell = 0; cell < 2000; ++cell) {
    t.pc.vga.memory[cell * 2] = static_cast<uint8_t>(cell);
    t.pc.vga.memory[cell * 2 + 1] = static_cast<uint8_t>(cell * 3);
  }
  const Image screen = RenderScreen(t.pc);
  const std::string path = testing::TempDir() + "render_test_screen.png";
  std::string error;
  ASSERT_TRUE(WritePng(path, screen, &error)) << error;

  Image back;
  ASSERT_TRUE(ReadPng(path, back));
  EXPECT_EQ(back.width, 720);
  EXPECT_EQ(back.height, 400);
  EXPECT_TRUE(back.rgb == screen.rgb) << "the pixels differ";
  std::remove(path.c_str());
}

TEST(PngWriterTest, UnwritablePathGivesTheReason) {
  platform::TestMachine t;
  const std::string path = testing::TempDir() + "no such directory/screen.png";
  std::string error;
  EXPECT_FALSE(WritePng(path, RenderScreen(t.pc), &error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  // The failed write has left no file behind.
  EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);
}

TEST(PngWriterTest, ImageOfTheWrongSizeIsRefused) {
  // 2 by 2 pixels of RGB need 12 bytes, not 5.
  Image image{.width = 2, .height = 2, .rgb = std::vector<uint8_t>(5)};
  std::string error;
  EXPECT_FALSE(WritePng(testing::TempDir() + "render_test_bad.png", image, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace frontends
