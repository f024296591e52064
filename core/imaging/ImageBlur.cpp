// Blur and scroll of CImage, with the blur's kernels: the conversions between 32-bit pixels and
// lines of 16-bit channels, and the cascade of [1 2 1] / 4 passes that smooths one line.
//
// The drivers smooth their lines in 32-bit lanes (CWideSample) rather than in CImVector64:
// every value stays within 16 bits between the passes, so the results are the same, and the
// passes need no packing.
#include <cstdint>

#include "core/imaging/Image.h"
#include "core/imaging/ImageWalk.h"
#include "core/runtime/memory/MemBlock.h"

using imwalk::Pixel;

namespace {

// One sample: alpha, red, green, blue, each a 16-bit value in a 32-bit lane.
struct CWideSample {
  uint32_t c[4];
};
enum { kA = 0, kR = 1, kG = 2, kB = 3 };

// Which channels a blur changes: all lanes, the colours or the alpha.
struct CChannels {
  uint32_t keep[4];  // all ones where the channel stays as it was
};
const CChannels kAll = {{0, 0, 0, 0}};
const CChannels kRGB = {{0xFFFFFFFFu, 0, 0, 0}};
const CChannels kAlpha = {{0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};

// Reading and writing the samples of a line, for the two kinds of line.
struct CNarrowAccess {
  typedef CImVector64 Sample;
  static CWideSample Load(const CImVector64& s) { return CWideSample{{s.A_(), s.R_(), s.G_(), s.B_()}}; }
  static void Store(CImVector64& s, const CWideSample& v) {
    s.AR = (v.c[kA] << 16) | v.c[kR];
    s.GB = (v.c[kG] << 16) | v.c[kB];
  }
};
struct CWideAccess {
  typedef CWideSample Sample;
  static CWideSample Load(const CWideSample& s) { return s; }
  static void Store(CWideSample& s, const CWideSample& v) { s = v; }
};

// One pass over a chain of m samples, stride apart: each becomes (previous + 2 current + next
// + 2) >> 2 from the values before the pass; the first without the rounding term.
template <class Access>
void SmoothChain(typename Access::Sample* first, unsigned long m, unsigned long stride, const CWideSample& before,
                 const CWideSample& after, const CChannels& channels) {
  CWideSample previous = before;
  CWideSample current = Access::Load(first[0]);
  for (unsigned long i = 0; i < m; ++i) {
    typename Access::Sample& here = first[static_cast<size_t>(i) * stride];
    const CWideSample next = i + 1 < m ? Access::Load(first[static_cast<size_t>(i + 1) * stride]) : after;
    const uint32_t round = i == 0 ? 0 : 2;
    CWideSample out;
    for (int c = 0; c < 4; ++c) {
      const uint32_t v = (previous.c[c] + 2 * current.c[c] + next.c[c] + round) >> 2;
      out.c[c] = (v & ~channels.keep[c]) | (current.c[c] & channels.keep[c]);
    }
    Access::Store(here, out);
    previous = current;
    current = next;
  }
}

// The cascade over a line of n samples: strides min(radius, n - 1), then (s + 1) / 2 ... 1.
template <class Access>
void SmoothLine(typename Access::Sample* line, unsigned long n, unsigned long radius, unsigned char wrap,
                const CChannels& channels) {
  if (n == 0) return;
  unsigned long s = radius < n - 1 ? radius : n - 1;
  while (s != 0) {
    const unsigned long q = n / s, e = n % s;
    const CWideSample first = Access::Load(line[0]), last = Access::Load(line[n - 1]);
    for (unsigned long p = 0; p < s; ++p) {
      const unsigned long m = p < e ? q + 1 : q;
      const CWideSample before = wrap ? Access::Load(line[n - s + p]) : first;
      const CWideSample after = wrap ? Access::Load(line[p]) : last;
      SmoothChain<Access>(line + p, m, s, before, after, channels);
    }
    if (s == 1) break;
    s = (s + 1) >> 1;
  }
}

// Pixels to samples and back, count pixels stride pixels apart.
enum ECvt { kCvtPlain, kCvtPremultiplied, kCvtRGB, kCvtAlpha };

template <ECvt Mode>
CWideSample Widen(Pixel p) {
  const uint32_t a = imwalk::A(p), r = imwalk::R(p), g = imwalk::G(p), b = imwalk::B(p);
  switch (Mode) {
    case kCvtPremultiplied: return CWideSample{{a * 257, r * a, g * a, b * a}};
    case kCvtRGB: return CWideSample{{0, r * 257, g * 257, b * 257}};
    case kCvtAlpha: return CWideSample{{a * 257, 0, 0, 0}};
    default: return CWideSample{{a * 257, r * 257, g * 257, b * 257}};
  }
}

// A premultiplied 16-bit colour divided by the 16-bit alpha, in the fixed point of the kernel.
inline uint32_t Unpremultiply(uint32_t c, uint32_t f) { return ((f * c + 0x700000u) >> 23) & 0xFF; }

template <ECvt Mode>
Pixel Narrow(const CWideSample& v, Pixel old) {
  const uint32_t a = v.c[kA] >> 8;
  switch (Mode) {
    case kCvtPremultiplied: {
      if (v.c[kA] < 256) return a << 24;
      const uint32_t f = 0x80000000u / v.c[kA];
      return (a << 24) | (Unpremultiply(v.c[kR], f) << 16) | (Unpremultiply(v.c[kG], f) << 8) |
             Unpremultiply(v.c[kB], f);
    }
    case kCvtRGB: return (old & 0xFF000000) | ((v.c[kR] >> 8) << 16) | ((v.c[kG] >> 8) << 8) | (v.c[kB] >> 8);
    case kCvtAlpha: return (old & 0x00FFFFFF) | (a << 24);
    default: return (a << 24) | ((v.c[kR] >> 8) << 16) | ((v.c[kG] >> 8) << 8) | (v.c[kB] >> 8);
  }
}

template <ECvt Mode, class Access>
void WidenPixels(const Pixel* src, typename Access::Sample* dst, unsigned long count, unsigned long stride) {
  for (unsigned long i = 0; i < count; ++i) Access::Store(dst[i], Widen<Mode>(src[static_cast<size_t>(i) * stride]));
}

template <ECvt Mode, class Access>
void NarrowSamples(const typename Access::Sample* src, Pixel* dst, unsigned long count, unsigned long stride) {
  for (unsigned long i = 0; i < count; ++i) {
    Pixel& p = dst[static_cast<size_t>(i) * stride];
    p = Narrow<Mode>(Access::Load(src[i]), p);
  }
}

inline const Pixel* Pixels(const CImVector* p) { return reinterpret_cast<const Pixel*>(p); }
inline Pixel* Pixels(CImVector* p) { return reinterpret_cast<Pixel*>(p); }

// One direction of a blur over the navigator's area: every row (or column) widened, smoothed
// and narrowed again.
struct CBlurDirection {
  unsigned long radius;
  unsigned char columns;  // 0: the rows
  void (*widen)(const Pixel*, CWideSample*, unsigned long, unsigned long);
  void (*narrow)(const CWideSample*, Pixel*, unsigned long, unsigned long);
};

void BlurLines(const CImNavigator& nav, CWideSample* scratch, const CBlurDirection& direction, unsigned char wrap,
               const CChannels& channels) {
  if (direction.radius == 0) return;
  const unsigned long pixelsPerRow = nav.R_() / sizeof(Pixel);
  const unsigned long lines = direction.columns ? nav.TotalX() : nav.TotalY();
  const unsigned long length = direction.columns ? nav.TotalY() : nav.TotalX();
  const unsigned long stride = direction.columns ? pixelsPerRow : 1;
  for (unsigned long i = 0; i < lines; ++i) {
    Pixel* start = direction.columns ? imwalk::RowOf(nav, 0) + i : imwalk::RowOf(nav, i);
    direction.widen(start, scratch, length, stride);
    SmoothLine<CWideAccess>(scratch, length, direction.radius, wrap, channels);
    direction.narrow(scratch, start, length, stride);
  }
}

// Holds the active area and a scratch line, then runs the directions in order.
unsigned char BlurImage(CImage* image, const CBlurDirection& first, const CBlurDirection& second, unsigned char wrap,
                        const CChannels& channels) {
  if (image->ActiveArea().Empty()) return 1;
  if (first.radius == 0 && second.radius == 0) return 1;
  CImNavigator nav(image, nullptr, 1, 0, nullptr);
  if (!nav.IsValid()) return 0;
  const unsigned long longest = nav.TotalX() > nav.TotalY() ? nav.TotalX() : nav.TotalY();
  CMemBlockT<CWideSample> scratch(CMemPool::Data(), longest);
  if (!scratch.IsValid()) return 0;
  BlurLines(nav, scratch.GetT(), first, wrap, channels);
  BlurLines(nav, scratch.GetT(), second, wrap, channels);
  return 1;
}

template <ECvt In, ECvt Out>
CBlurDirection Direction(unsigned long radius, unsigned char columns) {
  return CBlurDirection{radius, columns, WidenPixels<In, CWideAccess>, NarrowSamples<Out, CWideAccess>};
}

}  // namespace

// --- Conversions ---

void CImage::BlurCvt32to64S(const CImVector* src, CImVector64* dst, unsigned long count, unsigned long stride) {
  WidenPixels<kCvtPremultiplied, CNarrowAccess>(Pixels(src), dst, count, stride);
}
void CImage::BlurCvt32to64(const CImVector* src, CImVector64* dst, unsigned long count, unsigned long stride) {
  WidenPixels<kCvtPlain, CNarrowAccess>(Pixels(src), dst, count, stride);
}
void CImage::BlurCvt32to64RGB(const CImVector* src, CImVector64* dst, unsigned long count, unsigned long stride) {
  WidenPixels<kCvtRGB, CNarrowAccess>(Pixels(src), dst, count, stride);
}
void CImage::BlurCvt32to64A(const CImVector* src, CImVector64* dst, unsigned long count, unsigned long stride) {
  WidenPixels<kCvtAlpha, CNarrowAccess>(Pixels(src), dst, count, stride);
}
void CImage::BlurCvt64Sto32(const CImVector64* src, CImVector* dst, unsigned long count, unsigned long stride) {
  NarrowSamples<kCvtPremultiplied, CNarrowAccess>(src, Pixels(dst), count, stride);
}
void CImage::BlurCvt64to32(const CImVector64* src, CImVector* dst, unsigned long count, unsigned long stride) {
  NarrowSamples<kCvtPlain, CNarrowAccess>(src, Pixels(dst), count, stride);
}
void CImage::BlurCvt64to32RGB(const CImVector64* src, CImVector* dst, unsigned long count, unsigned long stride) {
  NarrowSamples<kCvtRGB, CNarrowAccess>(src, Pixels(dst), count, stride);
}
void CImage::BlurCvt64to32A(const CImVector64* src, CImVector* dst, unsigned long count, unsigned long stride) {
  NarrowSamples<kCvtAlpha, CNarrowAccess>(src, Pixels(dst), count, stride);
}

// --- Line kernels ---

void CImage::Blur64Scan(CImVector64* line, unsigned long n, unsigned long radius, unsigned char wrap) {
  SmoothLine<CNarrowAccess>(line, n, radius, wrap, kAll);
}
void CImage::Blur64ScanRGB(CImVector64* line, unsigned long n, unsigned long radius, unsigned char wrap) {
  SmoothLine<CNarrowAccess>(line, n, radius, wrap, kRGB);
}
void CImage::Blur64ScanA(CImVector64* line, unsigned long n, unsigned long radius, unsigned char wrap) {
  SmoothLine<CNarrowAccess>(line, n, radius, wrap, kAlpha);
}

void CImage::Blur64Scan_(CImVector64* first, unsigned long m, unsigned long stride, const CImVector64& before,
                         const CImVector64& after) {
  SmoothChain<CNarrowAccess>(first, m, stride, CNarrowAccess::Load(before), CNarrowAccess::Load(after), kAll);
}
void CImage::Blur64ScanRGB_(CImVector64* first, unsigned long m, unsigned long stride, const CImVector64& before,
                            const CImVector64& after) {
  SmoothChain<CNarrowAccess>(first, m, stride, CNarrowAccess::Load(before), CNarrowAccess::Load(after), kRGB);
}
void CImage::Blur64ScanA_(CImVector64* first, unsigned long m, unsigned long stride, const CImVector64& before,
                          const CImVector64& after) {
  SmoothChain<CNarrowAccess>(first, m, stride, CNarrowAccess::Load(before), CNarrowAccess::Load(after), kAlpha);
}

// --- Blurs ---

unsigned char CImage::BlurIVs(unsigned long horizontal, unsigned long vertical, unsigned char wrap) {
  // Both directions: the rows leave premultiplied in 8 bits and the columns divide once.
  if (horizontal != 0 && vertical != 0)
    return BlurImage(this, Direction<kCvtPremultiplied, kCvtPlain>(horizontal, 0),
                     Direction<kCvtPlain, kCvtPremultiplied>(vertical, 1), wrap, kAll);
  return BlurImage(this, Direction<kCvtPremultiplied, kCvtPremultiplied>(horizontal, 0),
                   Direction<kCvtPremultiplied, kCvtPremultiplied>(vertical, 1), wrap, kAll);
}

unsigned char CImage::BlurIVs(unsigned long radius, unsigned char wrap) { return BlurIVs(radius, radius, wrap); }

unsigned char CImage::BlurIVsRGB(unsigned long horizontal, unsigned long vertical, unsigned char wrap) {
  return BlurImage(this, Direction<kCvtRGB, kCvtRGB>(horizontal, 0), Direction<kCvtRGB, kCvtRGB>(vertical, 1), wrap,
                   kRGB);
}

unsigned char CImage::BlurIVsRGB(unsigned long radius, unsigned char wrap) {
  return BlurIVsRGB(radius, radius, wrap);
}

unsigned char CImage::BlurIVsA(unsigned long horizontal, unsigned long vertical, unsigned char wrap) {
  return BlurImage(this, Direction<kCvtAlpha, kCvtAlpha>(horizontal, 0), Direction<kCvtAlpha, kCvtAlpha>(vertical, 1),
                   wrap, kAlpha);
}

unsigned char CImage::BlurIVsA(unsigned long radius, unsigned char wrap) { return BlurIVsA(radius, radius, wrap); }

// --- Scroll ---

unsigned char CImage::ScrollIVs(const C2iVector& offset, const CImVector* fill) {
  const long dx = offset.x, dy = offset.y;
  if (dx == 0 && dy == 0) return 1;
  const CiRect area = ActiveArea();
  const long w = area.Width(), n = area.Height();
  // The part that still shows moved pixels, in area coordinates.
  const long top = dy > 0 ? dy : 0, left = dx > 0 ? dx : 0;
  const long bottom = dy < 0 ? n + dy : n, right = dx < 0 ? w + dx : w;
  if (top >= bottom || left >= right) return fill ? SetIVs(fill->Word) : 1;
  CImNavigator nav(this, nullptr, 1, 0, nullptr);
  if (!nav.IsValid()) return 0;
  // Rows in the order that reads every row before it is overwritten; memmove within a row.
  for (long i = 0; i < bottom - top; ++i) {
    const long y = dy > 0 ? bottom - 1 - i : top + i;
    CMemPool::MemCopy(imwalk::RowOf(nav, y) + left, imwalk::RowOf(nav, y - dy) + (left - dx),
                      static_cast<unsigned long>(right - left) * sizeof(Pixel));
  }
  if (!fill) return 1;
  const Pixel colour = fill->Word;
  auto fillRow = [&nav, colour](long y, long from, long to) {
    Pixel* row = imwalk::RowOf(nav, y);
    for (long x = from; x < to; ++x) row[x] = colour;
  };
  // Whole uncovered rows, then the uncovered columns of the other rows.
  const long fillTop = dy > 0 ? 0 : n + dy, fillBottom = dy > 0 ? dy : n;
  for (long y = fillTop; y < fillBottom; ++y) fillRow(y, 0, w);
  const long restTop = dy > 0 ? dy : 0, restBottom = dy > 0 ? n : n + dy;
  const long fillLeft = dx > 0 ? 0 : w + dx, fillRight = dx > 0 ? dx : w;
  for (long y = restTop; y < restBottom; ++y) fillRow(y, fillLeft, fillRight);
  return 1;
}
