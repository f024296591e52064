// Resampling kernels of CImage: they fill the destination navigator's window from the source
// navigator's window of another size, by nearest sampling, box averages or bilinear
// interpolation. Positions of the bilinear kernels are unsigned 16.16 fixed-point numbers.
#include "core/imaging/Image.h"
#include "core/imaging/ImageWalk.h"
#include "core/runtime/memory/MemBlock.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "core/imaging/PixelLanes.h"
#endif

using imwalk::Pixel;

namespace {

// A navigator's window: rows of pixels.
struct CWindow {
  explicit CWindow(const CImNavigator& nav)
      : base(nav.B_()), stride(nav.R_()), width(nav.TotalX()), height(nav.TotalY()) {}
  Pixel* Row(unsigned long y) const { return reinterpret_cast<Pixel*>(base + static_cast<ptrdiff_t>(y) * stride); }

  char* base;
  ptrdiff_t stride;
  unsigned long width;
  unsigned long height;
};

// dst[y][x] = src[y * factor][x * factor]
void SubsampleBy(const CWindow& src, const CWindow& dst, unsigned long factor) {
  for (unsigned long y = 0; y < dst.height; ++y) {
    const Pixel* s = src.Row(y * factor);
    Pixel* d = dst.Row(y);
    for (unsigned long x = 0; x < dst.width; ++x) d[x] = s[x * factor];
  }
}

// dst[y][x] = src[y / factor][x / factor]
void ReplicateBy(const CWindow& src, const CWindow& dst, unsigned long factor) {
  for (unsigned long y = 0; y < dst.height; ++y) {
    const Pixel* s = src.Row(y / factor);
    Pixel* d = dst.Row(y);
    for (unsigned long x = 0; x < dst.width; ++x) d[x] = s[x / factor];
  }
}

// 2 or 4 when the larger window is exactly that many times the smaller in both directions, else 0.
unsigned long ExactFactor(const CWindow& larger, const CWindow& smaller) {
  for (unsigned long f = 2; f <= 4; f += 2)
    if (larger.width == f * smaller.width && larger.height == f * smaller.height) return f;
  return 0;
}

// The 16.16 step that puts the last of n destination positions just before the last of m
// source pixels.
unsigned long InterpolationStep(unsigned long m, unsigned long n) {
  return static_cast<unsigned long>(((static_cast<unsigned long long>(m) << 16) - 65537) / (n - 1));
}

// Where the destination's columns sample a source row: for column x the left pixel index and
// the weight 256 - f of the left pixel of the pair at x * step, twice: once for each 16-bit lane
// of the pixel's word (blue and red, green and alpha).
struct CColumnTaps {
  CColumnTaps(Pixel* memory, unsigned long n, unsigned long step)
      : index(memory), weights(reinterpret_cast<unsigned short*>(memory + n)) {
    unsigned long long pos = 0;
    for (unsigned long x = 0; x < n; ++x, pos += step) {
      index[x] = static_cast<unsigned long>(pos >> 16);
      const unsigned short left = static_cast<unsigned short>(256 - ((pos >> 8) & 255));
      weights[2 * x] = weights[2 * x + 1] = left;
    }
  }
  // Pixels of memory the taps of n columns take.
  static unsigned long Units(unsigned long n) { return 2 * n; }

  Pixel* index;
  unsigned short* weights;
};

#if defined(__SSE2__)
// How far along the source the row loop asks for memory ahead of its reads: the source is read
// once, row after row, and the reads and the arithmetic overlap only when the lines are on their
// way early. A prefetch does not fault, so it may reach past the image.
const ptrdiff_t kPrefetchBytes = 2048;

// Columns x to x + 3: the left pixels of their four pairs in one register and the right pixels
// in another, then (l (256 - f) + r f) >> 8 on the 16-bit lanes of blue and red and of green and
// alpha, which equals the flooring form and stays below 2^16.
inline __m128i InterpolateFour(const Pixel* r, const CColumnTaps& taps, unsigned long x) {
  auto pairs = [r, &taps](unsigned long i) {  // left i, left i + 1, right i, right i + 1
    return _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + taps.index[i])),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + taps.index[i + 1])));
  };
  const __m128i first = pairs(x), second = pairs(x + 2);
  const __m128i left = _mm_unpacklo_epi64(first, second), right = _mm_unpackhi_epi64(first, second);
  const __m128i wl = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps.weights + 2 * x));
  const __m128i wr = _mm_sub_epi16(_mm_set1_epi16(256), wl);
  const pixlanes::Lanes l = pixlanes::Split(left), rgt = pixlanes::Split(right);  // lanes of the pairs' pixels
  return pixlanes::JoinHigh(_mm_add_epi16(_mm_mullo_epi16(l.blueRed, wl), _mm_mullo_epi16(rgt.blueRed, wr)),
                            _mm_add_epi16(_mm_mullo_epi16(l.greenAlpha, wl), _mm_mullo_epi16(rgt.greenAlpha, wr)));
}
#endif

// Row r of the source interpolated along x at the columns' taps.
void InterpolateRow(const Pixel* r, const CColumnTaps& taps, Pixel* out, unsigned long n) {
  unsigned long x = 0;
#if defined(__SSE2__)
  for (; x + 4 <= n; x += 4) {
    _mm_prefetch(reinterpret_cast<const char*>(r + taps.index[x]) + kPrefetchBytes, _MM_HINT_T0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), InterpolateFour(r, taps, x));
  }
#endif
  for (; x < n; ++x) {
    const Pixel* pair = r + taps.index[x];
    out[x] = imwalk::MixARGB(pair[0], pair[1], 256 - taps.weights[2 * x]);
  }
}

// out = top + floor((bottom - top) fy / 256) on all four channels.
void InterpolateRows(const Pixel* top, const Pixel* bottom, unsigned long fy, Pixel* out, unsigned long n) {
  unsigned long x = 0;
#if defined(__SSE2__)
  // In 16-bit lanes: (t (256 - f) + b f) >> 8, which equals the flooring form and stays below 2^16.
  const __m128i zero = _mm_setzero_si128();
  const __m128i wb = _mm_set1_epi16(static_cast<short>(fy));
  const __m128i wt = _mm_set1_epi16(static_cast<short>(256 - fy));
  for (; x + 4 <= n; x += 4) {
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + x));
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), wt),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb)),
                                      8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), wt),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wb)),
                                      8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; x < n; ++x) out[x] = imwalk::MixARGB(top[x], bottom[x], fy);
}

}  // namespace

unsigned char CImage::ResampleCopy(CImNavigator& src, CImNavigator& dst) {
  const CWindow s(src), d(dst);
  for (unsigned long y = 0; y < d.height; ++y) CMemPool::MemCopy(d.Row(y), s.Row(y), d.width * sizeof(Pixel));
  return 1;
}

// --- Nearest ---

unsigned char CImage::NearestScDown(CImNavigator& src, CImNavigator& dst) {
  const CWindow s(src), d(dst);
  const unsigned long factor = ExactFactor(s, d);
  if (factor == 2) return NearestScDown_2x(src, dst);
  if (factor == 4) return NearestScDown_4x(src, dst);
  for (unsigned long y = 0; y < d.height; ++y) {
    const Pixel* sr = s.Row(static_cast<unsigned long>(static_cast<unsigned long long>(y) * s.height / d.height));
    Pixel* dr = d.Row(y);
    for (unsigned long x = 0; x < d.width; ++x)
      dr[x] = sr[static_cast<unsigned long>(static_cast<unsigned long long>(x) * s.width / d.width)];
  }
  return 1;
}

unsigned char CImage::NearestScDown_2x(CImNavigator& src, CImNavigator& dst) {
  SubsampleBy(CWindow(src), CWindow(dst), 2);
  return 1;
}

unsigned char CImage::NearestScDown_4x(CImNavigator& src, CImNavigator& dst) {
  SubsampleBy(CWindow(src), CWindow(dst), 4);
  return 1;
}

unsigned char CImage::NearestScUp(CImNavigator& src, CImNavigator& dst) {
  const CWindow s(src), d(dst);
  const unsigned long factor = ExactFactor(d, s);
  if (factor == 2) return NearestScUp_2x(src, dst);
  if (factor == 4) return NearestScUp_4x(src, dst);
  const unsigned long long rowDivisor = d.height > 1 ? d.height - 1 : 1;
  for (unsigned long y = 0; y < d.height; ++y) {
    const Pixel* sr = s.Row(static_cast<unsigned long>(y * static_cast<unsigned long long>(s.height - 1) / rowDivisor));
    Pixel* dr = d.Row(y);
    // Every source pixel q times, the r extra copies spread evenly; exactly W pixels in all.
    const unsigned long q = d.width / s.width, r = d.width - q * s.width;
    unsigned long e = r, written = 0;
    for (unsigned long x = 0; x < s.width && written < d.width; ++x) {
      unsigned long copies = q;
      if (e >= s.width) {
        ++copies;
        e -= s.width;
      }
      e += r;
      for (; copies > 0 && written < d.width; --copies) dr[written++] = sr[x];
    }
  }
  return 1;
}

unsigned char CImage::NearestScUp_2x(CImNavigator& src, CImNavigator& dst) {
  ReplicateBy(CWindow(src), CWindow(dst), 2);
  return 1;
}

unsigned char CImage::NearestScUp_4x(CImNavigator& src, CImNavigator& dst) {
  ReplicateBy(CWindow(src), CWindow(dst), 4);
  return 1;
}

// --- Bilinear ---

unsigned char CImage::BilinearScDown(CImNavigator& src, CImNavigator& dst) {
  const CWindow s(src), d(dst);
  const unsigned long bx = s.width / d.width, by = s.height / d.height;
  if ((bx < by ? bx : by) < 2) return BilinearScUp(src, dst);
  if (d.width == 1 || d.height == 1) return NearestScUp(src, dst);
  // Boxes of bx x by pixels, the first at the first source pixel and the last ending at the last.
  const unsigned long long sx = (static_cast<unsigned long long>(s.width - bx) << 16) / (d.width - 1);
  const unsigned long long sy = (static_cast<unsigned long long>(s.height - by) << 16) / (d.height - 1);
  const unsigned long norm = 16843009ul / (bx * by);
  for (unsigned long y = 0; y < d.height; ++y) {
    const unsigned long top = static_cast<unsigned long>((y * sy) >> 16);
    Pixel* dr = d.Row(y);
    for (unsigned long x = 0; x < d.width; ++x) {
      const unsigned long left = static_cast<unsigned long>((x * sx) >> 16);
      unsigned long sum[4] = {0, 0, 0, 0};
      for (unsigned long j = 0; j < by; ++j) {
        const Pixel* sr = s.Row(top + j) + left;
        for (unsigned long i = 0; i < bx; ++i) {
          sum[0] += imwalk::B(sr[i]);
          sum[1] += imwalk::G(sr[i]);
          sum[2] += imwalk::R(sr[i]);
          sum[3] += imwalk::A(sr[i]);
        }
      }
      dr[x] = ((sum[3] * norm) >> 24 << 24) | ((sum[2] * norm) >> 24 << 16) | ((sum[1] * norm) >> 24 << 8) |
              ((sum[0] * norm) >> 24);
    }
  }
  return 1;
}

unsigned char CImage::BilinearScUp(CImNavigator& src, CImNavigator& dst) {
  const CWindow s(src), d(dst);
  // A source of one column or row has no neighbour to interpolate with.
  if (d.width < 3 || d.height < 3 || s.width < 2 || s.height < 2) return NearestScUp(src, dst);
  const unsigned long sx = InterpolationStep(s.width, d.width), sy = InterpolationStep(s.height, d.height);
  // Two source rows interpolated along x, kept while consecutive destination rows use them.
  CMemBlockT<Pixel> scratch(CMemPool::Data(), 2 * d.width + CColumnTaps::Units(d.width));
  if (!scratch.IsValid()) return 0;
  Pixel* rows[2] = {scratch.GetT(), scratch.GetT() + d.width};
  const CColumnTaps taps(scratch.GetT() + 2 * d.width, d.width, sx);
  unsigned long rowOf[2] = {0xFFFFFFFFul, 0xFFFFFFFFul};
  unsigned long long pos = 0;
  for (unsigned long y = 0; y < d.height; ++y, pos += sy) {
    const unsigned long r = static_cast<unsigned long>(pos >> 16);
    if (rowOf[0] != r && rowOf[1] == r) {
      Pixel* t = rows[0];
      rows[0] = rows[1];
      rows[1] = t;
      rowOf[0] = r;
      rowOf[1] = 0xFFFFFFFFul;
    }
    if (rowOf[0] != r) {
      InterpolateRow(s.Row(r), taps, rows[0], d.width);
      rowOf[0] = r;
    }
    if (rowOf[1] != r + 1) {
      InterpolateRow(s.Row(r + 1), taps, rows[1], d.width);
      rowOf[1] = r + 1;
    }
    InterpolateRows(rows[0], rows[1], static_cast<unsigned long>(pos >> 8) & 255, d.Row(y), d.width);
  }
  return 1;
}

// --- Bicubic: not made; the destination stays as it was ---

unsigned char CImage::BicubicScUp(CImNavigator&, CImNavigator&) { return 0; }

unsigned char CImage::BicubicScDown(CImNavigator& src, CImNavigator& dst) { return BicubicScUp(src, dst); }
