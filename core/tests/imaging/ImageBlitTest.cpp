// Real GDI blits under the test display: images drawn into a screen-compatible bitmap of a
// memory device context and read back with GetDIBits.
#include <windows.h>

#include "core/tests/imaging/ImageTestSupport.h"

namespace {

// The word GetDIBits returns for RGB(0x12, 0x34, 0x56), with red at shift 16.
const unsigned long kBackground = 0x00123456;
const long kCanvasW = 16, kCanvasH = 12;

class ImageBlit : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = GetDC(nullptr);
    ASSERT_NE(nullptr, screen);
    memory = CreateCompatibleDC(screen);
    canvas = CreateCompatibleBitmap(screen, kCanvasW, kCanvasH);
    ASSERT_TRUE(memory && canvas);
    // The bitmap that was selected before is kept, so that TearDown and ReadBack can select it
    // back in.
    previous = SelectObject(memory, canvas);
    RECT all = {0, 0, kCanvasW, kCanvasH};
    HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    // Each pixel is opaque with blue 0x80, and holds its row in the high nibble of red and its
    // column in the high nibble of green. This makes every pixel of the 5 x 4 image distinct.
    image = NewTestImage(&env, 5, 4);
    ASSERT_TRUE(FillImage(image.get(), [](unsigned long x, unsigned long y) { return 0xFF000000ul | (y << 20) | (x << 12) | 0x80; }));
  }
  void TearDown() override {
    if (previous) SelectObject(memory, previous);
    if (canvas) DeleteObject(canvas);
    if (memory) DeleteDC(memory);
    if (screen) ReleaseDC(nullptr, screen);
    previous = nullptr;
    canvas = nullptr;
    memory = nullptr;
    screen = nullptr;
  }
  // A fresh canvas and image for the next case of a table.
  void Restart() {
    // Releases the device contexts and bitmap first, so no GDI handles pile up across table cases.
    TearDown();
    SetUp();
  }
  // The colour (0x00RRGGBB) of every canvas pixel, rows from the top.
  CPixelWords ReadBack(HBITMAP bitmap, long w, long h) {
    BITMAPINFO info;
    ZeroMemory(&info, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // A negative height asks for rows from the top down, to match the order of ImageWords.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    CPixelWords words((size_t)(w * h));
    // The canvas is taken out of the memory context while GetDIBits reads it, because GDI requires
    // the bitmap not to be selected into a device context for that call. It is selected back in
    // afterwards.
    if (bitmap == canvas) SelectObject(memory, previous);
    int lines = GetDIBits(screen, bitmap, 0, (UINT)h, words.data(), &info, DIB_RGB_COLORS);
    if (bitmap == canvas) SelectObject(memory, canvas);
    EXPECT_EQ(h, lines);
    // Only the colour bytes are compared; the top byte of each returned word is cleared.
    for (unsigned long& word : words) word &= 0xFFFFFF;
    return words;
  }
  // The canvas as it should look after the image's pixel (sx, sy) landed at (sx + dx, sy + dy)
  // for every image pixel inside clip (image coordinates).
  CPixelWords Expected(const CiRect& clip, long dx, long dy) {
    CPixelWords words((size_t)(kCanvasW * kCanvasH), kBackground);
    CPixelWords pixels = ImageWords(image.get());
    for (long y = clip.top; y < clip.bottom; ++y)
      for (long x = clip.left; x < clip.right; ++x) {
        long cx = x + dx, cy = y + dy;
        // The image is 5 pixels wide. Pixels that land off the canvas are dropped.
        if (cx >= 0 && cy >= 0 && cx < kCanvasW && cy < kCanvasH) words[cy * kCanvasW + cx] = pixels[y * 5 + x] & 0xFFFFFF;
      }
    return words;
  }

  CDiscardEnv env;
  std::unique_ptr<CImage> image;
  HDC screen = nullptr, memory = nullptr;
  HBITMAP canvas = nullptr;
  HGDIOBJ previous = nullptr;
};

TEST_F(ImageBlit, TheActiveAreaLandsAtItsLogicalPosition) {
  image->SetLogicalOrigin(C2iVector(6, 3));
  image->SetActiveArea(CiRect(1, 1, 3, 4));
  ASSERT_EQ(1, image->Blit(memory));
  // The active area lands offset by the logical origin (6, 3).
  EXPECT_EQ(Expected(CiRect(1, 1, 3, 4), 6, 3), ReadBack(canvas, kCanvasW, kCanvasH));
}

TEST_F(ImageBlit, TheActiveAreaLandsAtAPosition) {
  image->SetActiveArea(CiRect(2, 0, 4, 5));
  ASSERT_EQ(1, image->Blit(memory, C2iVector(10, 1)));
  // The given position receives the active area's corner (left 0, top 2). So dx = 10 - 0 and dy =
  // 1 - 2 = -1.
  EXPECT_EQ(Expected(CiRect(2, 0, 4, 5), 10, -1), ReadBack(canvas, kCanvasW, kCanvasH));
}

TEST_F(ImageBlit, SourcesAreClippedToTheGridAndShiftedByTheCut) {
  // dx and dy are the destination's corner minus the source's corner. For "above and left": 4 -
  // (-3) = 7 and 4 - (-2) = 6, while only image rows 0..1 and columns 0..1 are drawn. "below and
  // right" is cut to the image's rows 2..3 and columns 3..4.
  struct Case {
    const char* name;
    CiRect source, destination;
    CiRect drawn;  // image pixels that land
    long dx, dy;
  } cases[] = {
      {"inside", CiRect(1, 1, 3, 3), CiRect(5, 5, 7, 7), CiRect(1, 1, 3, 3), 4, 4},
      {"sticking out above and left", CiRect(-2, -3, 2, 2), CiRect(4, 4, 8, 9), CiRect(0, 0, 2, 2), 7, 6},
      {"sticking out below and right", CiRect(2, 3, 9, 9), CiRect(0, 0, 7, 6), CiRect(2, 3, 4, 5), -3, -2},
      {"wholly outside", CiRect(10, 10, 12, 12), CiRect(0, 0, 2, 2), CiRect(0, 0, 0, 0), 0, 0},
  };
  for (const Case& c : cases) {
    // Every case starts again from a fresh background canvas.
    Restart();
    EXPECT_EQ(1, image->Blit(memory, c.source, c.destination)) << c.name;
    EXPECT_EQ(Expected(c.drawn, c.dx, c.dy), ReadBack(canvas, kCanvasW, kCanvasH)) << c.name;
  }
  Restart();
  ASSERT_EQ(1, image->Blit(memory, CiRect(1, 2, 3, 4)));  // the image's rectangle at itself
  EXPECT_EQ(Expected(CiRect(1, 2, 3, 4), 0, 0), ReadBack(canvas, kCanvasW, kCanvasH));
}

TEST_F(ImageBlit, AnImageThatCannotBeHeldDrawsNothing) {
  auto huge = NewTestImage(&env, 0x10000, 0x10000);
  // The call returns 0, and the canvas must still be all background.
  EXPECT_EQ(0, huge->Blit(memory, CiRect(0, 0, 2, 2)));
  EXPECT_EQ(Expected(CiRect(0, 0, 0, 0), 0, 0), ReadBack(canvas, kCanvasW, kCanvasH));
}

TEST_F(ImageBlit, RasterizedPicturesHoldTheActiveAreasSizeFromTheGridsCorner) {
  image->SetActiveArea(CiRect(1, 1, 4, 3));
  // The active area is 2 wide and 3 high. The picture takes that size, but its pixels come from
  // the image's top-left corner rather than from the active area.
  HBITMAP picture = image->RasterizePicture();
  ASSERT_NE(nullptr, picture);
  BITMAP info;
  ASSERT_NE(0, GetObject(picture, sizeof info, &info));
  EXPECT_EQ(2, info.bmWidth);
  EXPECT_EQ(3, info.bmHeight);
  CPixelWords pixels = ImageWords(image.get());
  CPixelWords expected;
  for (long y = 0; y < 3; ++y)
    for (long x = 0; x < 2; ++x) expected.push_back(pixels[y * 5 + x] & 0xFFFFFF);
  EXPECT_EQ(expected, ReadBack(picture, 2, 3));
  DeleteObject(picture);
}

}  // namespace
