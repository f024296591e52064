// Moving the editor's pixels into images: fitting, the tile walk, the ink model and the scaled
// reads of the selection and the mask.
#include <gtest/gtest.h>

#include <cstring>

#include "FakeHost.h"
#include "core/imaging/Image.h"
#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/status/CorvixStatus.h"
#include "hostplugin/zPSUtils/ConversionNavigator.h"
#include "hostplugin/zPSUtils/zCPSFilterUtils.h"

namespace {
typedef CConversionNavigator::CSubSampleParams CParams;
// The tile size is 256 in each direction. In the tile walk, 600 columns take tiles at 0, 256 and
// 512.
const long kTiles[2] = {256, 256};

// Compares all four edges.
bool Same(const CiRect& a, const CiRect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Core pixels take four bytes each, in blue, green, red, alpha order.
const unsigned char* PixelBytes(CImNavigator& pixels, unsigned long x, unsigned long y) {
  return reinterpret_cast<const unsigned char*>(pixels.Row(y)) + 4 * x;
}
}  // namespace

TEST(PixelTransfer, FittingKeepsTheAspectAndNeverEnlarges) {
  struct SCase {
    CiRect source, target, placed;
  } cases[] = {
      {CiRect(0, 0, 500, 1000), CiRect(0, 0, 240, 320), CiRect(40, 0, 200, 320)},
      {CiRect(0, 0, 100, 100), CiRect(0, 0, 240, 320), CiRect(70, 110, 170, 210)},
      {CiRect(0, 0, 1000, 10), CiRect(0, 0, 100, 100), CiRect(0, 49, 100, 50)},
      {CiRect(5, 5, 5, 5), CiRect(0, 0, 10, 10), CiRect(5, 5, 6, 6)},  // empty: nothing, no division by zero
  };
  // Source 500 rows by 1000 columns into 240 by 320 scales by 320 / 1000, giving 160 rows centred
  // at (240 - 160) / 2 = 40. A 100 by 100 source is not enlarged and is centred at 70, 110. A 1000
  // by 10 source shrinks to 100 by 1 at column (100 - 1) / 2 = 49.
  for (const SCase& c : cases) {
    // The constructor writes the placed rectangle back into target, so each case works on a copy.
    CiRect target = c.target;
    CParams params(c.source, target, kTiles);
    EXPECT_TRUE(Same(c.placed, target)) << target.top << " " << target.left << " " << target.bottom << " " << target.right;
  }
}

// A 600 x 300 source takes three tiles in a row and two rows of tiles.
TEST(PixelTransfer, TheTileWalk) {
  CiRect target(0, 0, 300, 600);
  CParams params(CiRect(0, 0, 300, 600), target, kTiles);
  // The first tile is already in params.tile when the walk starts.
  int tiles = 1;
  CiRect tile = params.tile;
  while (!params.NextTile(tile, 10, 20)) ++tiles;
  EXPECT_EQ(6, tiles);
  EXPECT_EQ(20, params.rowsDone);
  EXPECT_TRUE(Same(CiRect(256, 512, 300, 600), tile));
}

TEST(PixelTransfer, TheInkModel) {
  unsigned char table[4][3];
  CConversionNavigator::MakeInkTable(table);
  const unsigned char expected[4][3] = {{249, 82, 22}, {33, 251, 143}, {0, 21, 251}, {247, 248, 251}};
  // The table must match byte for byte, rows in order.
  EXPECT_EQ(0, std::memcmp(expected, table, sizeof table));
  struct SCase {
    unsigned char ink[4], rgb[3];
  } cases[] = {{{255, 255, 255, 255}, {251, 251, 251}}, {{0, 255, 255, 255}, {4, 170, 230}}};
  for (const SCase& c : cases) {
    unsigned char rgb[3];
    CConversionNavigator::CMYKToRGB(c.ink, table, rgb);
    EXPECT_EQ(0, std::memcmp(c.rgb, rgb, 3));
  }
  const unsigned char red[4] = {0, 0, 255, 255};  // a core pixel: blue, green, red, alpha
  unsigned char out[4];
  // The count of 1 converts a single pixel.
  CConversionNavigator::RGBToMaxNormalized(reinterpret_cast<const CImVector*>(red), out, 1);
  const unsigned char redInk[4] = {255, 0, 0, 255};
  EXPECT_EQ(0, std::memcmp(redInk, out, 4));
}

TEST(PixelTransfer, SubSampling) {
  // The target is 4 by 4 pixels at 3 bytes each, which is the row stride of 12. The tile is filled
  // with 7, so any write into the target would show.
  unsigned char targetBytes[4 * 4 * 3] = {}, tileBytes[256 * 4] = {};
  std::memset(tileBytes, 7, sizeof tileBytes);
  // The blocks are attached to stack arrays; the detaches at the end take the arrays back before
  // the blocks are destroyed.
  CMemBlock targetBlock(0, CMemPool::Data(), 0, 1), tileBlock(0, CMemPool::Data(), 0, 1);
  targetBlock.Attach(reinterpret_cast<char*>(targetBytes), sizeof targetBytes, CMemPool::Data());
  tileBlock.Attach(reinterpret_cast<char*>(tileBytes), sizeof tileBytes, CMemPool::Data());
  {
    // A mask goes only into a layout with alpha.
    CConversionNavigator rgb(CConversionNavigator::kRGB, &targetBlock, 4, nullptr, 12);
    CConversionNavigator mask(CConversionNavigator::kAlpha, &tileBlock, 256, nullptr, 256);
    CiRect target(0, 0, 4, 4);
    CParams params(CiRect(0, 0, 4, 4), target, kTiles);
    // The covered share is 100, yet the RGB layout has no alpha, so every target byte stays zero.
    EXPECT_EQ(100, rgb.SubSampleFrom(mask, params));
    for (unsigned char byte : targetBytes) EXPECT_EQ(0, byte);

    // Sources of more than 21 million pixels: the share covered is computed without overflow.
    CConversionNavigator argb(CConversionNavigator::kARGB, &targetBlock, 4, nullptr, 16);
    CiRect small(0, 0, 3, 3);
    // 6000 by 6000 is 36 million pixels. Multiplied by 100, it exceeds 2^31, which is why the
    // limit is near 21.47 million.
    CParams large(CiRect(0, 0, 6000, 6000), small, kTiles);
    // This tile spans rows 5888 to 6000, the last tile row, and columns 5632 to 5888.
    large.tile = CiRect(5888, 5632, 6000, 5888);
    EXPECT_EQ(99, argb.SubSampleFrom(mask, large));
  }
  char* memory;
  unsigned long size;
  CMemPool* pool;
  targetBlock.Detach(memory, size, pool);
  tileBlock.Detach(memory, size, pool);
}

namespace {
class ScaledReads : public ::testing::Test {
 protected:
  // The host member is built before SetUp and turns delivery off. Setting deliver here makes each
  // advance fill the input and the mask from the pattern.
  void SetUp() override {
    filter = new zCPSFilter(&host.record);
    SFakeHost::deliver = true;
  }
  // Releasing the sides before deleting the filter leaves no request open for the next test.
  void TearDown() override {
    zCPSFilter::ReleaseRead();
    zCPSFilter::ReleaseMask();
    delete filter;
  }
  SFakeHost host;
  zCPSFilter* filter = nullptr;
};
}  // namespace

// The selection (160 x 80 from column 20, row 10) shrinks four times into a 40 x 20 image.
TEST_F(ScaledReads, TheSelectionIntoAnImage) {
  // The image is 40 wide and 20 tall, a quarter of the 160 by 80 selection.
  CImage image(CImCreation(nullptr, 40, 20));
  ASSERT_EQ(kErrNone, zCPSFilterUtils::ScaleInputImage(&image, 0));
  // The read side is released once the scaling is done.
  EXPECT_FALSE(zCPSFilter::ReadLocked());
  CImNavigator pixels(&image);
  ASSERT_TRUE(pixels.IsValid());
  struct SCase {
    unsigned long x, y;
  } cases[] = {{0, 0}, {39, 19}, {17, 5}};
  for (const SCase& c : cases) {
    const unsigned char* p = PixelBytes(pixels, c.x, c.y);
    // Each image pixel samples the top-left of its 4 by 4 block. Pixel (39, 19) reads document
    // column 176, row 86.
    long docX = 20 + 4 * (long)c.x, docY = 10 + 4 * (long)c.y;
    // Plane 0 lands in the red byte, which is byte 2.
    EXPECT_EQ(SFakeHost::Pattern(docX, docY, 0), p[2]);
    EXPECT_EQ(SFakeHost::Pattern(docX, docY, 1), p[1]);
    EXPECT_EQ(SFakeHost::Pattern(docX, docY, 2), p[0]);
  }
}

TEST_F(ScaledReads, TheMaskIntoTheAlpha) {
  CImage image(CImCreation(nullptr, 40, 40));
  CiRect placed;
  // With haveMask still 0, the mask is not found.
  EXPECT_EQ(kErrNotFound, zCPSFilterUtils::ScaleMaskIntoImageAlpha(&image, 0, &placed));
  host.record.haveMask = 1;
  ASSERT_EQ(kErrNone, zCPSFilterUtils::ScaleMaskIntoImageAlpha(&image, 1, &placed));
  // The 200 by 100 document scales by 0.2 to 40 by 20, centred at row (40 - 20) / 2 = 10.
  EXPECT_TRUE(Same(CiRect(10, 0, 30, 40), placed));  // 200 x 100 fitted into 40 x 40
  CImNavigator pixels(&image);
  // Row 12 is two rows below the placed top. At scale 5, image pixel (3, 12) reads document column
  // 15, row 10, into the alpha byte.
  EXPECT_EQ(SFakeHost::Pattern(5 * 3, 5 * 2, 9), PixelBytes(pixels, 3, 12)[3]);
}

TEST_F(ScaledReads, RefusedWhileTheInputIsRequested) {
  CImage image(CImCreation(nullptr, 8, 8));
  // A filter rectangle whose top equals its bottom has no rows, so the size is refused.
  host.record.filterRect = HostRect16{10, 20, 10, 180};  // no rows
  EXPECT_EQ(kErrInvalidSize, zCPSFilterUtils::ScaleInputImage(&image, 0));
  host.record.filterRect = HostRect16{10, 20, 90, 180};
  zCPSFilter::LockRead();
  // A read that is already held makes the scaled read refuse.
  EXPECT_EQ(kErrUnexpectedStatus, zCPSFilterUtils::ScaleInputImage(&image, 0));
  host.record.imageMode = kHostModeLab;
  zCPSFilter::ReleaseRead();
  // With the mode set to Lab, the whole-image read answers not found.
  EXPECT_EQ(kErrNotFound, zCPSFilterUtils::ScaleInputImageTotal(&image, 0));
}
