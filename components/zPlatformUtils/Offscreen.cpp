/*
 * Keeps a top-down DIB section whose pixels the caller can reach through PixBase and draw into
 * with the platform's graphics calls. Resize frees the old section and builds a new one from the
 * size and depth, with rows padded to 32 bits. Copies and fills select the bitmap into a
 * short-lived memory context through zCOffscreenDC, draw, and then flush the batched drawing so
 * that the pixel memory is current. ResampleDown4x does not use a context: it counts set bits in
 * the mask's memory and writes blended colours straight into the image's rows. Swap exchanges
 * every field, so each bitmap goes with its owner.
 */
#include "components/zPlatformUtils/Offscreen.h"

#include <cstring>
#include <utility>

#include "components/zPlatformUtils/PlatformUtils.h"
#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {

// A bitmap header with room for a full colour table, so that no depth reads past it.
struct SDibInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

unsigned long Smaller(unsigned long a, unsigned long b) { return a < b ? a : b; }

}  // namespace

// Delegates to the default constructor first, so dib is null and Resize always builds a section.
zCOffscreen::zCOffscreen(unsigned long width, unsigned long height, unsigned long depth) : zCOffscreen() {
  Resize(width, height, depth);
}

long zCOffscreen::Resize(unsigned long newWidth, unsigned long newHeight, unsigned long newDepth) {
  // Without a bitmap, equal values still rebuild, so a Resize that failed earlier can be retried
  // with the same values.
  if (dib && newWidth == width && newHeight == height && newDepth == depth) return 0;
  // Disposing comes before the checks, so any failure below leaves no bitmap; a size failure also
  // leaves the old width, height and depth recorded.
  Dispose();
  // For example, width 10 at depth 1 gives (10 + 31) >> 5 = 1 word, which is 4 bytes; width 10 at
  // depth 24 gives 271 >> 5 = 8 words, which is 32 bytes.
  unsigned long long bytes = CalcRowBytes(newWidth, newDepth);
  // Keeps the whole section below 2^31 bytes and each side small enough to go into LONG, including
  // the negated height.
  if (bytes * newHeight > 0x7FFFFFFFull || newHeight > 0x7FFFFFFFul || newWidth > 0x7FFFFFFFul) return kErrOutOfMemory;
  width = newWidth;
  height = newHeight;
  depth = newDepth;
  rowBytes = (unsigned long)bytes;
  SDibInfo info = {};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = (LONG)width;
  info.header.biHeight = -(LONG)height;  // top-down
  info.header.biPlanes = 1;
  info.header.biBitCount = (WORD)depth;
  info.header.biCompression = BI_RGB;
  if (depth == 1) {
    info.header.biClrUsed = 2;
    // RGBQUAD is blue, green, red, reserved; entry 0 stays zeroed by the initialiser, so bit 0 is
    // black and bit 1 is white.
    info.colours[1] = RGBQUAD{255, 255, 255, 0};
  }
  void* bits = nullptr;
  // bits receives the section's own pixel memory, which lives until DeleteObject in Dispose.
  dib = CreateDIBSection(nullptr, (BITMAPINFO*)&info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib) return kErrOutOfMemory;
  pixBase = (char*)bits;
  return 0;
}

void zCOffscreen::Dispose() {
  if (dib) DeleteObject(dib);
  dib = nullptr;
  pixBase = nullptr;
}

long zCOffscreen::Transfer(HDC other, unsigned char intoOther, const CiRect& sourceArea, const CiRect& targetArea) {
  // Without a bitmap the context is null and nothing is copied, but the answer is still 0.
  zCOffscreenDC own(*this);
  if (!own.DC() || !other) return 0;
  HDC to = intoOther ? other : own.DC();
  HDC from = intoOther ? own.DC() : other;
  // The block's width and height come from targetArea only; sourceArea supplies just its top-left
  // corner.
  BitBlt(to, targetArea.left, targetArea.top, targetArea.right - targetArea.left, targetArea.bottom - targetArea.top,
         from, sourceArea.left, sourceArea.top, SRCCOPY);
  // Flushes the batched drawing so that reads through PixBase see the copied pixels.
  GdiFlush();
  return 0;
}

long zCOffscreen::CopyFrom(zCOffscreen& target, const CiRect& sourceArea, const CiRect& targetArea) {
  // The other offscreen gets its own memory context, so each bitmap is selected into a separate
  // context for the copy.
  zCOffscreenDC other(target);
  return Transfer(other.DC(), 1, sourceArea, targetArea);
}

long zCOffscreen::CopyFrom(HDC target, const CiRect& sourceArea, const CiRect& targetArea) {
  return Transfer(target, 1, sourceArea, targetArea);
}

long zCOffscreen::CopyTo(zCOffscreen& source, const CiRect& sourceArea, const CiRect& targetArea) {
  zCOffscreenDC other(source);
  return Transfer(other.DC(), 0, sourceArea, targetArea);
}

long zCOffscreen::CopyTo(HDC source, const CiRect& sourceArea, const CiRect& targetArea) {
  return Transfer(source, 0, sourceArea, targetArea);
}

long zCOffscreen::Fill(CImVector colour, const CiRect& area) {
  zCOffscreenDC own(*this);
  if (own.DC()) {
    zPlatformUtils::FillRect(own.DC(), area, colour);
    GdiFlush();
  }
  return 0;
}

unsigned char zCOffscreen::Swap(zCOffscreen& other) {
  // Swapping the handle together with pixBase keeps each pixel pointer with the section that owns
  // it; the answer is always 1.
  std::swap(dib, other.dib);
  std::swap(width, other.width);
  std::swap(height, other.height);
  std::swap(rowBytes, other.rowBytes);
  std::swap(depth, other.depth);
  std::swap(pixBase, other.pixBase);
  return 1;
}

long zCOffscreen::ResampleDown4x(CImage& image, CImVector on, CImVector off) {
  if (!dib || depth != 1) return kErrInvalidParameter;
  CImNavigator navigator(&image, nullptr, 1);
  if (!navigator.IsValid()) return CorvixError_(image.SmResult());
  // Only as much as the mask holds: four of its rows per output row, one byte per two pixels.
  unsigned long rows = Smaller(navigator.Rows(), height / 4);
  // Each mask byte holds 8 bits, which is two output pixels of 4 bits each. An image 9 pixels wide
  // gives 4 columns, so its last pixel is left unwritten; rowBytes includes the row padding.
  unsigned long columns = Smaller(navigator.Width() / 2, rowBytes);
  long onC[4] = {(long)on.A_(), (long)on.R_(), (long)on.G_(), (long)on.B_()};
  long offC[4] = {(long)off.A_(), (long)off.R_(), (long)off.G_(), (long)off.B_()};
  auto shade = [&](unsigned bits) {
    // Coverage is 16 per set bit and is capped at 255. With 8 of 16 bits set, t = 128; with off 0
    // and on 255 the channel is 0 + (255 x 128 >> 8) = 127.
    long t = bits * 16 > 255 ? 255 : (long)bits * 16;
    unsigned long c[4];
    for (int k = 0; k < 4; ++k) c[k] = (unsigned long)(offC[k] + (((onC[k] - offC[k]) * t) >> 8)) & 0xFF;
    // Packs the channels back in the order they were read, with the first one in the top byte.
    return CImVector((c[0] << 24) | (c[1] << 16) | (c[2] << 8) | c[3]);
  };
  for (unsigned long i = 0; i < rows; ++i) {
    // Output row i starts at mask row 4i.
    const unsigned char* mask = (const unsigned char*)pixBase + (size_t)4 * i * rowBytes;
    CImVector* out = navigator.Row(i);
    for (unsigned long j = 0; j < columns; ++j) {
      unsigned high = 0, low = 0;
      for (int k = 0; k < 4; ++k) {
        // In a 1-bit DIB the high bit is the leftmost pixel, so the high nibble belongs to the
        // even output pixel and the low nibble to the odd one.
        unsigned char byte = mask[(size_t)k * rowBytes + j];
        // __builtin_popcount is a GCC/Clang builtin.
        high += __builtin_popcount(byte >> 4);
        low += __builtin_popcount(byte & 0x0F);
      }
      out[2 * j] = shade(high);
      out[2 * j + 1] = shade(low);
    }
  }
  return 0;
}

zCOffscreenDC::zCOffscreenDC(zCOffscreen& offscreen) : dc(nullptr), previous(nullptr) {
  if (!offscreen.IsValid()) return;
  dc = CreateCompatibleDC(nullptr);
  // The context's original bitmap is kept so that the destructor can put it back before the
  // context is deleted.
  if (dc) previous = SelectObject(dc, offscreen.DibSection());
}

zCOffscreenDC::~zCOffscreenDC() {
  if (!dc) return;
  SelectObject(dc, previous);
  DeleteDC(dc);
}
