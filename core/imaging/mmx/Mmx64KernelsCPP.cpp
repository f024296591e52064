// The plain (CPP) forms of the line kernels: the reference results. Two channels are blended at
// a time in one 32-bit word (blue with red, green with alpha).
#include "core/imaging/mmx/MmxKernelLoops.h"

namespace {

// All four channels: d + floor((s - d) w / 256), w in 0..256.
unsigned long Mix(unsigned long d, unsigned long s, unsigned long w) {
  // Blends a copy of d toward s, so neither input word changes, and returns the packed result.
  CImVector mixed(d);
  mixed.BlendARGB(w, CImVector(s));
  return mixed.Word;
}

// Bilinear in two passes: along x within the top row and within the bottom row with fx, then
// between the two results with fy. With fx = fy = 0 the result is top[0].
struct PlainSampler {
  static unsigned long Sample(const unsigned long* top, const unsigned long* bottom, unsigned long fx,
                              unsigned long fy) {
    return Mix(Mix(top[0], top[1], fx), Mix(bottom[0], bottom[1], fx), fy);
  }
};

// The sum of four products, floor-shifted right by 8, in wrapping 32-bit arithmetic.
long WeightedSum(long a, long b, long c, long d, long wa, long wb, long wc, long wd) {
  typedef unsigned long U;
  // Unsigned multiplication makes an overflow wrap modulo the word size instead of being undefined
  // signed overflow.
  const U sum = U(a) * U(wa) + U(b) * U(wb) + U(c) * U(wc) + U(d) * U(wd);
  // The signed right shift floors, so a sum of -1 gives -1. With all values 256 and all weights 64
  // the sum is 65536, which gives 256.
  return static_cast<long>(sum) >> 8;
}

}  // namespace

// BiLineWalk reads x as 16.16: x = 0x18000 samples pixels 1 and 2 with fx = 128.
void mmx64::BiLineCPP_(unsigned long* row0, unsigned long* row1, unsigned long wy, unsigned long x, unsigned long dx,
                       unsigned long* out, unsigned long count) {
  mmxkernel::BiLineWalk<PlainSampler>(row0, row1, wy, x, dx, out, count);
}

// Without an Ahead argument, TransLineWalk makes no prefetch. It writes samples 0 through last
// inclusive.
void mmx64::TransLineCPP_(unsigned long* out, char* const source, unsigned long stride, unsigned long x,
                          unsigned long y, long dx, long dy, unsigned long last) {
  mmxkernel::TransLineWalk<PlainSampler>(out, source, stride, x, y, dx, dy, last);
}

void mmx64::TransLineBlendCPP_(unsigned long* out, char* const source, unsigned long stride, unsigned long x,
                               unsigned long y, long dx, long dy, unsigned long last) {
  // Unsigned steps wrap modulo the word size, so a negative dx or dy still moves x or y backward.
  const unsigned long stepX = static_cast<unsigned long>(dx), stepY = static_cast<unsigned long>(dy);
  for (unsigned long i = 0;; ++i, x += stepX, y += stepY) {
    const unsigned long s = mmxkernel::TransSample<PlainSampler>(source, stride, x, y);
    // An alpha of 255 replaces the pixel outright, and 0 leaves out[i] untouched. Any other alpha
    // mixes by that weight, and the mask then clears bits 24..31 of the result.
    const unsigned long alpha = CImVector::A_(s);
    if (alpha == 255) {
      out[i] = s;
    } else if (alpha != 0) {
      out[i] = Mix(out[i], s, alpha) & 0x00FFFFFF;
    }
    // The test comes after the write, so last = 0 still writes one pixel.
    if (i == last) break;
  }
}

void mmx64::TransLineBlendMMX_(unsigned long* out, char* const source, unsigned long stride, unsigned long x,
                               unsigned long y, long dx, long dy, unsigned long last) {
  // The MMX blend form reuses the plain loop, so it gives the same results.
  TransLineBlendCPP_(out, source, stride, x, y, dx, dy, last);
}

void mmx64::TransLineBlendEMX_(unsigned long* out, char* const source, unsigned long stride, unsigned long x,
                               unsigned long y, long dx, long dy, unsigned long last) {
  // The EMX blend form reuses the plain loop as well.
  TransLineBlendCPP_(out, source, stride, x, y, dx, dy, last);
}

void mmx64::LiquidTileCPP_(unsigned long width, unsigned long* out, unsigned long* source, unsigned long tileRow,
                           unsigned long tileColumn, unsigned long height, long* grid, unsigned long gridPitch) {
  mmxkernel::LiquidTileWalk<PlainSampler>(width, out, source, tileRow, tileColumn, height, grid, gridPitch);
}

void mmx64::LiquidBlendCPP_(C2iVector* a, C2iVector* b, C2iVector* c, C2iVector* d, C2iVector* out, long wa, long wb,
                            long wc, long wd, unsigned long count) {
  // Each component is weighted separately, and a count of 0 writes nothing.
  for (unsigned long i = 0; i < count; ++i) {
    out[i].x = WeightedSum(a[i].x, b[i].x, c[i].x, d[i].x, wa, wb, wc, wd);
    out[i].y = WeightedSum(a[i].y, b[i].y, c[i].y, d[i].y, wa, wb, wc, wd);
  }
}
