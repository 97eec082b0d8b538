// Pictures from images: each cell's halves in the nearest picture colour, as the block that
// is nearest, and the .ans written from a canvas read back as the same picture.
#include "tools/ans2pic/image_picture.h"

#include <gtest/gtest.h>

#include "tools/ans2pic/picture_rules.h"

namespace tools::ans2pic {
namespace {

struct Rgb {
  uint8_t r, g, b;
};

// An image of one cell (8 by 2 pixels): the upper pixel row in one colour, the lower in another.
RgbImage Cell(Rgb upper, Rgb lower) {
  // 640 by 2 pixels make one row of 80 cells alike, 8 pixels wide and one pixel to a half, so
  // column 40 shows what its neighbours show.
  RgbImage image{80 * 8, 2, {}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < image.width; ++x)
      for (const uint8_t c : {(y ? lower : upper).r, (y ? lower : upper).g, (y ? lower : upper).b})
        image.rgb.push_back(c);
  return image;
}

TEST(ImagePicture, EachCellIsTheNearestBlockInTheNearestColours) {
  constexpr Rgb kBlack{0, 0, 0}, kWhite{250, 250, 250}, kGreen{10, 160, 20}, kRed{200, 30, 30}, kGrey{90, 90, 80};
  const struct {
    const char* name;
    Rgb upper, lower;
    // Qualified because the function Cell above hides the type of the same name in this scope.
    ans2pic::Cell cell;
  } cases[] = {
      {"black is a blank", kBlack, kBlack, {32, 0x0F}},
      {"one colour is a full block", kGreen, kGreen, {219, 2}},
      {"a colour over black is the upper half", kWhite, kBlack, {223, 15}},
      {"black over a colour is the lower half", kBlack, kGreen, {220, 2}},
      {"red, no picture colour, is its nearest: dark grey", kRed, kRed, {219, 8}},
      {"white over dark grey: the upper half is nearer than a block of either", kWhite, kGrey, {223, 15}},
  };
  for (const auto& c : cases) {
    // One row of cells, placed at row 3. A cell has one colour over black, so white over grey must
    // lose a half: leaving the grey black misses it by 90 at most in a channel, while a full block
    // in white or dark grey (85, 85, 85) misses one half by 165 or more.
    const Canvas canvas = CanvasFromImage(Cell(c.upper, c.lower), 1, 3);
    EXPECT_EQ(canvas.At(40, 3), c.cell) << c.name << ": " << int(canvas.At(40, 3).ch) << " in "
                                        << int(canvas.At(40, 3).attr);
    EXPECT_EQ(canvas.At(40, 2), (ans2pic::Cell{32, 0x0F})) << c.name << ": rows above the first are blank";
  }
}

TEST(ImagePicture, RowsKeepTheImagesShapeAndTheAnsReadsBackAsThePicture) {
  // These images hold a size and no pixels. 720 by 400 gives cells of 9 by 16 pixels, so 400 / 16
  // = 25 rows; in that shape 80 by 10000 would take 5625.
  EXPECT_EQ(RowsFor(RgbImage{720, 400, {}}), 25) << "the VGA's own screen";
  EXPECT_EQ(RowsFor(RgbImage{80, 10000, {}}), 100) << "at most 100";
  EXPECT_EQ(RowsFor(RgbImage{800, 1, {}}), 1) << "at least 1";
  RgbImage image{80, 20, {}};
  for (int i = 0; i < 80 * 20; ++i) {
    // The pattern repeats after three pixel rows while a cell takes two, so the rows of cells run
    // through lower half, upper half and full block; the right 40 columns stay black.
    const bool lit = (i % 80) < 40 && (i / 80) % 3 != 0;
    for (int c = 0; c < 3; ++c) image.rgb.push_back(lit ? 85 + c * 80 : 0);
  }
  const Canvas canvas = CanvasFromImage(image, 10, 5);
  const ReadResult read = ReadAns(AnsOf(canvas));
  ASSERT_TRUE(read.problems.empty()) << read.problems[0].reason;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const ans2pic::Cell& want = canvas.At(column, row);
      const ans2pic::Cell& got = read.canvas.At(column, row);
      // The attribute of a blank does not show, so it may come back different; artwork must match
      // in character and attribute.
      EXPECT_TRUE(IsBlank(want) ? IsBlank(got) : got == want) << "row " << row << ", column " << column;
    }
  }
}

}  // namespace
}  // namespace tools::ans2pic
