/*
 * Checks zCOffscreen, a bitmap whose bits are reached through PixBase and RowBytes, and the
 * zPlatformUtils text helpers that draw into a global offscreen. Tests cover row padding, keeping
 * the bitmap on an unchanged resize, swapping, fills and block copies. They also cover 4 x 4
 * downsampling of a one-bit mask into an image between two colours. Last come the counted
 * Initialize and Terminate pair that creates and removes the global font list and offscreen, and
 * text measuring and rendering through them.
 */
#include "components/zPlatformUtils/Offscreen.h"

#include <gtest/gtest.h>

#include <cstring>

#include "components/zPlatformUtils/PlatformUtils.h"
#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/SpoolAppl.h"

namespace {

// Reads the 32-bit pixel with memcpy and drops the top byte to compare colour only.
uint32_t PixelAt(const zCOffscreen& o, unsigned long x, unsigned long y) {
  uint32_t v;
  std::memcpy(&v, o.PixBase() + y * o.RowBytes() + x * 4, 4);
  return v & 0xFFFFFF;
}

TEST(zCOffscreen, ResizeKeepsAnUnchangedBitmapAndPadsRows) {
  zCOffscreen offscreen(9, 3, 1);
  ASSERT_TRUE(offscreen.IsValid());
  // 9 one-bit pixels need 2 bytes, and the row is padded to 4.
  EXPECT_EQ(4ul, offscreen.RowBytes());
  offscreen.PixBase()[0] = 0x5A;
  HBITMAP before = offscreen.DibSection();
  EXPECT_EQ(kErrNone, offscreen.Resize(9, 3, 1));
  // The same size and depth keep the same section and its contents.
  EXPECT_EQ(before, offscreen.DibSection());
  EXPECT_EQ(0x5A, (unsigned char)offscreen.PixBase()[0]);
  EXPECT_EQ(kErrNone, offscreen.Resize(5, 2, 32));
  // 5 x 32 bits = 20 bytes, already a multiple of 4.
  EXPECT_EQ(20ul, offscreen.RowBytes());
  EXPECT_EQ(32ul, offscreen.Depth());
  zCOffscreen empty;
  EXPECT_FALSE(empty.IsValid());
  // Swap moves the bitmap into the empty offscreen and leaves the other invalid.
  EXPECT_EQ(1, empty.Swap(offscreen));
  EXPECT_TRUE(empty.IsValid());
  EXPECT_FALSE(offscreen.IsValid());
  EXPECT_EQ(5ul, empty.Width());
}

TEST(zCOffscreen, FillAndCopiesMoveBlocksBetweenOffscreens) {
  zCOffscreen a(8, 8, 32), b(8, 8, 32);
  ASSERT_TRUE(a.IsValid() && b.IsValid());
  EXPECT_EQ(kErrNone, a.Fill(CImVector(0xFF000000), CiRect(0, 0, 8, 8)));
  EXPECT_EQ(kErrNone, a.Fill(CImVector(0xFF123456), CiRect(1, 1, 3, 3)));
  EXPECT_EQ(kErrNone, b.Fill(CImVector(0xFFFFFFFF), CiRect(0, 0, 8, 8)));
  EXPECT_EQ(0x123456u, PixelAt(a, 1, 1));
  // Two by two from a's (1, 1) to b's (5, 4) (row 5, column 4).
  EXPECT_EQ(kErrNone, a.CopyFrom(b, CiRect(1, 1, 8, 8), CiRect(5, 4, 7, 6)));
  // PixelAt takes x then y: b's (4, 5) and (5, 6) got a's coloured (1, 1) and (2, 2), and the
  // pixels next to the block stay white.
  EXPECT_EQ(0x123456u, PixelAt(b, 4, 5));
  EXPECT_EQ(0x123456u, PixelAt(b, 5, 6));
  EXPECT_EQ(0xFFFFFFu, PixelAt(b, 6, 6));
  EXPECT_EQ(0xFFFFFFu, PixelAt(b, 3, 5));
  // This call goes the other way: b's white (0, 0) is written to a's (7, 7), which was black.
  EXPECT_EQ(kErrNone, a.CopyTo(b, CiRect(0, 0, 1, 1), CiRect(7, 7, 8, 8)));
  EXPECT_EQ(0xFFFFFFu, PixelAt(a, 7, 7));
}

class ResampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image = new CImage(CImCreation(appl.OwnEnv(), 3, 2), CImParms());
    ASSERT_TRUE(image && image->IsValid());
    CImNavigator fill(image, nullptr, 1);
    ASSERT_TRUE(fill.IsValid());
    for (unsigned long r = 0; r < 2; ++r)
      for (unsigned long x = 0; x < 3; ++x) fill.Row(r)[x] = CImVector(0x01020304);
  }
  void TearDown() override { delete image; }
  CImVector At(unsigned long x, unsigned long y) {
    CImNavigator read(image);
    return read.Row(y)[x];
  }
  CSpoolTestAppl appl;
  CImage* image = nullptr;
};

TEST_F(ResampleTest, CoverageOfFourByFourBitsShadesBetweenOffAndOn) {
  zCOffscreen mask(32, 8, 1);
  ASSERT_TRUE(mask.IsValid());
  // Each output pixel reads one nibble in each of 4 mask rows, the high nibble for even columns
  // and the low one for odd columns.
  std::memset(mask.PixBase(), 0, mask.RowBytes() * 8);
  for (int k = 0; k < 4; ++k) mask.PixBase()[k * mask.RowBytes()] = (char)0xF0;  // pixel (0, 0): all 16 bits
  mask.PixBase()[0 + 4 * mask.RowBytes()] = 0x01;                                 // pixel (1, 1): one bit
  const CImVector on(0xFFFFFFFF), off(0x00000000);
  ASSERT_EQ(kErrNone, mask.ResampleDown4x(*image, on, off));
  EXPECT_EQ(0xFEFEFEFEul, At(0, 0).Word);  // 255 x 255 / 256, not on itself
  EXPECT_EQ(0x00000000ul, At(1, 0).Word);
  EXPECT_EQ(0x0F0F0F0Ful, At(1, 1).Word);  // 16 / 256 of 255
  EXPECT_EQ(0x01020304ul, At(2, 0).Word);  // an odd width leaves its last column
  EXPECT_EQ(0x01020304ul, At(2, 1).Word);
  // Darker on than off: the step rounds toward minus infinity (255 - 15.94 becomes 239).
  ASSERT_EQ(kErrNone, mask.ResampleDown4x(*image, CImVector(0x00000000), CImVector(0xFFFFFFFF)));
  EXPECT_EQ(0x00000000ul, At(0, 0).Word);
  EXPECT_EQ(0xEFEFEFEFul, At(1, 1).Word);
}

TEST_F(ResampleTest, OnlyWhatTheMaskHoldsIsWritten) {
  zCOffscreen shortMask(8, 4, 1);  // one output row of one byte: two pixels
  ASSERT_TRUE(shortMask.IsValid());
  std::memset(shortMask.PixBase(), 0xFF, shortMask.RowBytes() * 4);
  ASSERT_EQ(kErrNone, shortMask.ResampleDown4x(*image, CImVector(0xFFFFFFFF), CImVector(0)));
  EXPECT_EQ(0xFEFEFEFEul, At(1, 0).Word);
  // A 4-row mask yields one output row, so row 1 keeps its value.
  EXPECT_EQ(0x01020304ul, At(0, 1).Word);
  zCOffscreen colour(8, 8, 32);
  // A 32-bit offscreen is refused as a mask.
  EXPECT_EQ(kErrInvalidParameter, colour.ResampleDown4x(*image, CImVector(0xFFFFFFFF), CImVector(0)));
}

// The counted start of the font and text statics.
class PlatformTextTest : public ::testing::Test {
 protected:
  // Each test runs inside one Initialize and Terminate, so the global font list and offscreen
  // exist.
  void SetUp() override { ASSERT_EQ(kErrNone, zPlatformUtils::Initialize()); }
  void TearDown() override { EXPECT_EQ(kErrNone, zPlatformUtils::Terminate()); }
};

TEST_F(PlatformTextTest, FontListHasNamedFontsAndBoundsTheIndex) {
  zCFontList* fonts = zPlatformUtils::GlobalFontList();
  ASSERT_TRUE(fonts);
  ASSERT_GT(fonts->Used(), 0ul);
  for (unsigned long i = 0; i < fonts->Used(); ++i) {
    zCFontList::SFontInfo* info = fonts->GetEntry(i);
    ASSERT_TRUE(info);
    EXPECT_GT(std::strlen(info->font.lfFaceName), 0u) << i;
  }
  // An index equal to Used is one past the end.
  EXPECT_EQ(kErrInvalidParameter, zPlatformUtils::SetCurrentFont(12, fonts->Used()));
  EXPECT_EQ(kErrNone, zPlatformUtils::SetCurrentFont(12, 0ul));
  zCFontList own;
  // An explicitly passed list is used instead of the global one, and index 0 is out of range until
  // BuildList fills it.
  EXPECT_EQ(kErrInvalidParameter, zPlatformUtils::SetCurrentFont(12, 0ul, &own));  // empty until built
  EXPECT_EQ(kErrNone, own.BuildList());
  EXPECT_EQ(fonts->Used(), own.Used());
}

TEST_F(PlatformTextTest, NestedStartsKeepEverythingAndAStrayEndDoesNothing) {
  zCFontList* fonts = zPlatformUtils::GlobalFontList();
  // A nested Initialize only raises the count, so the same list comes back.
  ASSERT_EQ(kErrNone, zPlatformUtils::Initialize());
  EXPECT_EQ(fonts, zPlatformUtils::GlobalFontList());
  EXPECT_EQ(kErrNone, zPlatformUtils::Terminate());
  EXPECT_EQ(fonts, zPlatformUtils::GlobalFontList());
  EXPECT_TRUE(zPlatformUtils::GlobalOffscreen());
  // The last matching Terminate removes the globals.
  EXPECT_EQ(kErrNone, zPlatformUtils::Terminate());
  EXPECT_EQ(nullptr, zPlatformUtils::GlobalFontList());
  EXPECT_EQ(kErrNone, zPlatformUtils::Terminate());  // count 0: nothing to take down
  // With the globals gone, rendering reports an unexpected status.
  EXPECT_EQ(kErrUnexpectedStatus, zPlatformUtils::RenderText((char*)"x", 2));
  ASSERT_EQ(kErrNone, zPlatformUtils::Initialize());  // for TearDown
}

TEST_F(PlatformTextTest, TextIsMeasuredAndRenderedIntoTheGlobalOffscreen) {
  C2iVector size;
  ASSERT_EQ(kErrNone, zPlatformUtils::CalcTextBounds((char*)"Hello", size, C2iVector(400, 100), 2));
  EXPECT_GT(size.x, 0);
  EXPECT_GT(size.y, 0);
  C2iVector wrapped;
  ASSERT_EQ(kErrNone,
            zPlatformUtils::CalcTextBounds((char*)"Hello wide world", wrapped, C2iVector(size.x + 2, 100), 2));
  EXPECT_GT(wrapped.y, size.y);  // word break at the maximum width

  zCOffscreen* global = zPlatformUtils::GlobalOffscreen();
  ASSERT_TRUE(global);
  // The global offscreen exists but has no bitmap until it is resized.
  EXPECT_EQ(kErrUnexpectedStatus, zPlatformUtils::RenderText((char*)"Hello", 2));  // no bitmap yet
  // A 64 x 16 one-bit bitmap has 8 bytes per row, all set to 1 (white) before drawing.
  ASSERT_EQ(kErrNone, global->Resize(64, 16, 1));
  std::memset(global->PixBase(), 0xFF, global->RowBytes() * 16);
  ASSERT_EQ(kErrNone, zPlatformUtils::RenderText((char*)"Hello", 2));
  // Black text on the default white background: some bits cleared near the top left, none far right.
  unsigned cleared = 0, clearedRight = 0;
  for (unsigned long y = 0; y < 16; ++y) {
    const unsigned char* row = (const unsigned char*)global->PixBase() + y * global->RowBytes();
    for (unsigned long x = 0; x < 64; ++x) {
      // Bits run from the high bit of each byte, so pixel x is bit 0x80 >> (x % 8) of byte x / 8,
      // and a cleared bit is black.
      bool black = !(row[x / 8] & (0x80 >> (x % 8)));
      cleared += black;
      // Counts the last 8 columns, which must stay white.
      if (x >= 56) clearedRight += black;
    }
  }
  EXPECT_GT(cleared, 10u);
  EXPECT_EQ(0u, clearedRight);
}

}  // namespace
