/*
 * Tests a checker-grid background for colour swatches. OverBlack and OverWhite blend a colour with
 * alpha over a black cell and over a white cell. Render writes those two results into an image as
 * alternating 4-pixel cells, keeps each pixel's own alpha byte, and places the cells from the
 * image's logical origin.
 */
#include "uicore/picker/CheckerGrid.h"

#include <gtest/gtest.h>

#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/SpoolAppl.h"

namespace {
unsigned long PixelAt(CImage& image, unsigned long x, unsigned long y) {
  CImNavigator nav(&image);
  return nav.Row(y)[x].Word;
}

// Fills the image with one word, so that afterwards it is clear which bytes Render changed and
// which it kept.
void Fill(CImage& image, unsigned long word) {
  CImNavigator nav(&image, nullptr, 1);
  for (unsigned long y = 0; y < nav.Rows(); ++y)
    for (unsigned long x = 0; x < nav.Width(); ++x) nav.Row(y)[x].Word = word;
}
}  // namespace

// Traces the half case: red 0xFF times 128, shifted right by 8, gives 0x7F over black. Over white,
// red gives 0x7F + 128 = 0xFF, and green and blue give 0 + 128 = 0x80.
TEST(CheckerGrid, CellColoursOverBlackAndWhite) {
  struct Case {
    unsigned long colour, black, white;
  } cases[] = {
      {0x00FF8040, 0x000000, 0xFFFFFF},  // transparent: plain black and white
      {0xFFFF8040, 0xFF8040, 0xFF8040},  // opaque: the colour in both cells
      {0x7FFF0000, 0x7F0000, 0xFF8080},  // half: R x 128 >> 8, lifted by 128 over white
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CCheckerGrid::OverBlack(CImVector(c.colour)), c.black) << std::hex << c.colour;
    EXPECT_EQ(CCheckerGrid::OverWhite(CImVector(c.colour)), c.white) << std::hex << c.colour;
  }
}

// A 12 x 8 image holding alpha 0x40 shows that Render replaces only the colour bytes. Bit 2 of x
// XOR bit 2 of y picks the cell, so (4, 4) is white again.
TEST(CheckerGrid, FourPixelCellsKeepTheirAlpha) {
  CSpoolTestAppl appl;
  CImage image(CImCreation(appl.SpoolEnv(), 12, 8));
  ASSERT_TRUE(image.IsValid());
  Fill(image, 0x40123456);
  ASSERT_EQ(CCheckerGrid::Render(CImVector(0x00FF0000), &image), kErrNone);
  EXPECT_EQ(PixelAt(image, 0, 0), 0x40FFFFFFu);  // cell (0, 0): over white
  EXPECT_EQ(PixelAt(image, 3, 3), 0x40FFFFFFu);
  EXPECT_EQ(PixelAt(image, 4, 0), 0x40000000u);  // bit 2 of x set: over black
  EXPECT_EQ(PixelAt(image, 0, 4), 0x40000000u);
  EXPECT_EQ(PixelAt(image, 4, 4), 0x40FFFFFFu);
  // The logical origin shifts the cells.
  image.SetLogicalOrigin(C2iVector(2, 0));
  ASSERT_EQ(CCheckerGrid::Render(CImVector(0x00FF0000), &image), kErrNone);
  // With the origin at (2, 0), column 2 now falls in a black cell.
  EXPECT_EQ(PixelAt(image, 2, 0), 0x40000000u);
  // A null image fails with kErrOutOfMemory.
  EXPECT_EQ(CCheckerGrid::Render(CImVector(0), nullptr), kErrOutOfMemory);
}
