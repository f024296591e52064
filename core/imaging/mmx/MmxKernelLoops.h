#pragma once
// The walks of the line kernels, written once and instantiated with the sampler of each form
// (MMX, EMX, CPP), so that the three forms differ only in how one bilinear sample is computed.
// A sampler provides
//   static unsigned long Sample(const unsigned long* top, const unsigned long* bottom,
//                               unsigned long fx, unsigned long fy);
// the sample S of the pixel pairs top[0..1] and bottom[0..1]. Internal to the kernel sources.
#include <cstddef>

#include "core/imaging/mmx/Mmx64.h"

namespace mmxkernel {

inline const unsigned long* PixelAt(const char* base, size_t byteOffset) {
  return reinterpret_cast<const unsigned long*>(base + byteOffset);
}

// The pixel of a 20.12 position in a source of stride bytes per row.
inline const unsigned long* TransPixel(const char* source, unsigned long stride, unsigned long x, unsigned long y) {
  return PixelAt(source, static_cast<size_t>(y >> 12) * stride + static_cast<size_t>(x >> 12) * 4);
}

template <class Sampler>
void BiLineWalk(const unsigned long* row0, const unsigned long* row1, unsigned long wy, unsigned long x,
                unsigned long dx, unsigned long* out, unsigned long count) {
  for (unsigned long i = 0; i < count; ++i, x += dx) {
    const unsigned long ix = x >> 16;
    out[i] = Sampler::Sample(row0 + ix, row1 + ix, (x >> 8) & 255, wy);
  }
}

// Sample i of a TransLine walk.
template <class Sampler>
unsigned long TransSample(const char* source, unsigned long stride, unsigned long x, unsigned long y) {
  const unsigned long* p = TransPixel(source, stride, x, y);
  return Sampler::Sample(p, PixelAt(reinterpret_cast<const char*>(p), stride), (x >> 4) & 255, (y >> 4) & 255);
}

// Ahead > 0 asks for the two source rows of the sample that many steps on before each sample
// is taken: a rotated walk changes rows every few dozen samples, and its row pairs are then out of
// every cache.
template <class Sampler, unsigned long Ahead = 0>
void TransLineWalk(unsigned long* out, const char* source, unsigned long stride, unsigned long x, unsigned long y,
                   long dx, long dy, unsigned long last) {
  const unsigned long stepX = static_cast<unsigned long>(dx), stepY = static_cast<unsigned long>(dy);
  unsigned long aheadX = x + Ahead * stepX, aheadY = y + Ahead * stepY;
  for (unsigned long i = 0;; ++i, x += stepX, y += stepY) {
    if (Ahead != 0 && i + Ahead <= last) {
      const unsigned long* p = TransPixel(source, stride, aheadX, aheadY);
      __builtin_prefetch(p);
      __builtin_prefetch(PixelAt(reinterpret_cast<const char*>(p), stride));
      aheadX += stepX;
      aheadY += stepY;
    }
    out[i] = TransSample<Sampler>(source, stride, x, y);
    if (i == last) break;
  }
}

// One axis (x or y) of a LiquidTile: the clamped corners in 24.8 give every sample position of
// the 4 x 4 tile in 1/4096 pixel, modulo 2^32.
struct TileAxis {
  unsigned long base, perRow, perColumn, cross;

  // Corners c0 top-left, c1 top-right, c2 bottom-left, c3 bottom-right, each clamped to
  // 0..limit (a negative value to 0).
  TileAxis(unsigned long c0, unsigned long c1, unsigned long c2, unsigned long c3, unsigned long limit) {
    c0 = Clamp(c0, limit);
    c1 = Clamp(c1, limit);
    c2 = Clamp(c2, limit);
    c3 = Clamp(c3, limit);
    base = 16 * c0;
    perRow = 4 * (c2 - c0);
    perColumn = 4 * (c1 - c0);
    cross = (c3 - c2) - (c1 - c0);
  }
  // Row r starts at RowStart(r) and steps by ColumnStep(r) from column to column.
  unsigned long RowStart(unsigned long row) const { return base + row * perRow; }
  unsigned long ColumnStep(unsigned long row) const { return perColumn + row * cross; }
  static unsigned long Clamp(unsigned long v, unsigned long limit) {
    if (v <= limit) return v;
    return (v & 0x80000000UL) ? 0 : limit;
  }
};

template <class Sampler>
void LiquidTileWalk(unsigned long width, unsigned long* out, const unsigned long* source, unsigned long tileRow,
                    unsigned long tileColumn, unsigned long height, const long* grid, unsigned long gridPitch) {
  const unsigned long t = tileColumn * 1024, u = tileRow * 1024;
  const unsigned long* g = reinterpret_cast<const unsigned long*>(grid);
  const TileAxis ax(g[0] + t, g[2] + t + 1024, g[gridPitch] + t, g[gridPitch + 2] + t + 1024, width * 256 - 257);
  const TileAxis ay(g[1] + u, g[3] + u, g[gridPitch + 1] + u + 1024, g[gridPitch + 3] + u + 1024,
                    height * 256 - 257);
  for (unsigned long r = 0; r < 4; ++r) {
    unsigned long x = ax.RowStart(r), y = ay.RowStart(r);
    const unsigned long stepX = ax.ColumnStep(r), stepY = ay.ColumnStep(r);
    unsigned long* row = out + static_cast<size_t>(r) * width;
    for (unsigned long c = 0; c < 4; ++c, x += stepX, y += stepY) {
      const unsigned long* p = source + static_cast<size_t>(y >> 12) * width + (x >> 12);
      row[c] = Sampler::Sample(p, p + width, (x >> 4) & 255, (y >> 4) & 255);
    }
  }
}

}  // namespace mmxkernel
