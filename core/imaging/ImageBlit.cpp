// Drawing images into device contexts.
#include <windows.h>
#include <vfw.h>

#include "core/application/WindowsEnv.h"
#include "core/imaging/Image.h"
#include "core/imaging/ImageGuards.h"

namespace {

// Screens of this depth or less draw through DrawDib when a DrawDib handle exists.
const unsigned long kPaletteScreenDepth = 8;

}  // namespace

unsigned char CImage::Blit(HDC context) {
  const CiRect source = ActiveArea();
  return Blit(context, source, ActiveToLogical(source));
}

unsigned char CImage::Blit(HDC context, const C2iVector& position) {
  const CiRect source = ActiveArea();
  CiRect destination = source;
  destination.Offset(position - source.TopLeft());
  return Blit(context, source, destination);
}

unsigned char CImage::Blit(HDC context, const CiRect& area) { return Blit(context, area, area); }

unsigned char CImage::Blit(HDC context, const CiRect& source, const CiRect& destination) {
  CImPlatformData data(this);
  if (!data.IsValid()) return 0;
  return BlitRect(data, context, source, destination);
}

// The source is clipped to the grid; the destination keeps its top-left, moved by what the clip
// cut off the source's top-left, and the clipped source is drawn at its own size.
unsigned char CImage::BlitRect(CImPlatformData& data, HDC context, const CiRect& source, const CiRect& destination) {
  CiRect s = CiRect::Intersection(source, TotalArea());
  if (s.Empty()) return 1;
  const long top = destination.top - source.top + s.top;
  const long left = destination.left - source.left + s.left;
  const long h = s.bottom - s.top;
  const long w = s.right - s.left;
  BOOL drawn;
  HDRAWDIB drawDib = static_cast<HDRAWDIB>(CWindowsEnv::OSDrawDibHandle());
  if (CWindowsEnv::OSScreenDepth() <= kPaletteScreenDepth && drawDib) {
    // DrawDib takes no top-down bitmaps: the clipped rows are turned over and described as a
    // bottom-up bitmap of h rows (each still the grid's width) for the draw.
    char* bits = Get() + (size_t)s.top * BytesPerRow() + (size_t)s.left * BytesPerUnit();
    const LONG height = data.Header().biHeight;
    {
      CImSwapper swapper(this, &s);
      data.Header().biHeight = h;
      drawn = DrawDibDraw(drawDib, context, left, top, w, h, &data.Header(), bits, 0, 0, w, h, DDF_SAME_HDC);
      data.Header().biHeight = height;
    }
  } else {
    HDC memory = CreateCompatibleDC(context);
    HGDIOBJ previous = memory ? SelectObject(memory, DDB()) : nullptr;
    drawn = memory && previous && BitBlt(context, left, top, w, h, memory, s.left, s.top, SRCCOPY);
    if (previous) SelectObject(memory, previous);
    if (memory) DeleteDC(memory);
  }
  GdiFlush();
  return drawn ? 1 : 0;
}

// A bitmap of the active area's size, drawn from the grid's top-left.
HBITMAP CImage::RasterizePicture() {
  HDC screen = GetDC(nullptr);
  if (!screen) return nullptr;
  const CiRect area = ActiveArea();
  const long w = area.right - area.left;
  const long h = area.bottom - area.top;
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = memory ? CreateCompatibleBitmap(screen, w, h) : nullptr;
  unsigned char drawn = 0;
  if (bitmap) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    CImPlatformData data(this);
    if (data.IsValid()) drawn = BlitRect(data, memory, CiRect(0, 0, h, w), CiRect(0, 0, h, w));
    SelectObject(memory, previous);
  }
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!drawn && bitmap) {
    DeleteObject(bitmap);
    bitmap = nullptr;
  }
  return bitmap;
}
