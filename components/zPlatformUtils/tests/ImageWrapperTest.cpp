/*
 * Checks zCImageWrapper and zCChannelWrapper, which present caller-owned memory as an image or a
 * single channel, together with several zCImageUtils helpers. Tests set a wrapper up over a
 * buffer, write through a navigator and read the buffer back. They reset and reuse the wrapper and
 * force the failed-hold state to see setup refused. Others check copies between wrappers and
 * images, frames clipped to the image and its active area, alpha-blended frames, and blits to and
 * grabs from a 32-bit DIB section in a memory context.
 */
#include "components/zPlatformUtils/ImageUtils.h"
#include "components/zPlatformUtils/ImageWrapper.h"
#include "core/runtime/status/CorvixStatus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "testsupport/SpoolAppl.h"

namespace {

class ImageWrapperTest : public ::testing::Test {
 protected:
  // Creates an image in the test application's environment and sets every pixel to the one word
  // fill.
  CImage* NewImage(unsigned long width, unsigned long height, uint32_t fill) {
    CImage* image = new CImage(CImCreation(appl.OwnEnv(), width, height), CImParms());
    CImNavigator navigator(image, nullptr, 1);
    for (unsigned long r = 0; r < height; ++r)
      for (unsigned long x = 0; x < width; ++x) navigator.Row(r)[x] = CImVector(fill);
    return image;
  }
  // Navigates over the whole image, so pixels outside a narrowed active area can still be read.
  static uint32_t At(CImage* image, unsigned long x, unsigned long y) {
    CiRect whole = image->TotalArea();
    CImNavigator navigator(image, &whole);
    return navigator.Row(y)[x].Word;
  }
  CSpoolTestAppl appl;
};

TEST_F(ImageWrapperTest, LentMemoryIsTheImagesPixels) {
  std::vector<uint32_t> buffer(3 * 6, 0x11111111);  // 3 rows of 6 words: 5 pixels and one spare word
  {
    zCImageWrapper wrapper;
    ASSERT_TRUE(wrapper.IsValid());
    EXPECT_FALSE(wrapper.WasSetup());
    ASSERT_EQ(1, wrapper.Setup(5, 3, 24, (char*)buffer.data()));
    EXPECT_TRUE(wrapper.WasSetup());
    EXPECT_EQ(5ul, wrapper.Width());
    EXPECT_EQ(24ul, wrapper.BytesPerRow());
    EXPECT_EQ(3ul, wrapper.Rows());
    // CiRect takes top, left, bottom, right, so this is 3 rows by 5 columns.
    EXPECT_TRUE(wrapper.ActiveArea() == CiRect(0, 0, 3, 5));
    {
      CImNavigator navigator(&wrapper, nullptr, 1);
      ASSERT_TRUE(navigator.IsValid());
      // The navigator's pixels are the lent buffer, so row 2, column 4 lands in word 2 x 6 + 4 =
      // 16.
      EXPECT_EQ((void*)buffer.data(), (void*)navigator.Pixels());
      navigator.Row(2)[4] = CImVector(0xAABBCCDD);
    }
    EXPECT_EQ(0xAABBCCDDu, buffer[2 * 6 + 4]);
    wrapper.Reset();
    EXPECT_FALSE(wrapper.WasSetup());
    EXPECT_EQ(0ul, wrapper.Width());
    EXPECT_EQ(0ul, wrapper.Rows());
    // The wrapper is destroyed while set up; the checks below show the buffer is left as it was.
    ASSERT_EQ(1, wrapper.Setup(2, 2, 24, (char*)buffer.data()));  // lent again, left set up
  }
  EXPECT_EQ(0x11111111u, buffer[0]);  // destruction leaves the caller's memory alone
  EXPECT_EQ(0xAABBCCDDu, buffer[2 * 6 + 4]);

  zCChannelWrapper channel;
  std::vector<unsigned char> plane(4 * 8, 7);
  // 3 one-byte units per row in rows of 8 bytes, 4 rows.
  ASSERT_EQ(1, channel.Setup(3, 4, 8, (char*)plane.data()));
  EXPECT_EQ(1ul, channel.BytesPerUnit());
  EXPECT_EQ(3ul, channel.UnitsPerRow());
  EXPECT_EQ(8ul, channel.BytesPerRow());
  EXPECT_EQ((char*)plane.data(), channel.Get());
}

// Wrappers whose hold at construction failed.
template <class Wrapper>
struct Unheld : Wrapper {
  Unheld() {
    // Gives back whatever hold the base took, then clears held so IsValid and Setup see a failed
    // hold.
    if (this->held) this->Release(0, 0);
    this->held = 0;
  }
};

TEST_F(ImageWrapperTest, SetupIsRefusedWhenTheHoldFailed) {
  std::vector<uint32_t> buffer(8, 0x22222222);
  {
    Unheld<zCImageWrapper> wrapper;
    EXPECT_FALSE(wrapper.IsValid());
    EXPECT_EQ(0, wrapper.Setup(4, 2, 16, (char*)buffer.data()));
    EXPECT_EQ(0ul, wrapper.Width());
    Unheld<zCChannelWrapper> channel;
    EXPECT_EQ(0, channel.Setup(4, 2, 16, (char*)buffer.data()));
  }
  // The refused setups wrote nothing to the buffer.
  EXPECT_EQ(std::vector<uint32_t>(8, 0x22222222), buffer);
}

TEST_F(ImageWrapperTest, CopyToCopiesTheOverlapAtOnceOrRowByRow) {
  std::vector<uint32_t> a(4 * 2), b(4 * 2, 0);
  for (size_t i = 0; i < a.size(); ++i) a[i] = 0xFF000000u + (uint32_t)i;
  zCImageWrapper from, same;
  from.Setup(4, 2, 16, (char*)a.data());
  same.Setup(4, 2, 16, (char*)b.data());
  ASSERT_EQ(kErrNone, from.CopyTo(&same));
  EXPECT_EQ(a, b);
  std::unique_ptr<CImage> wider(NewImage(5, 2, 0x12345678));
  // The 5-wide image has another row length; only the 4 x 2 overlap is copied, and column 4 keeps
  // its fill.
  ASSERT_EQ(kErrNone, from.CopyTo(wider.get()));
  EXPECT_EQ(a[4 + 3], At(wider.get(), 3, 1));
  EXPECT_EQ(0x12345678u, At(wider.get(), 4, 1));
  wider->SetLogicalOrigin(C2iVector(100, 100));  // no overlap
  // With the origin moved the images share no pixels, and CopyTo still reports success.
  EXPECT_EQ(kErrNone, from.CopyTo(wider.get()));
}

TEST_F(ImageWrapperTest, FramesAreClippedToTheImageAndItsActiveArea) {
  struct Case {
    const char* name;
    CiRect active, rect;
    std::vector<std::pair<int, int>> framed, plain;  // (x, y)
  };
  // Bottom and right are exclusive, so (1, 1, 4, 5) frames rows 1 and 3 and columns 1 and 4. A
  // right side past the image or the active area puts the frame's right edge on their last column
  // (7 or 4). Nothing beyond the active area is drawn.
  const Case cases[] = {
      {"inside", CiRect(0, 0, 6, 8), CiRect(1, 1, 4, 5), {{1, 1}, {4, 1}, {1, 3}, {4, 3}, {2, 3}}, {{2, 2}, {5, 1}}},
      {"beyond the right side", CiRect(0, 0, 6, 8), CiRect(1, 2, 4, 20), {{7, 1}, {7, 2}, {2, 2}}, {{6, 2}}},
      {"beyond a narrower active area", CiRect(0, 0, 6, 5), CiRect(1, 2, 4, 20), {{4, 1}, {2, 2}}, {{4, 2}, {5, 1}}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CImage> image(NewImage(8, 6, 0xFF000000));
    image->SetActiveArea(c.active);
    ASSERT_EQ(1, zCImageUtils::FrameAreaIV(image.get(), c.rect, CImVector(0xFFFF0000)));
    for (auto p : c.framed) EXPECT_EQ(0xFFFF0000u, At(image.get(), p.first, p.second)) << c.name << " " << p.first << "," << p.second;
    for (auto p : c.plain) EXPECT_EQ(0xFF000000u, At(image.get(), p.first, p.second)) << c.name << " " << p.first << "," << p.second;
  }
}

TEST_F(ImageWrapperTest, BlendFrameBlendsByTheColoursAlphaAndClearsAlpha) {
  std::unique_ptr<CImage> image(NewImage(3, 3, 0xFFFF8040));
  // Colour alpha 0 keeps the edge's RGB but clears its alpha; the centre (1, 1) lies off the
  // frame.
  ASSERT_EQ(1, zCImageUtils::BlendFrameIV(image.get(), CiRect(0, 0, 3, 3), CImVector(0x00000000)));
  EXPECT_EQ(0x00FF8040u, At(image.get(), 0, 0));
  EXPECT_EQ(0xFFFF8040u, At(image.get(), 1, 1));
  ASSERT_EQ(1, zCImageUtils::BlendFrameIV(image.get(), CiRect(0, 0, 3, 3), CImVector(0xFF000000)));
  EXPECT_EQ(0x00000000u, At(image.get(), 2, 2));
  // Half alpha rounds toward minus infinity; corners are blended twice.
  std::unique_ptr<CImage> half(NewImage(3, 3, 0xFF000000));
  ASSERT_EQ(1, zCImageUtils::BlendFrameIV(half.get(), CiRect(0, 0, 3, 3), CImVector(0x80FF0010)));
  EXPECT_EQ(0x007F0008u, At(half.get(), 1, 0));
  // Corner red: 255 x 128 / 256 = 127.5 floors to 0x7F, then 127 + 128 x 128 / 256 = 191 = 0xBF;
  // blue goes 8, then 12.
  EXPECT_EQ(0x00BF000Cu, At(half.get(), 0, 0));
  std::unique_ptr<CImage> dark(NewImage(3, 3, 0xFF0000FF));
  ASSERT_EQ(1, zCImageUtils::BlendFrameIV(dark.get(), CiRect(0, 0, 3, 3), CImVector(0x80000000)));
  // Blue 255 - 255 x 128 / 256 = 127.5 floors to 0x7F, so blending toward a darker colour also
  // rounds down.
  EXPECT_EQ(0x0000007Fu, At(dark.get(), 1, 0));
}

// A 32-bit section selected into a memory context, to blit into and grab from.
struct Surface {
  // A negative height makes the section top-down, so bits[y * width + x] is row y counted from the
  // top, as on screen.
  Surface(int w, int h) : width(w) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, (void**)&bits, nullptr, 0);
    previous = SelectObject(dc, bitmap);
  }
  ~Surface() {
    // The earlier object is selected back first because a bitmap still selected into a context
    // cannot be deleted.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Compares only the low 24 colour bits.
  uint32_t At(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }
  int width;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
  uint32_t* bits = nullptr;
};

TEST_F(ImageWrapperTest, BlitOfAWrapperShowsTheLentPixels) {
  std::vector<uint32_t> lent(4 * 3);
  for (size_t i = 0; i < lent.size(); ++i) lent[i] = 0x010101u * (uint32_t)(i + 1);
  zCImageWrapper wrapper;
  ASSERT_EQ(1, wrapper.Setup(3, 3, 16, (char*)lent.data()));
  Surface surface(8, 8);
  // The lent rows have a 16-byte pitch, so lent[row x 4 + column] is the source pixel; rows and
  // columns 1..2 land at surface (4, 4)..(5, 5).
  ASSERT_EQ(1, zCImageUtils::Blit(surface.dc, &wrapper, CiRect(1, 1, 3, 3), CiRect(4, 4, 6, 6)));
  EXPECT_EQ(lent[1 * 4 + 1], surface.At(4, 4));
  EXPECT_EQ(lent[2 * 4 + 2], surface.At(5, 5));
  EXPECT_EQ(lent[1 * 4 + 2], surface.At(5, 4));
  ASSERT_EQ(1, zCImageUtils::ScreenBlit(surface.dc, &wrapper, CiRect(0, 0, 1, 1), CiRect(0, 0, 1, 1)));
  EXPECT_EQ(lent[0], surface.At(0, 0));
}

TEST_F(ImageWrapperTest, CanvasGrabReadsRowsAsOnScreen) {
  Surface surface(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) surface.bits[y * 8 + x] = (uint32_t)(y * 16 + x);
  // Settles any batched GDI work before GDI reads the bits written directly.
  GdiFlush();
  std::unique_ptr<CImage> image(NewImage(3, 2, 0));
  // Origin (2, 5) is x, y on the canvas: image (0, 0) gets 5 x 16 + 2 and image (2, 1) gets 6 x 16
  // + 4.
  ASSERT_EQ(1, zCImageUtils::CanvasToCImage(surface.dc, image.get(), C2iVector(2, 5)));
  EXPECT_EQ((uint32_t)(5 * 16 + 2), At(image.get(), 0, 0) & 0xFFFFFF);
  EXPECT_EQ((uint32_t)(6 * 16 + 4), At(image.get(), 2, 1) & 0xFFFFFF);
  std::unique_ptr<CImage> screenSized(NewImage(2, 2, 0));
  EXPECT_EQ(1, zCImageUtils::ScreenToCImage(screenSized.get(), C2iVector(0, 0)));
}

}  // namespace
