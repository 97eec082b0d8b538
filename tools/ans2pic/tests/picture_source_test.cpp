/*
 * Checks the two forms a canvas is turned into: the bytes of a picture, and the C++ source that
 * defines a named set of pictures. PictureBytes puts a 6-byte header before the cells, two bytes
 * to a cell, and PictureSetSource prints those bytes in hex under a comment with the name of the
 * picture.
 */
#include "tools/ans2pic/picture_source.h"

#include <gtest/gtest.h>

namespace tools::ans2pic {
namespace {

TEST(PictureSource, BytesAreHeaderThenCellsRowAfterRow) {
  Canvas canvas;
  canvas.At(1, 1) = {'A', 0x0B};
  canvas.At(80, 1) = {0xDB, 0x08};
  canvas.At(3, 2) = {'c', 0x02};
  canvas.At(80, 100) = {'z', 0x07};
  const auto bytes = PictureBytes(canvas);
  // Low byte first: 80 columns, 100 rows, and 3E80h = 16000, the size of the cells, 80 * 100 * 2.
  const uint8_t header[6] = {80, 0, 100, 0, 0x80, 0x3E};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bytes[i], header[i]) << "header byte " << i;
  EXPECT_EQ(bytes[6], 'A');
  EXPECT_EQ(bytes[7], 0x0B);
  // A cell starts at 6 + ((row - 1) * 80 + column - 1) * 2, so column 80 of row 1 is at 164 and
  // column 80 of row 100 at 16004.
  EXPECT_EQ(bytes[6 + 79 * 2], 0xDB);
  EXPECT_EQ(bytes[7 + 79 * 2], 0x08);
  EXPECT_EQ(bytes[6 + 160 + 4], 'c');
  EXPECT_EQ(bytes[6 + 160 + 5], 0x02);
  EXPECT_EQ(bytes[8], 32);
  EXPECT_EQ(bytes[9], 0x0F);
  EXPECT_EQ(bytes[16004], 'z');
  EXPECT_EQ(bytes[16005], 0x07);
}

TEST(PictureSource, SourceDefinesTheSetInOrder) {
  Canvas first, second;
  second.At(1, 1) = {'B', 0x03};
  const NamedCanvas set[] = {{"OnePicture", &first}, {"TwoPicture", &second}};
  const std::string source = PictureSetSource("kSomeSet", set);
  EXPECT_NE(source.find("const ScreenPicture kSomeSet[2] = {"), std::string::npos);
  const size_t one = source.find("// OnePicture");
  const size_t two = source.find("// TwoPicture");
  ASSERT_NE(one, std::string::npos);
  ASSERT_NE(two, std::string::npos);
  EXPECT_LT(one, two);
  // The second picture starts with its header and then 'B' (42h) in colour 3.
  const std::string line = "        0x50, 0x00, 0x64, 0x00, 0x80, 0x3E, 0x42, 0x03,";
  // The search starts at the second name, so it cannot stop at the braces of the first picture; +
  // 3 steps over "{{" and the line break.
  EXPECT_EQ(source.substr(source.find("{{\n", two) + 3, line.size()), line);
}

}  // namespace
}  // namespace tools::ans2pic
