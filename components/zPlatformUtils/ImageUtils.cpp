/*
 * Moves pixels between GDI device contexts and core images, and paints frames. A grab copies the
 * context into a compatible memory bitmap, reads it back as top-down 32-bit rows and copies those
 * into the image row by row. A blit hands the image's own rows to StretchDIBits. Both frame
 * functions go through Frame, which clips the rectangle and calls a per-pixel painter on each edge
 * that stays visible.
 */
#include "components/zPlatformUtils/ImageUtils.h"

#include <cstring>

#include "core/imaging/Image.h"
#include "core/runtime/memory/MemBlock.h"

namespace {

// A 32-bit top-down bitmap description of width x height pixels.
BITMAPINFO TopDown32(unsigned long width, unsigned long height) {
  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = (LONG)width;
  // A negative height makes the DIB top-down, so the first buffer row is the top screen row.
  info.bmiHeader.biHeight = -(LONG)height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// The channel moves toward colour by alpha / 256: old 0, colour 255 and alpha 128 give 0 + (255 ×
// 128 >> 8) = 127.
unsigned char Channel(unsigned long old, unsigned long colour, long alpha) {
  return (unsigned char)((long)old + ((((long)colour - (long)old) * alpha) >> 8));
}

}  // namespace

unsigned char zCImageUtils::CanvasToCImage(HDC dc, CImage* image, const C2iVector& from) {
  if (!image) return 0;
  const unsigned long width = image->Width(), rows = image->Rows();
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, (int)width, (int)rows) : nullptr;
  unsigned char done = 0;
  if (bitmap) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, (int)width, (int)rows, dc, from.x, from.y, SRCCOPY);
    // The bitmap is deselected first because GetDIBits requires that the bitmap not be selected
    // into a context.
    SelectObject(memory, previous);
    // The product is formed in 64 bits before it is narrowed to the block size.
    CMemBlock buffer((unsigned long)((unsigned long long)width * rows * 4), CMemPool::Data());
    CiRect whole(0, 0, (long)rows, (long)width);
    CImNavigator navigator(image, &whole, 1);
    BITMAPINFO info = TopDown32(width, rows);
    if (buffer.IsValid() && navigator.IsValid() &&
        GetDIBits(memory, bitmap, 0, (UINT)rows, buffer.Get(), &info, DIB_RGB_COLORS) == (int)rows) {
      // The image's row pitch may differ from width × 4, so rows are copied one at a time.
      for (unsigned long r = 0; r < rows; ++r) std::memcpy(navigator.Row(r), buffer.Get() + r * width * 4, width * 4);
      done = 1;
    }
    GdiFlush();
    DeleteObject(bitmap);
  }
  if (memory) DeleteDC(memory);
  return done;
}

unsigned char zCImageUtils::ScreenToCImage(CImage* image, const C2iVector& from) {
  HDC screen = GetDC(nullptr);
  if (!screen) return 0;
  unsigned char done = CanvasToCImage(screen, image, from);
  ReleaseDC(nullptr, screen);
  return done;
}

unsigned char zCImageUtils::ScreenBlit(HDC dc, CImage* image, const CiRect& from, const CiRect& to) {
  if (!image) return 0;
  // A wrapper's pixels are not in the image's own bitmap section.
  if (!image->DDB()) return Blit(dc, image, from, to);
  return image->Blit(dc, from, to);
}

// Draws from the held pixels themselves, so lent memory shows as well as the image's own.
unsigned char zCImageUtils::Blit(HDC dc, CImage* image, const CiRect& from, const CiRect& to) {
  // The DIB width is taken as BytesPerRow / 4, so the pitch must be whole 32-bit pixels for the
  // DIB rows to line up with the image rows.
  if (!image || image->BytesPerRow() % 4) return 0;
  CImNavigator navigator(image, nullptr);
  if (!navigator.IsValid()) return 0;
  CiRect source = from;
  source.Intersect(image->TotalArea());
  if (!source.NotEmpty()) return 1;
  // The description covers exactly the source rows, so no source row origin is involved.
  const char* first = image->Get() + (size_t)source.top * image->BytesPerRow();
  // Row padding counts as extra columns, so the DIB pitch equals the image pitch, and source.left
  // chooses which columns are drawn.
  BITMAPINFO info = TopDown32(image->BytesPerRow() / 4, (unsigned long)(source.bottom - source.top));
  StretchDIBits(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, source.left, 0, source.right - source.left,
                source.bottom - source.top, first, &info, DIB_RGB_COLORS, SRCCOPY);
  GdiFlush();
  return 1;
}

template <class Paint>
unsigned char zCImageUtils::Frame(CImage* image, const CiRect& rect, Paint paint) {
  if (!image) return 0;
  CiRect active = image->ActiveArea();
  if (!active.NotEmpty()) return 1;
  CiRect r = rect;
  r.Intersect(CiRect(0, 0, (long)image->Rows(), (long)image->Width()));
  const C2iVector origin = image->LogicalOrigin();
  // The clipped rect is shifted by the logical origin into the same coordinates as the active
  // area.
  r = CiRect(r.top - origin.y, r.left - origin.x, r.bottom - origin.y, r.right - origin.x);
  if (!r.NotEmpty()) return 1;
  CiRect d = r;
  d.Intersect(active);
  if (!d.NotEmpty()) return 1;
  CImNavigator navigator(image, &d, 1);
  if (!navigator.IsValid()) return 0;
  const unsigned long width = navigator.Width(), rows = navigator.Rows();
  // An edge is painted only when clipping to the active area left that side of r in place; a
  // clipped side has no frame.
  if (r.top == d.top)
    for (unsigned long x = 0; x < width; ++x) paint(navigator.Row(0)[x]);
  if (r.bottom == d.bottom)
    for (unsigned long x = 0; x < width; ++x) paint(navigator.Row(rows - 1)[x]);
  if (r.left == d.left)
    for (unsigned long y = 0; y < rows; ++y) paint(navigator.Row(y)[0]);
  if (r.right == d.right)
    for (unsigned long y = 0; y < rows; ++y) paint(navigator.Row(y)[width - 1]);
  return 1;
}

unsigned char zCImageUtils::FrameAreaIV(CImage* image, const CiRect& rect, CImVector colour) {
  return Frame(image, rect, [colour](CImVector& pixel) { pixel = colour; });
}

unsigned char zCImageUtils::BlendFrameIV(CImage* image, const CiRect& rect, CImVector colour) {
  // Only the colour channels are blended; the CImVector built for each pixel is given an alpha of
  // 0.
  const long alpha = (long)colour.A_();
  return Frame(image, rect, [colour, alpha](CImVector& pixel) {
    pixel = CImVector(0, Channel(pixel.R_(), colour.R_(), alpha), Channel(pixel.G_(), colour.G_(), alpha),
                      Channel(pixel.B_(), colour.B_(), alpha));
  });
}
